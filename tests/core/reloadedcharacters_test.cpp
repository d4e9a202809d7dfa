// A copy connecting again without a restart: the characters it held before are
// paired with the ones reloaded from its database, and open windows that hold
// characters take the reloaded ones.
#include "core/reloadedcharacters.h"
#include "tests/core/registryfixture.h"
#include "tests/support/qtprinters.h"

namespace {

// A window whose one list holds characters by GUID.
class FakeHolder : public veldtest::FakeWindow, public veld::HoldsOwnCharacters {
public:
    explicit FakeHolder(QStringList* log)
        : FakeWindow(QStringLiteral("frmHolder"), QStringLiteral("holder"), log),
          list(MakeList(QStringLiteral("list"))) {}
    void TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) override {
        veld::RekeyEntries(list, reloaded);
    }
    veldtest::FakeKeyedList list;
};

class ReloadedCharacters : public RegistryTest {
protected:
    void TearDown() override {
        veld::HandOnReloadedCharacters(clsPlayer()); // nothing stays remembered
        RegistryTest::TearDown();
    }
    // A character as the database gives it: with its id there.
    static std::shared_ptr<clsCharacter> Stored(const QString& name, const QString& guid,
                                                std::int32_t id) {
        auto c = Character(name, guid, 0);
        c->nCharID = id;
        return c;
    }
    // The connect dialog's loading: the own player under "#0" with these characters.
    static std::shared_ptr<clsPlayer> Reload(const QList<std::shared_ptr<clsCharacter>>& loaded) {
        veld::RememberOwnCharacters();
        g_colPlayers.Clear();
        auto me = std::make_shared<clsPlayer>();
        me->sUnique = QStringLiteral("#0");
        for (const auto& c : loaded)
            me->AddCharacter(c);
        GlobalFunctions::AddPlayerToCollection(me);
        return me;
    }
};

TEST_F(ReloadedCharacters, OpenWindowsTakeThemEvenAfterACancelledConnectDialog) {
    g_nMyPlayerNumber = 2;
    PlayerWith(2, {Stored("Kara", "<K1>", 7), Stored("Bors", "<B1>", 8)});
    FakeHolder window(&log);
    window.list.AddItemWithKey(QStringLiteral("Kara"), QStringLiteral("<K1>"));
    window.list.AddItemWithKey(QStringLiteral("Orc"), QStringLiteral("<ORC>")); // a minion
    window.list.AddItemWithKey(QStringLiteral("Bors"), QStringLiteral("<B1>"));
    window.list.SelItemByKey(QStringLiteral("<B1>"));

    Reload({Stored("Kara", "<K2>", 7)}); // the dialog is cancelled
    const auto me = Reload({Stored("Kara", "<K3>", 7)});
    veld::HandOnReloadedCharacters(*me); // the new connection has the player's number

    EXPECT_EQ(window.list.Keys(), (QStringList{"<K3>", "<ORC>"})) << "Bors was not brought";
    EXPECT_EQ(window.list.Texts(), (QStringList{"Kara", "Orc"}));
    EXPECT_EQ(window.list.GetCurrentSelectedItemsKey(), QStringLiteral("<K3>"))
        << "the speaker who went gives way to the first";

    window.list.SelItemByKey(QStringLiteral("<ORC>"));
    veld::HandOnReloadedCharacters(*me); // nothing remembered any more
    EXPECT_EQ(window.list.Keys(), (QStringList{"<K3>", "<ORC>"}));
    EXPECT_EQ(window.list.GetCurrentSelectedItemsKey(), QStringLiteral("<ORC>"));
}

} // namespace
