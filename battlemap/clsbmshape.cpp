#include "battlemap/clsbmshape.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

clsBMShape::clsBMShape() : m_sGUID(TeskUtility::NewGUID(QStringLiteral("BMShape"))) {}

QString clsBMShape::Serialize() const {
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

void clsBMShapes::Remove(const QString& sGUID) {
    for (qsizetype i = 0; i < m_col.size(); ++i)
        if (m_col[i]->m_sGUID == sGUID) {
            m_col.removeAt(i);
            m_keys.removeAt(i);
            return;
        }
}

void clsBMShapes::RemoveAll() {
    m_col.clear();
    m_keys.clear();
}

clsBMShapes::Shape clsBMShapes::Item(const QString& sGUID) const {
    for (const Shape& shape : m_col)
        if (shape->m_sGUID == sGUID)
            return shape;
    return nullptr;
}

void clsBMShapes::Add(const Shape& oBMShape) {
    veld::Trap(QStringLiteral("clsBMShapes.Add"), [&] {
        if (!oBMShape)
            return;
        if (m_keys.contains(oBMShape->m_sGUID))
            throw veld::VeldError(457,
                                  QStringLiteral("This key is already associated with an element "
                                                 "of this collection"));
        m_col << oBMShape;
        m_keys << oBMShape->m_sGUID;
    });
}
