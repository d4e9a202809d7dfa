// Which lines from other copies are shown, and the names rooms and logs get.
#include "chat/chatline.h"
#include "platform/richtext/makertf.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatLine, APeersLineIsShownOnlyWhenItIsWellFormedRichTextOfBoundedLength) {
    const QFont font(QStringLiteral("Times New Roman"), 10);
    const struct {
        QString text;
        // The refused rows are an empty text, plain text without an RTF header, a group that is
        // never closed, and a text whose kMaxPeerLineChars letters plus eight characters of RTF
        // wrapping exceed the limit.
        bool shown;
    } cases[] = {
        {TeskUtility::MakeRTF(QStringLiteral("hello"), 0, font), true},
        {QStringLiteral("{\\rtf1\\ansi {\\b bold}\\par}"), true},
        {QString(), false},
        {QStringLiteral("hello"), false},
        {QStringLiteral("{\\rtf1 {\\b never closed"), false},
        {QStringLiteral("{\\rtf1 ") + QString(veld::chat::kMaxPeerLineChars, u'a') + u'}', false},
    };
    // An empty optional means no problem, hence shown. The failure message is cut to 40 characters
    // because the last text is very long.
    for (const auto& c : cases)
        EXPECT_EQ(!veld::chat::PeerLineProblem(c.text).has_value(), c.shown)
            << c.text.left(40).toStdString();
}

TEST(ChatLine, RoomsAreNamedAfterThePlayerAndTheCountAndLogsAfterTheDay) {
    EXPECT_EQ(veld::chat::NewRoomName(QStringLiteral("Ann"), 1), QStringLiteral("Ann1"));
    EXPECT_EQ(veld::chat::NewRoomName(QStringLiteral("Ann"), 12), QStringLiteral("Ann12"));
    // The folder is passed with its trailing slash, and month and day are padded to two digits.
    EXPECT_EQ(veld::chat::DailyLogPath(QStringLiteral("/p/Logs/"), QDate(2026, 3, 7)),
              QStringLiteral("/p/Logs/2026-03-07_Veldmoran.VM2"));
}

} // namespace

namespace {

TEST(ChatLine, TheInputBoxsRichTextEndsItsLineWhenSent) {
    // The paragraph end goes inside the closing brace, which keeps the group well formed; empty
    // input stays empty.
    EXPECT_EQ(veld::chat::AsChatLine(QStringLiteral("{\\rtf1 hi}")),
              QStringLiteral("{\\rtf1 hi\\par\r\n}"));
    EXPECT_EQ(veld::chat::AsChatLine(QString()), QString());
}

} // namespace
