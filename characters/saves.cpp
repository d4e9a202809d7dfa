// Rolls players make for their characters: the ability check (roll under the
// score), the saving throw (roll over the number, magic resistance against
// spells) and the priest's attempt to turn undead.

#include "characters/classrules.h"
#include "characters/clscharacter.h"
#include "characters/rulestables.h"

#include "platform/basic.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

#include <algorithm>

using rules::Num;

namespace {

const QStringList kAbilities = {
    QStringLiteral("nStr"), QStringLiteral("nDex"), QStringLiteral("nCon"), QStringLiteral("nInt"),
    QStringLiteral("nWis"), QStringLiteral("nChr"), QStringLiteral("nCom"), QStringLiteral("nPer")};

} // namespace

QString clsCharacter::RollStat(const QString& sStat, const QString& sStatName) {
    QString result;
    veld::Trap(QStringLiteral("clsCharacter.RollStat"), [&] {
        const std::int32_t nItemBonus = GetItemSaveingThrowsBonus();
        const int d20 = TeskUtility::RandomNumber(1, 20, true);
        const int d100 = TeskUtility::RandomNumber(1, 100, true);
        auto score = [&] { return vb::CLng(Item(sStat, kNothing)); };

        if (kAbilities.contains(sStat, Qt::CaseInsensitive)) {
            if (d20 == 1) {
                result = QStringLiteral("[ Critically Makes The ") + sStatName +
                         QStringLiteral(" Check ]");
            } else if (d20 == 20) {
                result = QStringLiteral("[ Critically Fails The ") + sStatName +
                         QStringLiteral(" Check ]");
            } else {
                const std::int32_t nScore = score();
                result = d20 <= nScore ? QStringLiteral("[ Made The ") + sStatName +
                                             QStringLiteral(" Check By ") + Num(nScore - d20) +
                                             QStringLiteral(" ]")
                                       : QStringLiteral("[ Missed The ") + sStatName +
                                             QStringLiteral(" Check By ") + Num(d20 - nScore) +
                                             QStringLiteral(" ]");
            }
            return;
        }

        const bool bResisted = nMR > 0 && d100 <= nMR;
        if (bResisted && sStat.compare(QStringLiteral("nSpell"), Qt::CaseInsensitive) == 0) {
            result = QStringLiteral("[ Made The ") + sStatName +
                     QStringLiteral(" Roll Because Of Magic Resistance ]");
        } else if (d20 == 20) {
            result =
                QStringLiteral("[ Critically Makes The ") + sStatName + QStringLiteral(" Roll ]");
        } else if (d20 == 1) {
            result =
                QStringLiteral("[ Critically Failes The ") + sStatName + QStringLiteral(" Roll ]");
        } else {
            const std::int32_t nTotal = nItemBonus + d20;
            const std::int32_t nNumber = score();
            result = nTotal >= nNumber
                         ? QStringLiteral("[ Made The ") + sStatName + QStringLiteral(" Roll By ") +
                               Num(nTotal - nNumber) + QStringLiteral(" ]")
                         : QStringLiteral("[ Missed The ") + sStatName +
                               QStringLiteral(" Roll By ") + Num(nNumber - nTotal) +
                               QStringLiteral(" ]");
        }
    });
    return result;
}

QString clsCharacter::TurnUndead() const {
    QString result;
    veld::Trap(QStringLiteral("clsCharacter.TurnUndead"), [&] {
        const clsTable& table = rules::TableByNode(QStringLiteral("Turn Undead"));
        const int d20 = TeskUtility::RandomNumber(1, 20, true);
        if (nLevel1 <= 0 || nLevel2 < 0) {
            result = QStringLiteral("Unable to locate characters level <") + Num(nLevel1) + u',' +
                     Num(nLevel2) + QStringLiteral("> on the turn undead table");
            return;
        }
        // Each class turns at the priest level its record gives it (none for a
        // class that does not turn); the later column of the two counts.
        const std::int32_t nTurn1 = rules::TurningLevel(rules::ClassByID(nClassID1), nLevel1);
        const std::int32_t nTurn2 =
            IsDualClassed() ? rules::TurningLevel(rules::ClassByID(nClassID2), nLevel2) : 0;
        if (nTurn1 <= 0 && nTurn2 <= 0) {
            result = QStringLiteral("Cannot turn undead");
            return;
        }
        const int nCol = std::max(nTurn1 > 0 ? table.FindColumn(nTurn1, 1) : -1,
                                  nTurn2 > 0 ? table.FindColumn(nTurn2, 1) : -1);
        if (nCol == -1) {
            result = QStringLiteral("Unable to locate characters level <") + Num(nLevel1) + u',' +
                     Num(nLevel2) + QStringLiteral("> on the turn undead table");
            return;
        }
        // Down the kinds of undead, weakest first: the row above the first number
        // beyond the roll is the strongest kind turned. Letters (automatic
        // results) and dashes are passed over.
        int nTaken = -1;
        int nLastNumber = -1;
        for (int nRow = 2; nRow <= table.Rows(); ++nRow) {
            const QString sCell = table.Data(nCol, nRow);
            if (!vb::IsNumeric(sCell))
                continue;
            if (vb::CDbl(sCell) > d20) {
                nTaken = nRow - 1;
                break;
            }
            nLastNumber = nRow;
        }
        // A roll that meets every number turns up to the last kind with a number.
        if (nTaken == -1)
            nTaken = nLastNumber;
        // A roll below the weakest kind's number (or a column without numbers)
        // turns nothing; there is no kind above the first to name.
        if (nTaken < 2) {
            result = QStringLiteral("Failed to turn any undead");
            return;
        }
        const int nTurned = TeskUtility::RandomNumber(2, 12, true);
        result = QStringLiteral("Turned ") + Num(nTurned) + QStringLiteral(" creatures, ") +
                 table.Data(1, nTaken) + QStringLiteral(" level or weaker");
    });
    return result;
}
