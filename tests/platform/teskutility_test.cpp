// The utility object's members that the program relies on, and the colour and
// twips conversions.

#include "platform/colors.h"
#include "platform/random.h"
#include "platform/teskutility.h"
#include "platform/windowregistry.h"
#include "tests/support/qtprinters.h"

#include <QObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Lookup is by exact, case-sensitive name, so the all-lowercase spelling misses the open window.
TEST(TeskUtility, IsFormLoadedWhileAWindowOfThatExactNameIsOpen) {
    auto window = std::make_unique<QObject>();
    window->setObjectName(QStringLiteral("frmUtilityTest"));
    veld::WindowRegistry::Instance().Add(window.get());
    EXPECT_TRUE(TeskUtility::IsFormLoaded(QStringLiteral("frmUtilityTest")));
    EXPECT_FALSE(TeskUtility::IsFormLoaded(QStringLiteral("frmutilitytest")));
    // Destroying the object is the only closing step taken, so the registry has to drop a window
    // by itself when its QObject dies; a pointer left behind would still answer true here.
    window.reset();
    EXPECT_FALSE(TeskUtility::IsFormLoaded(QStringLiteral("frmUtilityTest")));
}

TEST(TeskUtility, UserSettingsAnswerTheDefaultUntilStored) {
    QTemporaryDir dir;
    // A file in a fresh folder holds no stored values yet, so the first read below has to fall
    // back to the default.
    TeskUtility::SetUserSettingsFile(dir.filePath(QStringLiteral("user.ini")));
    const QString app = QStringLiteral("Veldmoran");
    EXPECT_EQ(TeskUtility::GetUserSetting(app, QStringLiteral("LoginName"), QStringLiteral(" ")),
              QStringLiteral(" "));
    TeskUtility::SaveUserSetting(app, QStringLiteral("LoginName"), QStringLiteral("Gimli"));
    EXPECT_EQ(TeskUtility::GetUserSetting(app, QStringLiteral("LoginName"), QStringLiteral(" ")),
              QStringLiteral("Gimli"));
    // The folder is deleted when dir goes out of scope, so the path is cleared first; settings
    // calls in later tests would otherwise still point into it.
    TeskUtility::SetUserSettingsFile({});
}

TEST(TeskUtility, NewGUIDsAreUniqueWholeTextsWithoutRecordMarkers) {
    // Fixed rolls must not make identities repeat.
    veld::ScopedRandom fixed(std::make_unique<veld::FixedRolls>(std::initializer_list<int>{}));
    // The set drops duplicates, so it reaches 1000 entries only when no two GUIDs were equal.
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString guid = TeskUtility::NewGUID(QStringLiteral("Macro"));
        EXPECT_TRUE(guid.startsWith(QStringLiteral("<Macro:")) && guid.endsWith(u'>'))
            << guid.toStdString();
        // A GUID is stored as a field of serialised records, where one of these marker texts
        // inside it could be taken for a boundary.
        EXPECT_FALSE(guid.contains(QStringLiteral("[S ¶]")) ||
                     guid.contains(QStringLiteral("[M Ä]")));
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 1000);
}

TEST(TeskUtility, MakeFontReadsBack) {
    // The two true flags come back as bold and strikeout, the two false ones as italic and
    // underline. The size is fractional, so it has to be passed on as a real number; a whole point
    // size would lose the half.
    const QFont f =
        TeskUtility::MakeFont(QStringLiteral("Times New Roman"), 10.5, true, false, true, false);
    EXPECT_EQ(f.family(), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 10.5);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
    EXPECT_TRUE(f.strikeOut());
    EXPECT_FALSE(f.underline());
}

TEST(TeskUtility, SmallHelpers) {
    // The fixed rolls are used up in order, one for each RandomNumber call: 4 is inside 1 to 6 and
    // comes back as it is, 99 is cut to 6.
    veld::ScopedRandom fixed(std::make_unique<veld::FixedRolls>(std::initializer_list<int>{4, 99}));
    EXPECT_EQ(TeskUtility::RandomNumber(1, 6), 4);
    EXPECT_EQ(TeskUtility::RandomNumber(1, 6), 6); // kept inside the range
    EXPECT_EQ(TeskUtility::NullToDefault(QVariant(), 7), QVariant(7));
    // An empty text is a value, not null, so the default 7 must not replace it.
    EXPECT_EQ(TeskUtility::NullToDefault(QVariant(QStringLiteral("")), 7),
              QVariant(QStringLiteral("")));
    // Fields count from 1: splitting at the separator gives a and b, and 2 picks b.
    EXPECT_EQ(TeskUtility::GetField(QStringLiteral("a<IM ö>b"), QStringLiteral("<IM ö>"), 2),
              QStringLiteral("b"));
    EXPECT_EQ(TeskUtility::ReplaceAll(QStringLiteral("a\"b\""), QStringLiteral("\""),
                                      QStringLiteral("<PAREN>")),
              QStringLiteral("a<PAREN>b<PAREN>"));
}

TEST(Colors, NumbersAndTwips) {
    // Red sits in the lowest byte, green in the next, blue in the third: 65280 is 255 * 256, and
    // the grey 8421504 is 128 + 128 * 256 + 128 * 65536. Taking the bytes in the opposite order
    // would swap red and blue.
    const struct {
        long number;
        QColor color;
    } cases[] = {
        {0, QColor(0, 0, 0)},
        {255, QColor(255, 0, 0)},
        {65280, QColor(0, 255, 0)},
        {16711680, QColor(0, 0, 255)},
        {8421504, QColor(128, 128, 128)},
        {16777215, QColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veld::ColorFromNumber(c.number), c.color) << c.number;
        EXPECT_EQ(veld::NumberFromColor(c.color), c.number);
    }
    // Both directions use 15 twips to a pixel: 450 / 15 = 30.
    EXPECT_EQ(veld::TwipsToPixels(450), 30);
    EXPECT_EQ(veld::PixelsToTwips(30), 450);
}

} // namespace
