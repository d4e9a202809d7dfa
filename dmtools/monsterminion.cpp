#include "dmtools/monsterminion.h"

#include "core/dice.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/minionguid.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/trap.h"
#include "refdata/clstables.h"

#include <limits>
#include <optional>

namespace GlobalFunctions {
namespace {

const QString kTraceName = QStringLiteral("GlobalFunctions.CreateMonsterousMinion");

// The table's fixed columns.
constexpr int kColName = 1;
constexpr int kColAC = 2;
constexpr int kColHitDice = 3;
constexpr int kColTHAC0 = 4;
constexpr int kColAttacks = 7;
constexpr int kColDamage = 8;
constexpr int kColMR = 12;

// A cell that reads as a number, as a whole number (halves to even); nothing
// for any other text, or a number no 32-bit field can hold.
std::optional<std::int32_t> WholeNumber(const QString& cell) {
    if (!vb::IsNumeric(cell))
        return std::nullopt;
    const double value = vb::BankersRound(vb::CDbl(cell));
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The monster's damage dice. An unreadable text is 1D6+1 with the default, or
// asked for again until it reads or the user gives no answer; then what the
// readings set stays, the rest 0.
void ReadDamage(const QString& cell, bool bUseDefaultDamage, clsCharacter& minion) {
    QString text = cell.trimmed().isEmpty() ? QStringLiteral("?") : cell;
    int count = 0;
    int sides = 0;
    int plus = 0;
    bool readable = IsDiceFormat(text, count, sides, plus);
    if (!readable && bUseDefaultDamage) {
        count = 1;
        sides = 6;
        plus = 1;
        readable = true;
    }
    while (!readable) {
        const QString answer =
            veld::Dialogs()
                .InputBox(QStringLiteral("The damage specified for this monster is unreadable.  "
                                         "The monsters manual specifies [") +
                              text + QStringLiteral("], please put it in XDX + X format."),
                          QStringLiteral("Dice for attack"), text)
                .value_or(QString());
        if (answer.isEmpty()) {
            // No answer: the count of the last text read stays, nothing else.
            sides = 0;
            plus = 0;
            break;
        }
        text = answer;
        count = 0;
        sides = 0;
        plus = 0;
        readable = IsDiceFormat(text, count, sides, plus);
    }
    minion.nCombatNumDice1 = count;
    minion.nCombatDice1 = sides;
    minion.nCombatDamagePlus1 = plus;
}

// Every column from the THAC0 on, but the attacks and the magic resistance
// (which the minion's fields hold), one "Header: value" line each.
QString NotesFor(const clsTable& table, int row) {
    QString notes;
    const int cols = table.Cols();
    for (int col = kColTHAC0; col <= cols; ++col) {
        if (col == kColAttacks || col == kColMR)
            continue;
        notes += table.Data(col, 1).trimmed() + QStringLiteral(": ") +
                 table.Data(col, row).trimmed() + QStringLiteral("\r\n");
    }
    return notes;
}

} // namespace

std::shared_ptr<clsCharacter> CreateMonsterousMinion(const QString& sMonsterName,
                                                     const QString& sNewName,
                                                     bool bUseDefaultDamage) {
    std::shared_ptr<clsCharacter> result;
    veld::Trap(kTraceName, [&] {
        const clsTable& table =
            veld::RequireTable(g_oTables->GetTableByNode(QStringLiteral("Monster Manual")));
        auto minion = std::make_shared<clsCharacter>();
        veld::dm::MakeUnregisteredGUID(*minion);
        minion->nOwnerNumber = g_nMyPlayerNumber;

        const int nameCol = table.FindColumn(QStringLiteral("Creature"), 1);
        // Row 1 holds the headers: a monster called "Creature" is none.
        int row = 0;
        if (nameCol >= 1) {
            const int rows = table.Rows();
            for (int r = 2; r <= rows && row == 0; ++r)
                if (table.Data(nameCol, r) == sMonsterName)
                    row = r;
        }
        if (row == 0)
            veld::RaiseError(QStringLiteral("Unable to find monster with name <") + sMonsterName +
                                 u'>',
                             QStringLiteral("Veldmoran.") + kTraceName);

        minion->sName = sNewName.trimmed().isEmpty() ? table.Data(kColName, row) : sNewName;
        minion->nLevel1 = 1;
        minion->nLevel2 = 1;

        // A THAC0 that is no number would make a bonus of 100 (a minion that
        // never misses): the user is told, and the bonus stays 0 (THAC0 20).
        const QString thac0 = table.Data(kColTHAC0, row);
        if (const auto value = WholeNumber(thac0)) {
            minion->nCombatTHACOBonus1 = 20 - *value;
        } else {
            minion->nCombatTHACOBonus1 = 0;
            const QString problem = QStringLiteral("The THAC0 of the monster <") + sMonsterName +
                                    QStringLiteral("> is not a number [") + thac0 +
                                    QStringLiteral("]; the minion's THAC0 is left at 20.");
            WriteErrorOut(kTraceName + u'.' + problem);
            veld::Dialogs().MsgBox(problem, veld::vbOKOnly | veld::vbExclamation,
                                   QStringLiteral("Creation Error"));
        }
        const auto ac = WholeNumber(table.Data(kColAC, row));
        minion->nCombatACBonus = ac ? 10 - *ac : 0;
        const auto hitDice = WholeNumber(table.Data(kColHitDice, row));
        minion->nHP = hitDice ? 8 * *hitDice : 100;
        minion->nMaxHP = minion->nHP;
        minion->bCombatAIOn = true;
        minion->bRangedCombat = false;
        minion->bWillAttackParty = true;
        minion->nMR = WholeNumber(table.Data(kColMR, row)).value_or(0);
        minion->nCombatNumOfAttacks1 = WholeNumber(table.Data(kColAttacks, row)).value_or(1);
        minion->nCombatNumOfAttacksEvery1 = 1;

        ReadDamage(table.Data(kColDamage, row), bUseDefaultDamage, *minion);
        minion->sNotes = NotesFor(table, row);

        // Registered here only: each caller sends the record once, with the
        // state it chose (a combat map's monster hidden from the players).
        AddMinion(minion, true);
        result = minion;
    });
    return result;
}

std::shared_ptr<clsCharacter> CreateSharedMonster(const QString& sMonsterName,
                                                  const QString& sNewName, bool bUseDefaultDamage) {
    auto minion = CreateMonsterousMinion(sMonsterName, sNewName, bUseDefaultDamage);
    // Every copy knows the new minion at once, as one made in the minions
    // window: its attacks and its token would be refused where it is unknown.
    if (minion)
        veld::SendGameMessage(veld::codes::kMinionAllStats,
                              {minion->sGUID, minion->Serialize(false)});
    return minion;
}

} // namespace GlobalFunctions
