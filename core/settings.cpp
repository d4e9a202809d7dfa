/*
 * Ties the option globals to keys of the settings file through one table of SettingKey records,
 * built by settingKeys on first use. LoadOptions and SaveOptions walk that table: a record turns
 * text into the global's value, turns the global back into text, and brings the default text used
 * both before the file is read and when a value fails to convert. A key added to the table is
 * therefore loaded, saved and listed by SettingsKeys without further code. g_sAppPath has to be
 * set first, since the file's path is built from it.
 */
#include "core/settings.h"
#include "platform/basic.h"
#include "platform/teskinifile.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <vector>

// These starting values hold only until LoadOptions applies the defaults of the table: g_bSound,
// for example, is false here but true by default in settingKeys.
bool g_bSound = false;
QString g_sSendSound;
QString g_sReceiveSound;
QString g_sEnterSound;
QString g_sExitSound;
bool g_bAlwaysLoadChar = false;
QString g_sLastLoadedChar;
bool g_bSupressFonts = false;
bool g_bSupressColors = false;
std::int32_t g_nYouTypeDelay = 0;
std::int32_t g_nTheyListenDelay = 0;
bool g_bBroadcastTyping = false;
bool g_bAutoAttackIM = false;
bool g_bAutoAttackAutoDamage = false;
bool g_bStartWithHiddenCharSheet = false;
bool g_bSave = false;
std::int32_t g_nReplayXLines = 0;
bool g_bBackupDB = false;
std::int32_t g_nNameFontColor = 0;
std::int32_t g_nSuppressFontColor = 0;
std::int32_t g_nMyLinesInChat = 0;
bool g_bShowCharNamesInChat = false;
bool g_bChatRoom_ForceScroll = false;
bool g_bChatRoom_InstallNewFonts = false;
bool g_bChatRoom_MinimumMacroButtonSize = false;
QString g_sVerChgLastLoaded;
bool g_bShowAllLabels = false;
std::int32_t g_nCast_Filter = 0;
QString g_sCast_Level;
bool g_bCast_Mage = false;
bool g_bCast_Priest = false;
bool g_bCast_AutoSend = false;
bool g_bCast_MarkOff = false;
std::int32_t g_nCast_SortColumn = 0;
bool g_bDMItems_AutomaticallyUpdate = false;
bool g_bBM_HideLabelInformation = false;
// Already equal to the table's default, so the limit is not zero even before LoadOptions has run.
std::int32_t g_nMaxTransferMB = 1024;
bool g_bCM_ShowMiniNames = false;
bool g_bCM_KeepAspectRatios = false;
std::int32_t g_nCM_FOWBrushSize = 0;
bool g_bCM_FOWTransparent = false;
bool g_bCM_FOWShowTerrain = false;

QFont g_oDefaultCharFont;
std::int32_t g_nDefaultCharFontColor = 0;
QFont g_oSystemFont;
std::int32_t g_nSystemFontColor = 0;
QFont g_oNameFont;
QFont g_oSuppressFont;

