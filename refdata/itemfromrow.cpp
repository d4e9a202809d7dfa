#include "refdata/itemfromrow.h"

#include "platform/basic.h"
#include "refdata/clstable.h"

#include <QRegularExpression>

namespace veld {

namespace {
// A plain decimal number. Basic would also read "1d8" as a number (1 times
// ten to the 8th), which turned a weapon's damage dice into an initiative
// bonus of a hundred million; dice stay text here.
bool IsPlainNumber(const QString& cell) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    return number.match(cell).hasMatch();
}
} // namespace

std::shared_ptr<clsItem> ItemFromTableRow(const clsTable& oTable, int nRow) {
    auto item = std::make_shared<clsItem>();
    item->m_sIdentifiedName = oTable.Data(1, nRow);
    item->m_sUnIdentifiedName = item->m_sIdentifiedName;
    const int cols = oTable.Cols();
    for (int col = 2; col <= cols; ++col) {
        const QString header = oTable.Data(col, 1).trimmed();
        const QString cell = oTable.Data(col, nRow);
        const QString kind = header.toUpper();
        const bool number = IsPlainNumber(cell);
        if (kind == u"COST") {
            item->m_sValue = cell;
        } else if (kind == u"PICTURE") {
            item->m_sPicture = cell;
        } else if (kind == u"WEIGHT" && number) {
            item->m_nWeight = vb::CLng(cell);
        } else if (kind == u"DAMAGE" && number) {
            // The item has no damage bonus: a plain number there is taken as
            // the initiative bonus.
            item->m_nInitBonus = vb::CLng(cell);
        } else if (kind == u"AC" && number) {
            item->m_nACBonus = vb::CLng(10.0 - vb::CDbl(cell));
        } else {
            item->m_sDescription += header + QStringLiteral(" = ") + cell + QStringLiteral("\r\n");
        }
    }
    return item;
}

} // namespace veld
