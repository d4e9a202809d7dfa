#include "core/returningcharacters.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QString>
#include <vector>

namespace veld {
namespace {

struct LeftCharacter {
    QString player; // the login name his copy reports
    QString name;
    QString guid;
    // Where its battle-map token stood, as this copy last placed it.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t direction = 0;
    QString condition;
    QString state;
};

std::vector<LeftCharacter>& Left() {
    static std::vector<LeftCharacter> left;
    return left;
}

} // namespace

void RememberLeavingCharacters(const clsPlayer& leaver) {
    if (leaver.sName.isEmpty())
        return;
    for (const auto& entry : leaver.m_colCharacters) {
        const clsCharacter& c = *entry.second;
        Left().push_back(
            {leaver.sName, c.sName, c.sGUID, c.nX, c.nY, c.nDirection, c.sCondition, c.sState});
    }
}

ReloadedCharacters HandOnReturningCharacter(const clsPlayer& owner,
                                            const std::shared_ptr<clsCharacter>& arrived) {
    ReloadedCharacters pair;
    Trap(QStringLiteral("GlobalFunctions.HandOnReturningCharacter"), [&] {
        if (!arrived || owner.sName.isEmpty())
            return;
        auto& left = Left();
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (it->player != owner.sName || it->name != arrived->sName)
                continue;
            const LeftCharacter old = *it;
            left.erase(it);
            if (old.guid == arrived->sGUID)
                return; // the same character still: nothing to take over
            const QString& oldGuid = old.guid;
            // Its battle-map token takes up the old one's place: the returning
            // copy's record knows only where its own new map put it.
            arrived->nX = old.x;
            arrived->nY = old.y;
            arrived->nDirection = old.direction;
            arrived->sCondition = old.condition;
            arrived->sState = old.state;
            pair = {{oldGuid, arrived}};
            for (QObject* window : WindowRegistry::Instance().Forms())
                if (auto* holder = dynamic_cast<HoldsOthersCharacters*>(window))
                    holder->TakeReturningCharacters(pair);
            return;
        }
    });
    return pair;
}

void ForgetLeftCharacters() {
    Left().clear();
}

} // namespace veld
