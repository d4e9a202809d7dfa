/*
 * Moves an overland map between memory, the database and the text record exchanged with other
 * players. The map owns its places: loading and reading a record append them to one list, and Save
 * writes the map's row first and then the places under its key. A received map goes through
 * ReadRecord and then SaveByGUID, which points the held record at any stored row of the same GUID
 * before it calls Save. Whether that record holds a row decides between updating and inserting,
 * and SavePartyOnly and Delete do nothing without one.
 */
#include "overland/clsmap.h"

#include "platform/basic.h"
#include "platform/recordset.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

namespace {
const QString kTable = QStringLiteral("Maps");

QString NextMapField(QString& rest) {
    return overland::CutField(rest, kMapFieldEnd);
}
} // namespace

// The fresh GUID serves a newly made map; Load and ReadRecord overwrite it with the stored or
// received one.
clsMap::clsMap() : m_sGUID(TeskUtility::NewGUID(QStringLiteral("Map"))) {}

// Binds the record at each use, because the callers pass the connection in. A row already held has
// to survive this, since SavePartyOnly and Delete ask IsLoaded straight afterwards.
TeskRecord& clsMap::Record(const veld::ConnectionPtr& db) {
    m_oRecord.BindTo(db, kTable, TeskRecord::kFirstColumnFound);
    return m_oRecord;
}

// Takes ownership. The returned reference points at the place itself, not at its slot in the
// vector, so it stays valid when the list grows.
clsMapItem& clsMap::Add(std::unique_ptr<clsMapItem> oMapItem) {
    m_oMapItems.push_back(std::move(oMapItem));
    return *m_oMapItems.back();
}

// A GUID that is not found leaves the object as it was and raises no error; IsStored tells whether
// a row is held.
void clsMap::LoadByGUID(const veld::ConnectionPtr& oDB, const QString& sGUID) {
    veld::Trap(QStringLiteral("clsMap.LoadByGUID"), [&] {
        auto rs = TeskUtility::OpenRecordset(
            oDB, QStringLiteral("SELECT nMapID FROM Maps WHERE sGUID = ?"), {sGUID});
        if (rs->RecordCount() > 0)
            Load(oDB, vb::CLng(rs->Field(QStringLiteral("nMapID"))));
    });
}

void clsMap::Load(const veld::ConnectionPtr& oDB, std::int32_t nMapID) {
    veld::Trap(QStringLiteral("clsMap.Load"), [&] {
        TeskRecord& r = Record(oDB);
        r.LoadWhere(QStringLiteral("WHERE nMapID = ?"), {nMapID});
        const auto text = [&](const char* c) {
            return vb::Trim(r.FieldValue(QString::fromLatin1(c)).toString());
        };
        const auto number = [&](const char* c) {
            return vb::CLng(r.FieldValue(QString::fromLatin1(c)));
        };
        m_nMapID = number("nMapID");
        m_sName = text("sName");
        m_sDescription = text("sDescription");
        m_sPicture = text("sPicture");
        m_sGUID = text("sGUID");
        m_nPartyX = number("nPartyX");
        m_nPartyY = number("nPartyY");
        m_nVersion = number("nVersion");
        m_nLenEqualOneDay = r.FieldValue(QStringLiteral("nLenEqualOneDay")).toDouble();
        auto rs = TeskUtility::OpenRecordset(
            oDB, QStringLiteral("SELECT nMapItemID FROM MapItems WHERE nMapID = ?"), {nMapID});
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            auto item = std::make_unique<clsMapItem>();
            item->Load(oDB, vb::CLng(rs->Field(QStringLiteral("nMapItemID"))));
            // Places are added to those already in the list, so Load expects a map that has none
            // yet.
            Add(std::move(item));
        }
    });
}

void clsMap::SavePartyOnly(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsMap.SavePartyOnly"), [&] {
        TeskRecord& r = Record(dbVLD);
        // Without a held row a save would insert a map of nothing but a position.
        if (!r.IsLoaded())
            return;
        r.SetField(QStringLiteral("nPartyX"), m_nPartyX);
        r.SetField(QStringLiteral("nPartyY"), m_nPartyY);
        m_nMapID = vb::CLng(r.Save());
    });
}

std::int32_t clsMap::Save(const veld::ConnectionPtr& dbVLD) {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsMap.Save"), [&] {
        // Covers the map and its places together: an error before Commit leaves neither half
        // stored.
        veld::TransactionGuard transaction(*dbVLD);
        TeskRecord& r = Record(dbVLD);
        r.SetField(QStringLiteral("sName"), m_sName);
        r.SetField(QStringLiteral("sDescription"), m_sDescription);
        r.SetField(QStringLiteral("sPicture"), m_sPicture);
        r.SetField(QStringLiteral("nPartyX"), m_nPartyX);
        r.SetField(QStringLiteral("nPartyY"), m_nPartyY);
        r.SetField(QStringLiteral("nVersion"), m_nVersion);
        r.SetField(QStringLiteral("sGUID"), m_sGUID);
        r.SetField(QStringLiteral("nLenEqualOneDay"), m_nLenEqualOneDay);
        // The map's row goes first because a new map gets its key only here, and each place needs
        // that key in nMapID.
        m_nMapID = vb::CLng(r.Save());
        for (const auto& item : m_oMapItems) {
            item->m_nMapID = m_nMapID;
            // A place traps its own errors and reports them as false; throwing here turns that
            // into a failure of the whole save, so Commit is not reached.
            if (!item->Save(dbVLD))
                throw veld::VeldError(-1, QStringLiteral("A place of the map was not stored."));
        }
        transaction.Commit();
        // Set after the commit, so a failure at any earlier step returns 0.
        result = m_nMapID;
    });
    return result;
}

