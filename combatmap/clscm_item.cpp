/*
 * Writes a map token as text, reads it back and sets its status code. The record is a plain run of
 * fields in fixed order, so Serialize and ReadRecord must change together. DeSerialize is
 * ReadRecord inside a trap, for callers that want no exception.
 */
#include "combatmap/clscm_item.h"

#include "combatmap/clscm_map.h"
#include "combatmap/cmrecordtext.h"
#include "platform/errors.h"
#include "platform/trap.h"

using namespace veld::cm;

namespace {

[[noreturn]] void RaiseFalseStatus(const QString& source) {
    throw veld::VeldError(-1, QStringLiteral("You cannot set a status to false, only to true."),
                          source);
}

} // namespace

QString clsCM_Item::Serialize() const {
    QString out;
    veld::Trap(QStringLiteral("clsCM_Item.Serialize"), [&] {
        // Height comes before Width here. The GUID is the one free text, so markers in it are
        // defused, including the map's own, because this record is nested in the map's record.
        for (const QString& field :
             {QString::number(m_nX), QString::number(m_nY), QString::number(m_nHeight),
              QString::number(m_nWidth),
              DefuseMarkers(m_sGUID, {kTokenFieldEnd, kMapFieldEnd, kMapTokenEnd}),
              QString::number(m_nStatus)})
            out += field + kTokenFieldEnd;
    });
    return out;
}

QString clsCM_Item::DeSerialize(const QString& sShape) {
    QString rest;
    veld::Trap(QStringLiteral("clsCM_Item.DeSerialize"), [&] { rest = ReadRecord(sShape); });
    return rest;
}

QString clsCM_Item::ReadRecord(const QString& sShape) {
    // Empty text is no error: the token stays as it is.
    if (sShape.isEmpty())
        return {};
    // Read whole before anything is stored, so a broken record leaves the
    // token as it was.
    const QString source = QStringLiteral("Veldmoran.clsCM_Item.DeSerialize");
    QString text = sShape;
    const std::int32_t x = ReadLong(CutField(text, kTokenFieldEnd, source), source);
    const std::int32_t y = ReadLong(CutField(text, kTokenFieldEnd, source), source);
    const std::int32_t height = ReadLong(CutField(text, kTokenFieldEnd, source), source);
    const std::int32_t width = ReadLong(CutField(text, kTokenFieldEnd, source), source);
    const QString guid = CutField(text, kTokenFieldEnd, source);
    const std::int32_t status = ReadLong(CutField(text, kTokenFieldEnd, source), source);
    m_nX = x;
    m_nY = y;
    m_nHeight = height;
    m_nWidth = width;
    m_sGUID = guid;
    m_nStatus = status;
    return text;
}

void clsCM_Item::SetStatus_Normal(bool bVal) {
    if (!bVal)
        RaiseFalseStatus(QStringLiteral("clsCM_Item.Status_Normal"));
    m_nStatus = kStatusNormal;
}

// Index 0 gives code 1 and index 4 gives code 5; index 5 would already be code 6, the first state.
void clsCM_Item::SetStatus_Combat(std::int16_t nIndex, bool bVal) {
    if (!bVal)
        RaiseFalseStatus(QStringLiteral("clsCM_Item.Status_Combat"));
    m_nStatus = nIndex + kFirstCombatStatus;
}

// Index 3 gives code 9, which is kStatusDead.
void clsCM_Item::SetStatus_State(std::int16_t nIndex, bool bVal) {
    if (!bVal)
        RaiseFalseStatus(QStringLiteral("clsCM_Item.Status_State"));
    m_nStatus = nIndex + kFirstStateStatus;
}
