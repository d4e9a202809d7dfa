#pragma once
// A fresh session with a character sheet made on demand, and each message sent
// written into `log`; fake windows log into it too.

#include "fakewindows.h"
#include "sessionglobalstest.h"

#include <memory>

class RegistryTest : public SessionGlobalsTest {
protected:
    void SetUp() override {
        SessionGlobalsTest::SetUp();
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCharacter, [this] {
            sheet = std::make_unique<veldtest::FakeCharacterSheet>(&log);
            log << QStringLiteral("sheet created");
            return sheet.get();
        });
    }
    void TearDown() override {
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCharacter, {});
        SessionGlobalsTest::TearDown();
    }
    void Sent(const QString& code, const QStringList& values) override {
        log << QStringLiteral("send ") + code + u' ' + values.join(u',');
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
