// The settings file: defaults, conversions, round trip, kept foreign keys, and
// the file never being left unreadable or the options zeroed.

#include "core/settings.h"
#include "programfolder.h"

#include <QRegularExpression>

namespace {

using Settings = ProgramFolder;

const QString kIni = QStringLiteral("Veldmoran.INI");

// key=value pairs of the saved file, in file order.
QList<std::pair<QString, QString>> savedPairs(const QString& text) {
    // Splitting on CRLF drops blank lines, and a line with no "=", such as the section header,
    // falls out at the eq > 0 test, as does one that starts with "=". Only the first "=" divides:
    // "Sound=True" has it at 5 and gives "Sound" and "True", while "SendSound=" stays in the list
    // with an empty value.
    QList<std::pair<QString, QString>> out;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            out.append({line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

// Returns the value of the first pair with this key. The text "<absent>" keeps a key that is not
// in the file apart from one saved with an empty value.
QString savedValue(const QString& text, const QString& key) {
    for (const auto& [k, v] : savedPairs(text))
        if (k == key)
            return v;
    return QStringLiteral("<absent>");
}

// One row of the table of defaults. The first-run test compares rows with saved lines by position,
// so a new setting goes in at the place where SaveOptions writes it, and the literal key count in
// that test changes with it.
struct DefaultCase {
    const char* key;
    const char* written;
};

// Every key in the order it is written, with the text its default writes.
const DefaultCase kDefaults[] = {
    {"Sound", "True"},
    {"SendSound", ""},
    {"ReceiveSound", ""},
    {"EnterSound", ""},
    {"ExitSound", ""},
    {"DebugOn", "False"},
    {"AlwaysLoadChar", "False"},
    {"LastLoadedChar", ""},
    {"SupressFonts", "False"},
    {"SupressColors", "False"},
    {"YouTypeDelay", "2000"},
    {"TheyListenDelay", "3000"},
    {"BroadcastTyping", "True"},
    {"AutoAttackIM", "False"},
    {"AutoAttackAutoDamage", "True"},
    {"StartWithHiddenCharSheet", "False"},
    {"Save", "True"},
    {"ReplayXLines", "50"},
    {"BackupDB", "True"},
    {"NameFontBold", "False"},
    {"NameFontItalic", "False"},
    {"NameFontName", "Times New Roman"},
    {"NameFontSize", "8"},
    {"NameFontStrikeThru", "False"},
    {"NameFontUnderline", "False"},
    {"NameFontColor", "0"},
    {"SuppressFontBold", "False"},
    {"SuppressFontItalic", "False"},
    {"SuppressFontName", "Times New Roman"},
    {"SuppressFontSize", "8"},
    {"SuppressFontStrikeThru", "False"},
    {"SuppressFontUnderline", "False"},
    {"SuppressFontColor", "0"},
    {"MyLinesInChat", "75"},
    {"ShowCharNamesInChat", "False"},
    {"ChatRoom_ForceScroll", "False"},
    {"ChatRoom_InstallNewFonts", "True"},
    {"ChatRoom_MinimumMacroButtonSize", "False"},
    {"VerChgLastLoaded", "0.0.0"},
    {"ShowAllLabels", "False"},
    {"Cast_Filter", "1"},
    {"Cast_Level", "All"},
    {"Cast_Mage", "True"},
    {"Cast_Priest", "True"},
    {"Cast_AutoSend", "True"},
    {"Cast_MarkOff", "True"},
    {"Cast_SortColumn", "3"},
    {"DMItems_AutomaticallyUpdate", "True"},
    {"BM_HideLabelInformation", "False"},
    {"bCM_ShowMiniNames", "True"},
    {"bCM_KeepAspectRatios", "False"},
    {"nCM_FOWBrushSize", "1"},
    {"bCM_FOWTransparent", "True"},
    {"bCM_FOWShowTerrain", "True"},
    {"MaxTransferMB", "1024"},
};

TEST_F(Settings, FirstRunCreatesTheFileAndEveryKeyTakesItsDefault) {
    ASSERT_FALSE(exists(kIni));
    // Loading alone brings the file into being. The save that follows writes each key from the
    // globals, so the text compared with the table is what the loaded defaults turn into.
    GlobalFunctions::LoadOptions();
    EXPECT_TRUE(exists(kIni));
    EXPECT_FALSE(exists(QStringLiteral("Error.OUT")));

    GlobalFunctions::SaveOptions();
    const auto pairs = savedPairs(read(kIni));
    // Asserted rather than expected, because the loop indexes pairs by the table's size and would
    // run past the end of a shorter list.
    ASSERT_EQ(pairs.size(), static_cast<qsizetype>(std::size(kDefaults)));
    for (size_t i = 0; i < std::size(kDefaults); ++i) {
        SCOPED_TRACE(kDefaults[i].key);
        EXPECT_EQ(pairs[i].first, QLatin1String(kDefaults[i].key));
        EXPECT_EQ(pairs[i].second, QString::fromUtf8(kDefaults[i].written));
    }
    // The literal ties the program's own key list to the table, so a key added to one side alone
    // makes the test fail.
    EXPECT_EQ(veld::SettingsKeys().size(), 55);
}

TEST_F(Settings, DefaultsReachTheGlobalsAndFonts) {
    GlobalFunctions::LoadOptions();
    EXPECT_TRUE(g_bSound);
    EXPECT_EQ(g_nYouTypeDelay, 2000);
    EXPECT_EQ(g_nReplayXLines, 50);
    EXPECT_EQ(g_sVerChgLastLoaded, QStringLiteral("0.0.0"));
    EXPECT_EQ(g_sCast_Level, QStringLiteral("All"));
    EXPECT_EQ(g_oNameFont.family(), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(g_oNameFont.pointSizeF(), 8.0);
    // These two fonts have no keys in kDefaults, so their 10 points and their weight are not saved
    // settings; they have to be in place once LoadOptions has run.
    EXPECT_DOUBLE_EQ(g_oDefaultCharFont.pointSizeF(), 10.0);
    EXPECT_FALSE(g_oDefaultCharFont.bold());
    EXPECT_TRUE(g_oSystemFont.bold());
    EXPECT_DOUBLE_EQ(g_oSystemFont.pointSizeF(), 10.0);
}

TEST_F(Settings, RoundTripKeepsValuesAndForeignKeys) {
    // WindowLeft is not among the program's own keys. It stands for an entry written by someone
    // else, which a save has to carry over instead of dropping.
    write(kIni, QStringLiteral("[Veldmoran]\r\nWindowLeft=1234\r\nSound=False\r\n"));
    GlobalFunctions::LoadOptions();
    EXPECT_FALSE(g_bSound);

    g_nYouTypeDelay = 1500;
    // The spaces at both ends matter: trimming on either the save or the load would make the
    // comparison after the second load fail.
    g_sSendSound = QStringLiteral("  ding.wav ");
    g_oNameFont.setPointSizeF(10.5);
    g_oNameFont.setItalic(true);
    g_oSuppressFont.setFamily(QStringLiteral("Courier New"));
    // This comes to 33023, above the 32767 that a signed 16-bit number can hold, so the colour has
    // to pass through the file as a wider integer.
    g_nSuppressFontColor = 255 + 256 * 128;
    g_bCM_FOWShowTerrain = false;
    GlobalFunctions::SaveOptions();

    const QString text = read(kIni);
    EXPECT_EQ(savedValue(text, QStringLiteral("WindowLeft")), QStringLiteral("1234"));
    EXPECT_EQ(savedValue(text, QStringLiteral("NameFontSize")), QStringLiteral("10.5"));

    // These three are overwritten with other values first, so finding 1500, the padded sound name
    // and False again after the load proves that they came from the file and not from what was
    // left in memory.
    g_nYouTypeDelay = 0;
    g_sSendSound.clear();
    g_bCM_FOWShowTerrain = true;
    GlobalFunctions::LoadOptions();
    EXPECT_FALSE(g_bSound);
    EXPECT_EQ(g_nYouTypeDelay, 1500);
    EXPECT_EQ(g_sSendSound, QStringLiteral("  ding.wav ")); // texts are taken untrimmed
    EXPECT_DOUBLE_EQ(g_oNameFont.pointSizeF(), 10.5);
    EXPECT_TRUE(g_oNameFont.italic());
    EXPECT_EQ(g_oSuppressFont.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(g_nSuppressFontColor, 255 + 256 * 128);
    EXPECT_FALSE(g_bCM_FOWShowTerrain);
    EXPECT_FALSE(exists(QStringLiteral("Error.OUT")));
}

// Stored is the text put in the file by hand, and written is what a load followed by a save makes
// of it, so each row checks the parsing and the formatting in one go.
struct ConversionCase {
    const char* key;
    const char* stored;
    const char* written; // what the next save writes for it
};

TEST_F(Settings, ValuesConvertAsBasicDoes) {
    const ConversionCase cases[] = {
        {"ReplayXLines", " 2.5 ", "2"}, // halves to the even neighbour
        {"MyLinesInChat", "3.5", "4"},
        {"Cast_Filter", "-1.5", "-2"},
        {"Sound", " false ", "False"}, // trimmed, any letter case
        {"BackupDB", "0", "False"},    // numbers: 0 is False
        {"Save", "-1", "True"},        // any other number True
        {"AutoAttackIM", "TRUE", "True"},
        {"NameFontSize", "12.25", "12.25"},
        {"ShowCharNamesInChat", "True", "False"}, // never read
        {"Cast_Level", " 3 ", " 3 "},             // texts untrimmed
    };
    // All the rows share one file and a single load and save, so each key may appear only once in
    // the table. A value that failed to convert would show up as its default: ReplayXLines would
    // then be written as 50 instead of the rounded 2.
    QString file = QStringLiteral("[Veldmoran]\r\n");
    for (const auto& c : cases)
        file += QLatin1String(c.key) + u'=' + QLatin1String(c.stored) + QStringLiteral("\r\n");
    write(kIni, file);
    GlobalFunctions::LoadOptions();
    GlobalFunctions::SaveOptions();
    const QString text = read(kIni);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(savedValue(text, QLatin1String(c.key)), QLatin1String(c.written));
    }
    // The file said True for this key, yet the global stays False, so the "False" written back
    // comes from the default and not from a conversion.
    EXPECT_FALSE(g_bShowCharNamesInChat);
}

TEST_F(Settings, AValueThatDoesNotConvertKeepsOnlyThatKeyAtItsDefault) {
    // Good and bad values alternate on purpose. Sound, YouTypeDelay, ReplayXLines and NameFontSize
    // cannot be converted, while the keys between and after them can, which shows that a failure
    // does not end the load. 99999999999 is a proper number but exceeds the 32-bit maximum of
    // 2147483647, so it is reported as an overflow and not as a type mismatch.
    const QString original = QStringLiteral(
        "[Veldmoran]\r\nSound=Perhaps\r\nYouTypeDelay=abc\r\nTheyListenDelay=4000\r\n"
        "ReplayXLines=99999999999\r\nBackupDB=False\r\nNameFontSize=big\r\nNameFontBold=True\r\n");
    write(kIni, original);
    GlobalFunctions::LoadOptions();

    EXPECT_TRUE(g_bSound);               // default, not False
    EXPECT_EQ(g_nYouTypeDelay, 2000);    // default, not 0
    EXPECT_EQ(g_nTheyListenDelay, 4000); // keys after a bad one still load
    EXPECT_EQ(g_nReplayXLines, 50);      // overflow keeps the default
    EXPECT_FALSE(g_bBackupDB);
    EXPECT_DOUBLE_EQ(g_oNameFont.pointSizeF(), 8.0);
    EXPECT_TRUE(g_oNameFont.bold());
    // This key is not in the file at all; it gets its default without an error line.
    EXPECT_EQ(g_nCast_SortColumn, 3);
    EXPECT_EQ(read(kIni), original); // loading never rewrites the file

    const QStringList errors = errorLines();
    // One line for each of the four bad keys, in the order they stand in the file. The count is
    // asserted because the lines are indexed below.
    ASSERT_EQ(errors.size(), 4);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral(" - GlobalFunctions.LoadOptions.Type mismatch in key Sound")));
    EXPECT_TRUE(errors[1].endsWith(QStringLiteral("Type mismatch in key YouTypeDelay")));
    EXPECT_TRUE(errors[2].endsWith(QStringLiteral("Overflow in key ReplayXLines")));
    EXPECT_TRUE(errors[3].endsWith(QStringLiteral("Type mismatch in key NameFontSize")));
}

TEST_F(Settings, AnEmptyFileIsDeletedAndTheOptionsKeepTheirDefaults) {
    write(kIni, QString());
    // Zero is not the default, so the 2000 expected below must have been put there by the load.
    // DebugOn behaves differently: its table default is False, yet with no file content to replace
    // it the flag keeps the value it had before.
    g_nYouTypeDelay = 0;
    g_bDebugOn = true; // as the per-user store gave it
    GlobalFunctions::LoadOptions();

    EXPECT_FALSE(exists(kIni));
    EXPECT_TRUE(g_bDebugOn);
    EXPECT_EQ(g_nYouTypeDelay, 2000);
    EXPECT_TRUE(g_bBackupDB);
    const QStringList errors = errorLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("Veldmoran.INI was not a valid Tesk INI file, it was empty")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral(" - GlobalFunctions.LoadOptions.")));

    // The next save writes the whole file again, and it loads without error.
    GlobalFunctions::SaveOptions();
    // The empty file was deleted, so this save starts from nothing and has to write the complete
    // set of keys.
    EXPECT_EQ(savedValue(read(kIni), QStringLiteral("YouTypeDelay")), QStringLiteral("2000"));
    GlobalFunctions::LoadOptions();
    // The error log is not cleared in between, so the one line is still that of the first load and
    // a count of 1 means the second load added none.
    EXPECT_EQ(errorLines().size(), 1);
}

TEST_F(Settings, TheFileIsNeverWrittenEmpty) {
    // What the first run creates holds content, so it loads again next time.
    GlobalFunctions::LoadOptions();
    // Trimming first means that a file holding nothing but line breaks would fail here too.
    EXPECT_FALSE(read(kIni).trimmed().isEmpty());
    // The second load is the real check: an empty file would be reported in Error.OUT, as the test
    // before this one shows.
    GlobalFunctions::LoadOptions();
    EXPECT_FALSE(exists(QStringLiteral("Error.OUT")));
}

TEST_F(Settings, AFileInAnotherLetterCaseIsTheSameFile) {
    write(QStringLiteral("veldmoran.ini"), QStringLiteral("[Veldmoran]\r\nYouTypeDelay=1234\r\n"));
    GlobalFunctions::LoadOptions();
    EXPECT_EQ(g_nYouTypeDelay, 1234);
    GlobalFunctions::SaveOptions();
    // QFile is asked directly for the capitalised spelling. Where the file system tells letter
    // cases apart, a save that ignored the existing lower-case file would leave a second one here,
    // and the settings would be split over two files.
    EXPECT_FALSE(QFile::exists(path(kIni)));
    EXPECT_EQ(savedValue(read(QStringLiteral("veldmoran.ini")), QStringLiteral("Save")),
              QStringLiteral("True"));
}

TEST_F(Settings, DebugOnFromTheFileReplacesTheCurrentFlag) {
    write(kIni, QStringLiteral("[Veldmoran]\r\nDebugOn=True\r\n"));
    GlobalFunctions::LoadOptions();
    EXPECT_TRUE(g_bDebugOn);
    // The entry line of LoadOptions is written before the flag is read.
    EXPECT_FALSE(
        read(QStringLiteral("Veldmoran_Debug.Out")).contains(QStringLiteral("LoadOptions")));
    // The flag is on by now, so SaveOptions logs its own entry. With the check above, this pins
    // down that tracing begins during LoadOptions and not before it.
    GlobalFunctions::SaveOptions();
    EXPECT_TRUE(read(QStringLiteral("Veldmoran_Debug.Out"))
                    .contains(QStringLiteral("EnteringProc[GlobalFunctions.SaveOptions]: ")));
}

} // namespace
