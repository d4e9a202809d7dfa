#pragma once
// Empty registries, a local player number, a character sheet made on demand and
// a recording message sender for each registry test; fake windows log into `log`.

#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "fakewindows.h"
#include "programfolder.h"

#include <memory>

class RegistryTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 1;
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCharacter, [this] {
            sheet = std::make_unique<veldtest::FakeCharacterSheet>(&log);
            log << QStringLiteral("sheet created");
            return sheet.get();
        });
        veld::SetMessageSender([this](const QString& code, const QStringList& values) {
            log << QStringLiteral("send ") + code + u' ' + values.join(u',');
        });
    }
    void TearDown() override {
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCharacter, {});
        veld::SetMessageSender({});
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        ProgramFolder::TearDown();
    }

    static std::shared_ptr<clsCharacter> Character(const QString& name, const QString& guid,
                                                   std::int32_t owner) {
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->sGUID = guid;
        c->nOwnerNumber = owner;
        return c;
    }
    static std::shared_ptr<clsPlayer> Player(std::int32_t number) {
        auto p = std::make_shared<clsPlayer>();
        p->nNumber = number;
        p->sUnique = u'#' + QString::number(number);
        p->sName = QStringLiteral("Player%1").arg(number);
        return p;
    }
    // A registered player with its characters, registered without fan-out.
    std::shared_ptr<clsPlayer>
    PlayerWith(std::int32_t number, std::initializer_list<std::shared_ptr<clsCharacter>> chars) {
        auto p = Player(number);
        for (const auto& c : chars)
            p->AddCharacter(c);
        GlobalFunctions::AddPlayerToCollection(p);
        return p;
    }

    QStringList log; // declared before the windows, which write into it
    std::unique_ptr<veldtest::FakeCharacterSheet> sheet;
};
