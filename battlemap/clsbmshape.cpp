/*
 * Stores one drawing as a text record and keeps the map's drawings both in drawing order and by
 * GUID. Add and Remove change the list and the hash together, so each holds the same drawings.
 * Errors raised in DeSerialize and Add stay inside Trap, and the caller sees only the answer.
 */
#include "battlemap/clsbmshape.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

clsBMShape::clsBMShape() : m_sGUID(TeskUtility::NewGUID(QStringLiteral("BMShape"))) {}

QString clsBMShape::Serialize() const {
    // DeSerialize reads by position, so a field added or moved here must be added or moved there
    // too.
    veld::RecordWriter record;
    record.Text(m_sGUID)
        .Number(m_nType)
        .Raw(vb::CStr(m_nX1))
        .Raw(vb::CStr(m_nY1))
        .Raw(vb::CStr(m_nX2))
        .Raw(vb::CStr(m_nY2))
        .Number(m_nBorderColor)
        .Number(m_nFillColor)
        .Number(m_nWidth);
    return record.Result();
}

QString clsBMShape::DeSerialize(const QString& sShape) {
    QString rest;
    veld::Trap(QStringLiteral("clsBMShape.DeSerialize"), [&] {
        veld::RecordReader reader(sShape);
        m_sGUID = reader.NextText();
        m_nType = reader.NextNumber();
        m_nX1 = vb::CDbl(reader.NextText());
        m_nY1 = vb::CDbl(reader.NextText());
        m_nX2 = vb::CDbl(reader.NextText());
        m_nY2 = vb::CDbl(reader.NextText());
        m_nBorderColor = reader.NextNumber();
        m_nFillColor = reader.NextNumber();
        m_nWidth = reader.NextNumber();
        rest = reader.Rest();
    });
    return rest;
}

// A drawing is found by its key, whatever the map holds; only one that is
// there is looked for in the drawing order.
void clsBMShapes::Remove(const QString& sGUID) {
    const auto it = m_byKey.constFind(sGUID);
    if (it == m_byKey.cend())
        return;
    // The list goes first: the iterator supplies the drawing and is invalid once erased.
    m_col.removeOne(*it);
    m_byKey.erase(it);
}

void clsBMShapes::RemoveAll() {
    m_col.clear();
    m_byKey.clear();
}

clsBMShapes::Shape clsBMShapes::Item(const QString& sGUID) const {
    // An unknown GUID gives a null pointer.
    return m_byKey.value(sGUID);
}

bool clsBMShapes::Add(const Shape& oBMShape) {
    bool added = false;
    veld::Trap(QStringLiteral("clsBMShapes.Add"), [&] {
        if (!oBMShape)
            return;
        // Tested before the limit, so a duplicate is reported even on a full map.
        if (m_byKey.contains(oBMShape->m_sGUID))
            throw veld::VeldError(457,
                                  QStringLiteral("This key is already associated with an element "
                                                 "of this collection"));
        if (m_col.size() >= kMaxShapes)
            return;
        m_col << oBMShape;
        m_byKey.insert(oBMShape->m_sGUID, oBMShape);
        added = true;
    });
    return added;
}