namespace {

const QString kTimesNewRoman = QStringLiteral("Times New Roman");
// LoadOptions recognises the error for an empty file by this ending of its description, so the
// text has to match the wording of the error raised on loading.
const QString kEmptyFileError = QStringLiteral("was not a valid Tesk INI file, it was empty");

// One key of the settings file: its default text, how its text becomes the
// global's value, and how the global is written back.
struct SettingKey {
    QString key;
    QString defaultText;
    // An error raised in here is what makes LoadOptions fall back to defaultText, so defaultText
    // itself has to convert without one.
    std::function<void(const QString&)> read;
    std::function<QString()> write;
};

// The functions hold the address of the global, not a copy of its value, so a save writes what the
// global holds at that moment. Spaces around the text are dropped before it is converted.
SettingKey boolKey(const char* key, bool* global, bool defaultValue) {
    return {QLatin1String(key), vb::CStr(defaultValue),
            [global](const QString& v) { *global = vb::CBool(v.trimmed()); },
            [global] { return vb::CStr(*global); }};
}

// Text passes unchanged in both directions: unlike the Boolean and whole-number keys it is not
// trimmed, so spaces at either end belong to the value.
SettingKey textKey(const char* key, QString* global, const QString& defaultValue) {
    return {QLatin1String(key), defaultValue, [global](const QString& v) { *global = v; },
            [global] { return *global; }};
}

// The default takes the same way as a value from the file: 2000 is kept as "2000" and becomes a
// number again only when read is called.
SettingKey wholeKey(const char* key, std::int32_t* global, std::int32_t defaultValue) {
    return {QLatin1String(key), QString::number(defaultValue),
            [global](const QString& v) { *global = vb::CLng(v.trimmed()); },
            [global] { return QString::number(*global); }};
}

// A font size as a decimal number with up to four decimals ("10.5", "8").
QString fontSizeText(double size) {
    // Writing four decimals every time guarantees a point at which the trimming of zeros stops: 10
    // gives "10.0000", then "10.", then "10", so the zero of the ten survives. 10.5 gives
    // "10.5000" and ends as "10.5".
    QString text = QString::number(std::round(size * 10000.0) / 10000.0, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The six keys "<prefix>Bold" ... "<prefix>Underline" of one font object.
void addFontKeys(std::vector<SettingKey>& keys, const QString& prefix, QFont* font) {
    // Joins prefix and property into the key, so "NameFont" and "Bold" give "NameFontBold".
    auto key = [&](const char* property, QString defaultText,
                   std::function<void(const QString&)> read, std::function<QString()> write) {
        keys.push_back({prefix + QLatin1String(property), std::move(defaultText), std::move(read),
                        std::move(write)});
    };
    // Pointers to QFont's getter and setter let one pair of functions serve all four on/off
    // properties. They and font are captured by value because the stored functions run long after
    // this call has returned, when references to its locals would dangle.
    auto flag = [&](const char* property, bool (QFont::*get)() const, void (QFont::*set)(bool)) {
        key(
            property, QStringLiteral("False"),
            [font, set](const QString& v) { (font->*set)(vb::CBool(v.trimmed())); },
            [font, get] { return vb::CStr((font->*get)()); });
    };
    flag("Bold", &QFont::bold, &QFont::setBold);
    flag("Italic", &QFont::italic, &QFont::setItalic);
    key(
        "Name", kTimesNewRoman, [font](const QString& v) { font->setFamily(v); },
        [font] { return font->family(); });
    key(
        "Size", QStringLiteral("8"),
        [font](const QString& v) {
            // A size of zero or less is passed over without an error, so the font keeps the size
            // it had; while LoadOptions reads the file, that is the default of 8 points.
            const double size = vb::CDbl(v);
            if (size > 0)
                font->setPointSizeF(size);
        },
        [font] { return fontSizeText(font->pointSizeF()); });
    flag("StrikeThru", &QFont::strikeOut, &QFont::setStrikeOut);
    flag("Underline", &QFont::underline, &QFont::setUnderline);
}

// The 54 keys in the order they are written.
const std::vector<SettingKey>& settingKeys() {
    // Built once and shared by every later call. The records point at globals, which last as long
    // as the program, and a record's place here is its place in the order of saving.
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> k{
            boolKey("Sound", &g_bSound, true),
            textKey("SendSound", &g_sSendSound, {}),
            textKey("ReceiveSound", &g_sReceiveSound, {}),
            textKey("EnterSound", &g_sEnterSound, {}),
            textKey("ExitSound", &g_sExitSound, {}),
            boolKey("DebugOn", &g_bDebugOn, false),
            boolKey("AlwaysLoadChar", &g_bAlwaysLoadChar, false),
            textKey("LastLoadedChar", &g_sLastLoadedChar, {}),
            boolKey("SupressFonts", &g_bSupressFonts, false),
            boolKey("SupressColors", &g_bSupressColors, false),
            wholeKey("YouTypeDelay", &g_nYouTypeDelay, 2000),
            wholeKey("TheyListenDelay", &g_nTheyListenDelay, 3000),
            boolKey("BroadcastTyping", &g_bBroadcastTyping, true),
            boolKey("AutoAttackIM", &g_bAutoAttackIM, false),
            boolKey("AutoAttackAutoDamage", &g_bAutoAttackAutoDamage, true),
            boolKey("StartWithHiddenCharSheet", &g_bStartWithHiddenCharSheet, false),
            boolKey("Save", &g_bSave, true),
            wholeKey("ReplayXLines", &g_nReplayXLines, 50),
            boolKey("BackupDB", &g_bBackupDB, true),
        };
        // Appends to the end of k, so the position of this call among the others decides where the
        // font's keys come in the written order.
        addFontKeys(k, QStringLiteral("NameFont"), &g_oNameFont);
        k.push_back(wholeKey("NameFontColor", &g_nNameFontColor, 0));
        addFontKeys(k, QStringLiteral("SuppressFont"), &g_oSuppressFont);
        k.push_back(wholeKey("SuppressFontColor", &g_nSuppressFontColor, 0));
        k.push_back(wholeKey("MyLinesInChat", &g_nMyLinesInChat, 75));
        // Never read: the option is gone, and it is always written "False".
        k.push_back({QStringLiteral("ShowCharNamesInChat"), QStringLiteral("False"),
                     [](const QString&) { g_bShowCharNamesInChat = false; },
                     [] { return vb::CStr(g_bShowCharNamesInChat); }});
        const std::vector<SettingKey> rest{
            boolKey("ChatRoom_ForceScroll", &g_bChatRoom_ForceScroll, false),
            boolKey("ChatRoom_InstallNewFonts", &g_bChatRoom_InstallNewFonts, true),
            boolKey("ChatRoom_MinimumMacroButtonSize", &g_bChatRoom_MinimumMacroButtonSize, false),
            textKey("VerChgLastLoaded", &g_sVerChgLastLoaded, QStringLiteral("0.0.0")),
            boolKey("ShowAllLabels", &g_bShowAllLabels, false),
            wholeKey("Cast_Filter", &g_nCast_Filter, 1),
            textKey("Cast_Level", &g_sCast_Level, QStringLiteral("All")),
            boolKey("Cast_Mage", &g_bCast_Mage, true),
            boolKey("Cast_Priest", &g_bCast_Priest, true),
            boolKey("Cast_AutoSend", &g_bCast_AutoSend, true),
            boolKey("Cast_MarkOff", &g_bCast_MarkOff, true),
            wholeKey("Cast_SortColumn", &g_nCast_SortColumn, 3),
            boolKey("DMItems_AutomaticallyUpdate", &g_bDMItems_AutomaticallyUpdate, true),
            boolKey("BM_HideLabelInformation", &g_bBM_HideLabelInformation, false),
            boolKey("bCM_ShowMiniNames", &g_bCM_ShowMiniNames, true),
            boolKey("bCM_KeepAspectRatios", &g_bCM_KeepAspectRatios, false),
            wholeKey("nCM_FOWBrushSize", &g_nCM_FOWBrushSize, 1),
            boolKey("bCM_FOWTransparent", &g_bCM_FOWTransparent, true),
            boolKey("bCM_FOWShowTerrain", &g_bCM_FOWShowTerrain, true),
            wholeKey("MaxTransferMB", &g_nMaxTransferMB, 1024),
        };
        k.insert(k.end(), rest.begin(), rest.end());
        return k;
    }();
    return keys;
}

// These two fonts have no keys in the table, so nothing in the settings file changes them.
void makeFixedFonts() {
    g_oDefaultCharFont = TeskUtility::MakeFont(kTimesNewRoman, 10, false, false, false, false);
    g_nDefaultCharFontColor = 0;
    g_oSystemFont = TeskUtility::MakeFont(kTimesNewRoman, 10, true, false, false, false);
    g_nSystemFontColor = 0;
}

} // namespace

namespace veld {

// Nothing is put between folder and file name, so g_sAppPath has to bring its own closing
// separator.
QString SettingsFilePath() {
    return ResolvePath(g_sAppPath + QStringLiteral("Veldmoran.INI"));
}

QStringList SettingsKeys() {
    QStringList out;
    for (const SettingKey& k : settingKeys())
        out << k.key;
    return out;
}

} // namespace veld

namespace GlobalFunctions {

// Works in layers: the fonts, then the table's defaults, then the file's values on top. An error
// with the file as a whole leaves the defaults standing, while an error in one value costs only
// that key.
void LoadOptions() {
    const QString traceName = QStringLiteral("GlobalFunctions.LoadOptions");
    WriteProcStart(traceName);
    makeFixedFonts();
    // The font keys each change one property of an existing font, so both objects are put into a
    // known state before any key is read.
    g_oNameFont = TeskUtility::MakeFont(kTimesNewRoman, 8, false, false, false, false);
    g_oSuppressFont = TeskUtility::MakeFont(kTimesNewRoman, 8, false, false, false, false);
    // Every key starts at its default, so a file that cannot be read (or a key
    // that does not convert) never leaves an option at zero for the whole run
    // and, through the next save, for good.
    // DebugOn keeps the per-user value until the file replaces it.
    for (const SettingKey& k : settingKeys())
        if (k.key != QLatin1String("DebugOn"))
            k.read(k.defaultText);

    TeskIniFile ini;
    const bool loaded = veld::Trap(traceName, veld::kNoTrace, [&] {
        const QString path = veld::SettingsFilePath();
        if (!veld::PathExists(path))
            TeskIniFile().Save(path);
        try {
            ini.Load(path);
        } catch (const veld::VeldError& e) {
            // The empty file is removed, so the next start treats it as missing. The error is
            // raised again so that Trap ends the load and the loop over the file's values is not
            // reached.
            if (e.description().endsWith(kEmptyFileError))
                QFile::remove(path);
            throw;
        }
    });
    if (!loaded)
        return;
    for (const SettingKey& k : settingKeys()) {
        const QString value = ini.GetValue(k.key, k.defaultText);
        // Each key has a Trap of its own, so one bad value does not stop the loop: if
        // MyLinesInChat does not convert, it ends at 75 and the keys after it are still read.
        veld::Trap(traceName, veld::kNoTrace, [&] {
            try {
                k.read(value);
            } catch (const veld::VeldError& e) {
                // The default goes in before the error is raised again; the new error adds the
                // key's name, without which the report would not tell which value was at fault.
                k.read(k.defaultText);
                throw veld::VeldError(
                    e.number(), e.description() + QStringLiteral(" in key ") + k.key, e.source());
            }
        });
    }
}

// Loads the existing file and sets the table's keys over it before saving. If that load raises an
// error, Trap ends the work before Save, and the file on disk stays as it was.
void SaveOptions() {
    const QString traceName = QStringLiteral("GlobalFunctions.SaveOptions");
    WriteProcStart(traceName);
    veld::Trap(traceName, veld::kNoTrace, [&] {
        const QString path = veld::SettingsFilePath();
        TeskIniFile ini;
        // Keys of the file that are not ours stay; a missing or empty file has none.
        if (QFileInfo(path).size() > 0)
            ini.Load(path);
        for (const SettingKey& k : settingKeys())
            ini.SetValue(k.key, k.write());
        ini.Save(path);
    });
}

} // namespace GlobalFunctions