void clsMap::Delete(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsMap.Delete"), [&] {
        TeskRecord& r = Record(dbVLD);
        if (!r.IsLoaded())
            return;
        veld::TransactionGuard transaction(*dbVLD);
        // Removes the rows by map key, which also catches places that are in the table but not in
        // this object's list.
        dbVLD->Execute(QStringLiteral("DELETE FROM MapItems WHERE nMapID = ?"), {m_nMapID});
        r.Delete();
        for (const auto& item : m_oMapItems)
            item->Delete(dbVLD);
        transaction.Commit();
    });
}

// Writes eight fields, each closed by kMapFieldEnd, then each place closed by kMapItemEnd.
// ReadRecord cuts them in this same order, so a change here needs the same change there. The
// database key is left out, as it means nothing in another player's database.
QString clsMap::Serialize() const {
    QString out;
    veld::Trap(QStringLiteral("clsMap.Serialize"), [&] {
        for (const QString& field :
             {m_sGUID, m_sName, m_sDescription, m_sPicture, QString::number(m_nPartyX),
              QString::number(m_nPartyY), QString::number(m_nVersion), vb::CStr(m_nLenEqualOneDay)})
            out += field + kMapFieldEnd;
        for (const auto& item : m_oMapItems)
            out += item->Serialize() + kMapItemEnd;
    });
    return out;
}

// Returns what follows the last place. A failed read gives an empty text, but so does a record
// with nothing after it; ReadRecord tells the two apart.
QString clsMap::DeSerialize(const QString& sSerializedMap) {
    QString rest;
    return ReadRecord(sSerializedMap, &rest) ? rest : QString();
}

// A missing terminator among the map's own fields throws in CutField and ends the read: fields cut
// before it keep their new values, and *result is not written.
bool clsMap::ReadRecord(const QString& sSerializedMap, QString* result) {
    return veld::Trap(QStringLiteral("clsMap.DeSerialize"), [&] {
        QString rest = sSerializedMap;
        m_sGUID = NextMapField(rest);
        m_sName = NextMapField(rest);
        m_sDescription = NextMapField(rest);
        m_sPicture = veld::RecordFileName(NextMapField(rest));
        m_nPartyX = vb::CLng(NextMapField(rest));
        m_nPartyY = vb::CLng(NextMapField(rest));
        m_nVersion = vb::CLng(NextMapField(rest));
        m_nLenEqualOneDay = vb::CDbl(NextMapField(rest));
        qsizetype at;
        // Each round cuts one place off the front. With two places the loop runs twice, and text
        // after the last kMapItemEnd is left in rest.
        while ((at = rest.indexOf(kMapItemEnd)) >= 0) {
            auto item = std::make_unique<clsMapItem>();
            const QString one = rest.left(at);
            rest = rest.mid(at + kMapItemEnd.size());
            // Marks the place as belonging to no stored map until Save gives it the real key.
            item->m_nMapID = -1;
            // A place that does not read whole keeps the fields it got.
            Add(std::move(item)).DeSerialize(one);
        }
        if (result)
            *result = rest;
    });
}

clsMap::Stored clsMap::SaveByGUID(const veld::ConnectionPtr& oDB) {
    Stored stored = Stored::Failed;
    veld::Trap(QStringLiteral("clsMap.SaveByGUID"), [&] {
        veld::TransactionGuard transaction(*oDB);
        // The stored GUID is compared without its padding spaces. Should several rows share the
        // GUID, the one with the lowest nMapID is taken.
        const auto rows = oDB->Select(
            QStringLiteral(
                "SELECT nMapID, nVersion FROM Maps WHERE TRIM(sGUID, ' ') = ? ORDER BY nMapID"),
            {m_sGUID});
        stored = Stored::Added;
        // Versions are not compared: the received map replaces the stored map
        // of its GUID, so one map never becomes several and party moves (sent
        // by GUID) keep reaching it.
        if (!rows.empty()) {
            m_nMapID = vb::CLng(rows.front().value(0));
            for (const auto& item : m_oMapItems)
                item->m_nMapID = m_nMapID;
            // The old places go as a whole, and Save then writes the received ones in their stead.
            oDB->Execute(QStringLiteral("DELETE FROM MapItems WHERE nMapID = ?"), {m_nMapID});
            // Makes the record hold the stored row, so that Save updates it and the map keeps its
            // key instead of getting a second row.
            Record(oDB).LoadWhere(QStringLiteral("WHERE nMapID = ?"), {m_nMapID});
            stored = Stored::Replaced;
        }
        if (Save(oDB) == 0)
            throw veld::VeldError(-1, QStringLiteral("The received map could not be stored."));
        transaction.Commit();
    });
    return stored;
}

// Walks the whole list, so another entry with the same stored key goes too. Key 0 means not yet
// stored and is not compared, otherwise removing one new place would remove all new ones. If the
// argument is a separate copy, the matching entry is destroyed and null is returned.
std::unique_ptr<clsMapItem> clsMap::RemoveMapItem(const clsMapItem& oMapItem) {
    std::unique_ptr<clsMapItem> removed;
    for (auto it = m_oMapItems.begin(); it != m_oMapItems.end();) {
        const bool same = it->get() == &oMapItem || (oMapItem.m_nMapItemID != 0 &&
                                                     (*it)->m_nMapItemID == oMapItem.m_nMapItemID);
        if (same) {
            // Moving the place out before the erase keeps oMapItem alive, which the remaining
            // rounds still read.
            if (it->get() == &oMapItem)
                removed = std::move(*it);
            it = m_oMapItems.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}
