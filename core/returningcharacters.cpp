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
};

std::vector<LeftCharacter>& Left() {
    static std::vector<LeftCharacter> left;
    return left;
}

} // namespace

void RememberLeavingCharacters(const clsPlayer& leaver) {
    if (leaver.sName.isEmpty())
        return;
    for (const auto& entry : leaver.m_colCharacters)
        Left().push_back({leaver.sName, entry.second->sName, entry.second->sGUID});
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
            const QString oldGuid = it->guid;
            left.erase(it);
            if (oldGuid == arrived->sGUID)
                return; // the same character still: nothing to take over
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
