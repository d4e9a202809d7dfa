// The per-user store's keys and the texts they answer before anything is stored.

#include "core/usersettings.h"
#include "programfolder.h"

namespace {

using UserSettings = ProgramFolder;

// Each key is read before it is saved, because the unset text can only show while nothing is
// stored.
TEST_F(UserSettings, DefaultsThenStoredTexts) {
    const struct {
        veld::UserKey key;
        const char* name;
        const char* unset;
    } cases[] = {
        {veld::UserKey::DebugOn, "DebugOn", "False"},
        {veld::UserKey::LastIPUsed, "LastIPUsed", ""},
        {veld::UserKey::LastHostStatus, "LastHostStatus", "False"},
        {veld::UserKey::LastDMStatus, "LastDMStatus", "1"},
        {veld::UserKey::LoginName, "LoginName", " "},
        {veld::UserKey::SuppressFontColor, "SuppressFontColor", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(veld::UserKeyName(c.key), QLatin1String(c.name));
        EXPECT_EQ(veld::ReadUserSetting(c.key), QLatin1String(c.unset));
        // The value carries the key's own name, so a later key sharing the same slot would fail
        // its unset check.
        veld::SaveUserSetting(c.key, QStringLiteral("v ") + QLatin1String(c.name));
        // Reading through the utility by literal name ties the key to that stored name, which a
        // matching read and save alone would not.
        EXPECT_EQ(TeskUtility::GetUserSetting(QStringLiteral("Veldmoran"), QLatin1String(c.name),
                                              QString()),
                  QStringLiteral("v ") + QLatin1String(c.name));
    }
    // The loop has already stored a text here, so "x" must not come back.
    EXPECT_EQ(veld::ReadUserSetting(veld::UserKey::LastIPUsed, QStringLiteral("x")),
              QStringLiteral("v LastIPUsed"));
}

} // namespace
