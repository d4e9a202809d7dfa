/*
 * Loads, stores and transmits one place of a map and gives its area as a proper rectangle. The map
 * that owns the place sets m_nMapID before Save and learns from the returned bool whether to go
 * on. Serialize and DeSerialize share one fixed field order, and CutField, which the map's own
 * record uses too, takes the fields off the front one by one. Rect copes with areas of negative
 * width or height, and Normalise writes its result back into the fields.
 */
#include "overland/clsmapitem.h"

#include "platform/basic.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

namespace {
const QString kTable = QStringLiteral("MapItems");

QString NextField(QString& rest) {
    return overland::CutField(rest, kMapItemFieldEnd);
}
} // namespace

// Returns the text before the first terminator and shortens rest to what follows it. With the
// terminator ";" a rest of "ab;cd" gives "ab" and leaves "cd". A missing terminator throws before
// rest is changed, while an empty field is valid and gives an empty text.
QString overland::CutField(QString& rest, const QString& terminator) {
    const qsizetype at = rest.indexOf(terminator);
    if (at < 0)
        throw veld::VeldError(-1, QStringLiteral("Missing field terminator ") + terminator);
    QString field = rest.left(at);
    rest = rest.mid(at + terminator.size());
    return field;
}

TeskRecord& clsMapItem::Record(const veld::ConnectionPtr& db) {
    m_oRecord.BindTo(db, kTable, TeskRecord::kFirstColumnFound);
    return m_oRecord;
}

void clsMapItem::Load(const veld::ConnectionPtr& oDB, std::int32_t nMapItemID) {
    veld::Trap(QStringLiteral("clsMapItem.Load"), [&] {
        TeskRecord& r = Record(oDB);
        r.LoadWhere(QStringLiteral("WHERE nMapItemID = ?"), {nMapItemID});
        const auto text = [&](const char* c) {
            return r.FieldValue(QString::fromLatin1(c)).toString();
        };
        const auto number = [&](const char* c) {
            return vb::CLng(r.FieldValue(QString::fromLatin1(c)));
        };
        m_nMapItemID = number("nMapItemID");
        m_nMapID = number("nMapID");
        // Only the name is trimmed; the other texts keep their spaces as stored.
        m_sName = vb::Trim(text("sName"));
        m_sDescription = text("sDescription");
        m_sHistory = text("sHistory");
        m_sPicture = text("sPicture");
        m_nX = number("nX");
        m_nY = number("nY");
        m_nWidth = number("nWidth");
        m_nHeight = number("nHeight");
    });
}

bool clsMapItem::Save(const veld::ConnectionPtr& dbVLD) {
    return veld::Trap(QStringLiteral("clsMapItem.Save"), [&] {
        TeskRecord& r = Record(dbVLD);
        r.SetField(QStringLiteral("nMapID"), m_nMapID);
        r.SetField(QStringLiteral("sName"), m_sName);
        r.SetField(QStringLiteral("sDescription"), m_sDescription);
        r.SetField(QStringLiteral("sHistory"), m_sHistory);
        r.SetField(QStringLiteral("sPicture"), m_sPicture);
        r.SetField(QStringLiteral("nX"), m_nX);
        r.SetField(QStringLiteral("nY"), m_nY);
        r.SetField(QStringLiteral("nWidth"), m_nWidth);
        r.SetField(QStringLiteral("nHeight"), m_nHeight);
        // Keeps the key the row was saved under, by which RemoveMapItem can later match the place.
        m_nMapItemID = vb::CLng(r.Save());
    });
}

void clsMapItem::Delete(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsMapItem.Delete"), [&] {
        TeskRecord& r = Record(dbVLD);
        // A place that was not stored has no row to delete and is passed over.
        if (r.IsLoaded())
            r.Delete();
    });
}

// Leaves out both keys, since the receiver stores the place under keys of its own database.
QString clsMapItem::Serialize() const {
    QString out;
    veld::Trap(QStringLiteral("clsMapItem.Serialize"), [&] {
        for (const QString& text : {m_sName, m_sDescription, m_sHistory, m_sPicture})
            out += text + kMapItemFieldEnd;
        for (const std::int32_t n : {m_nX, m_nY, m_nWidth, m_nHeight})
            out += QString::number(n) + kMapItemFieldEnd;
    });
    return out;
}

QString clsMapItem::DeSerialize(const QString& sSerializedMapItem) {
    QString result;
    veld::Trap(QStringLiteral("clsMapItem.DeSerialize"), [&] {
        QString rest = sSerializedMapItem;
        // Each call consumes one field from rest, so the assignments below must stay in the order
        // Serialize writes.
        const auto number = [&] { return vb::CLng(NextField(rest)); };
        m_sName = NextField(rest);
        m_sDescription = NextField(rest);
        m_sHistory = NextField(rest);
        // A picture name from a peer stays a bare name inside the maps folder.
        m_sPicture = veld::RecordFileName(NextField(rest));
        m_nX = number();
        m_nY = number();
        m_nWidth = number();
        m_nHeight = number();
        // Reached only when all eight fields were read; otherwise the result stays empty and the
        // fields read so far keep their new values.
        result = rest;
    });
    return result;
}

// Turns a negative size into a rectangle with its origin at the other edge: nX 10 and nWidth -4
// give x = min(10, 6) = 6 and a width of 4. The sums are done in 64 bits because nX + nWidth can
// exceed 32.
QRect clsMapItem::Rect() const {
    const std::int64_t x = std::min<std::int64_t>(m_nX, std::int64_t{m_nX} + m_nWidth);
    const std::int64_t y = std::min<std::int64_t>(m_nY, std::int64_t{m_nY} + m_nHeight);
    // The size of the smallest 32-bit number is 2147483648, one more than an int holds, so it is
    // capped at INT32_MAX.
    const auto w =
        static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t{m_nWidth}), INT32_MAX));
    const auto h =
        static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t{m_nHeight}), INT32_MAX));
    return QRect(static_cast<int>(x), static_cast<int>(y), w, h);
}

void clsMapItem::Normalise() {
    // Taken once before the fields change, since Rect computes from those same fields.
    const QRect r = Rect();
    m_nX = r.x();
    m_nY = r.y();
    m_nWidth = r.width();
    m_nHeight = r.height();
}
