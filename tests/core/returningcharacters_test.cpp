// A player who left and comes back: the other copies pair his characters that
// left with those he brings again (same player name, same character name), and
// open windows that hold others' characters take the returning ones.
#include "core/returningcharacters.h"
#include "tests/core/registryfixture.h"
#include "tests/support/qtprinters.h"

namespace {

// A window that remembers which of the others' characters it shows.
class FakeOthersHolder : public veldtest::FakeWindow, public veld::HoldsOthersCharacters {
public:
    explicit FakeOthersHolder(QStringList* log)
        : FakeWindow(QStringLiteral("frmHolder"), QStringLiteral("holder"), log) {}
    void TakeReturningCharacters(const veld::ReloadedCharacters& returning) override {
        for (const auto& [old, back] : returning)
            taken << old + QStringLiteral("->") + (back ? back->sGUID : QString());
    }
    QStringList taken;
};

class ReturningCharacters : public RegistryTest {
protected:
    void TearDown() override {
        veld::ForgetLeftCharacters();
        RegistryTest::TearDown();
    }
    static std::shared_ptr<clsPlayer> Named(const QString& name, std::int32_t number,
                                            const QList<std::shared_ptr<clsCharacter>>& chars) {
        auto p = Player(number);
        p->sName = name;
        for (const auto& c : chars)
            p->AddCharacter(c);
        return p;
    }
};

TEST_F(ReturningCharacters, ACharacterOfTheSamePlayerAndNameIsHandedOnOnce) {
    FakeOthersHolder window(&log);
    const auto ann = Named("Ann", 2, {Character("Kara", "<K1>", 2), Character("Lia", "<L1>", 2)});
    veld::RememberLeavingCharacters(*ann);

    const struct {
        const char* player;
        const char* name;
        const char* guid;
        const char* taken; // what the window takes, "" nothing
    } cases[] = {
        {"Bob", "Kara", "<X>", ""},            // another player's Kara
        {"Ann", "Mira", "<M2>", ""},           // a character that never left
        {"Ann", "Kara", "<K2>", "<K1>-><K2>"}, // she is back
        {"Ann", "Kara", "<K3>", ""},           // once only
        {"Ann", "Lia", "<L2>", "<L1>-><L2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.player) + " " + c.name);
        window.taken.clear();
        const auto owner = Named(c.player, 4, {});
        veld::HandOnReturningCharacter(*owner, Character(c.name, c.guid, 4));
        EXPECT_EQ(window.taken.join(u' '), QString::fromUtf8(c.taken));
    }
}

} // namespace
