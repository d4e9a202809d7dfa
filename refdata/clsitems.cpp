/*
 * Holds a character's items in memory and moves them between the keyed list, the CharacterItems
 * rows and one joined text. Each item reads and writes its own row and record; the list only
 * splits, joins and keys them. An item needs its final GUID before Add, because that GUID becomes
 * its key. Lookups walk the list and compare the items' present fields instead of using the key.
 */
#include "refdata/clsitems.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

void clsItems::Remove(const QString& sGUID) {
    veld::Trap(QStringLiteral("clsItems.Remove"), [&] {
        // Goes by the key given at Add; a GUID that is no key raises an error inside the trap.
        if (!m_col.Remove(sGUID))
            throw veld::VeldError(veld::kErrInvalidCall,
                                  QStringLiteral("Invalid procedure call or argument"));
    });
}

void clsItems::RemoveAll() {
    veld::Trap(QStringLiteral("clsItems.RemoveAll"), [&] { m_col.Clear(); });
}

void clsItems::Add(std::shared_ptr<clsItem> oItem) {
    veld::Trap(QStringLiteral("clsItems.Add"), [&] {
        // Copied first, because the move in the next call leaves oItem empty.
        const QString key = oItem->m_sGUID;
        m_col.Add(std::move(oItem), key);
    });
}

QString clsItems::Serialize() const {
    QString result;
    veld::Trap(QStringLiteral("clsItems.Serialize"), [&] {
        for (const auto& entry : m_col)
            result += entry.second->Serialize() + veld::kItemEnd;
    });
    return result;
}

// Walks on after a hit, so the latest added of several matches wins; no match gives a null
// pointer.
template <typename Match> std::shared_ptr<clsItem> clsItems::findLast(Match match) const {
    std::shared_ptr<clsItem> found;
    for (const auto& entry : m_col) {
        if (match(*entry.second))
            found = entry.second;
    }
    return found;
}

std::shared_ptr<clsItem> clsItems::FindItemByName(const QString& sName) const {
    std::shared_ptr<clsItem> found;
    veld::Trap(QStringLiteral("clsItems.FindItemByName"),
               [&] { found = findLast([&](const clsItem& i) { return i.ItemName() == sName; }); });
    return found;
}

std::shared_ptr<clsItem> clsItems::FindItem(const QString& sGUID) const {
    std::shared_ptr<clsItem> found;
    veld::Trap(QStringLiteral("clsItems.FindItem"),
               [&] { found = findLast([&](const clsItem& i) { return i.m_sGUID == sGUID; }); });
    return found;
}

std::shared_ptr<clsItem> clsItems::GetItemByID(std::int32_t nID) const {
    std::shared_ptr<clsItem> found;
    veld::Trap(QStringLiteral("clsItems.GetItemByID"),
               [&] { found = findLast([&](const clsItem& i) { return i.m_nItemID == nID; }); });
    return found;
}

QString clsItems::DeSerialize(const QString& sItem) {
    veld::Trap(QStringLiteral("clsItems.DeSerialize"), [&] {
        m_col.Clear();
        QString rest = sItem;
        for (qsizetype end = rest.indexOf(veld::kItemEnd); end >= 0;
             end = rest.indexOf(veld::kItemEnd)) {
            const QString itemText = rest.left(end);
            rest.remove(0, end + veld::kItemEnd.size());
            // The first field of a record is the GUID, read here before the item itself exists.
            const qsizetype guidEnd = itemText.indexOf(veld::kFieldEnd);
            std::shared_ptr<clsItem> item =
                guidEnd < 0 ? nullptr : FindItem(itemText.left(guidEnd));
            // The list was cleared above, so a hit means the same GUID came earlier in this text:
            // the later record is read into that item and no second entry is made.
            if (item) {
                item->DeSerialize(itemText);
            } else {
                item = std::make_shared<clsItem>();
                // Must come before Add, which takes the key from the GUID read here.
                item->DeSerialize(itemText);
                Add(std::move(item));
            }
        }
    });
    return {};
}

void clsItems::Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID) {
    veld::Trap(QStringLiteral("clsItems.Load"), [&] {
        m_col.Clear();
        const auto rs = TeskUtility::OpenRecordset(
            dbVLD, QStringLiteral("SELECT * FROM CharacterItems WHERE CharacterID = ?"),
            {nCharacterID});
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            auto item = std::make_shared<clsItem>();
            // The recordset supplies only the ItemID. The item's own Load also restores the GUID
            // kept for that row in this run, so it must precede Add.
            item->Load(dbVLD, vb::CLng(rs->Field(QStringLiteral("ItemID"))));
            Add(std::move(item));
        }
    });
}

void clsItems::Save(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsItems.Save"), [&] {
        for (const auto& entry : m_col)
            entry.second->Save(dbVLD);
    });
}
