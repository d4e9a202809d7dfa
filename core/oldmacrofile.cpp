/*
 * Reads the old macro file and adds sample macros to it while keeping its present content byte for
 * byte. Both upgrade steps work the same way: ReadFile returns the raw bytes and the parsed
 * macros, the macros decide which samples are missing, and AppendLines writes the old bytes back
 * with the new lines behind them. The healing sample gets a new identity when it is added and is
 * therefore matched by name and code; the other samples have fixed identities and are matched by
 * those. Either step can run again without doubling a line.
 */
#include "core/oldmacrofile.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/teskmacrostore.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace OldMacroFile {
namespace {

// The lines are joined by the store's line break marker, so a whole script fits on one line of the
// file. An empty string in the list becomes a blank line of the script.
QString script(std::initializer_list<const char*> lines) {
    QStringList joined;
    for (const char* line : lines)
        joined << QString::fromUtf8(line);
    return joined.join(TeskMacroStore::kLineBreak);
}

// The old macro file as it stands: its bytes ("" when there is none) and its macros.
struct FileContent {
    // The raw bytes are kept beside the macros so that lines which do not parse survive when the
    // file is written back.
    QByteArray bytes;
    std::vector<TeskMacroStoreItem> macros;
};

FileContent ReadFile(const QString& path, const QString& source) {
    FileContent content;
    QFile file(path);
    if (file.exists()) {
        // A missing file counts as empty, but one that cannot be opened must raise: taken as
        // empty, it would be replaced by a file holding nothing but the samples.
        if (!file.open(QIODevice::ReadOnly))
            veld::RaiseError(QStringLiteral("Unable to read the old macro file ") + path, source);
        content.bytes = file.readAll();
    }
    for (const QString& line : TeskMacroStore::DecodeLines(content.bytes))
        if (auto item = TeskMacroStore::ParseLine(line))
            content.macros.push_back(std::move(*item));
    return content;
}

// Adds whole lines after what the file holds, creating a missing file. The
// file is replaced whole, so that a failure leaves it as it was.
void AppendLines(const QString& path, const FileContent& content, const QStringList& lines,
                 const QString& source) {
    // With nothing to add the file is not touched, and a missing one is not created.
    if (lines.isEmpty())
        return;
    QString text;
    // A last line without a line end would run into the first new one. Content "A" plus line "B"
    // becomes "A", CR LF, "B", CR LF; content that already ends in a line feed gets no extra
    // break.
    if (!content.bytes.isEmpty() && !content.bytes.endsWith('\n'))
        text += QStringLiteral("\r\n");
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QString why;
    if (!veld::SaveFileWhole(path, content.bytes + text.toUtf8(), veld::WriteKind::Save, &why))
        veld::RaiseError(QStringLiteral("Unable to write the old macro file ") + path +
                             QStringLiteral(": ") + why,
                         source);
}

// The comparison is exact, including letter case. The code must be passed with real line breaks,
// not with the markers used in a sample's script.
bool SameMacro(const TeskMacroStoreItem& item, const QString& name, const QString& code) {
    return item.Name() == name && item.Code() == code;
}

} // namespace

QString Path() {
    // The file name is appended directly, so g_sAppPath must be set already and end in "/".
    return veld::ResolvePath(g_sAppPath + kFileName);
}

bool LoadIfPresent() {
    const QString path = Path();
    // A folder of that name counts as no file. When the file is there, the answer is whatever the
    // store's Load reports.
    if (!QFileInfo(path).isFile())
        return false;
    return TeskMacroStore::Global().Load(path);
}

Sample HealingSample() {
    // The identity stays empty because the store assigns one when the macro is added.
    return {QStringLiteral("Cast C3 Cure Serious Wounds"), QString(),
            script({"'Calculate The Healing:", "nHeal = RollDice( 2,8 )+1:", "",
                    "'Prepare our description:",
                    "sDesc = \"[Begins to chant and reaching up holds onto their holy symbol.  A "
                    "strong glow envolopes their hand and reaching out, they touch the wound.  "
                    "Quickly the wound closes, and all trace of the \" + nHeal + \" damage is "
                    "gone]\":",
                    "", "'Now send it off!:", "Send(sDesc)"})};
}

// The identities decide whether a file already holds a sample. Changing one here would make a
// repeated upgrade append that sample a second time.
const std::vector<Sample>& AppendedSamples() {
    static const std::vector<Sample> samples{
        {QStringLiteral("Loaded Char List"), QStringLiteral("<Query:60864.02,4320,18>"),
         script({"'Get the number of characters currently loaded", "nNum = NumberOfLoadedChars();",
                 "sMsg = \"\";", "", "'Now walk the list of all the chars loaded",
                 "for( i = 1 , i <= nNum , i = i + 1 ,",
                 "          sMsg = sMsg + \", \" + GetChar( i ).Name + \" - \" + GetChar( i ).HP;",
                 "    )", "", "'Now show the message", "PrepareToSend( sMsg );"})},
        {QStringLiteral("RollAttack Test"), QStringLiteral("<Query:60864.02,4096,19>"),
         script({"'Get the number of characters currently loaded", "nNum = NumberOfLoadedChars();",
                 "sMsg = \"\";", "", "'Now walk the list of all the chars loaded",
                 "for( i = 1 , i <= nNum , i = i + 1 ,", "          GetChar( i ).RollAttack();",
                 "          GetChar( i ).RollInit();",
                 "          GetChar( i ).RollStat(\"Str\",\"Testing\");",
                 "          sMsg = sMsg + GetChar( i ).Name + \" was here.  \";", "    )", "",
                 "'Send it off", "PrepareToSend( sMsg );"})},
        {QStringLiteral("Create Dust Devil"), QStringLiteral("<Query:60864.02,4726,20>"),
         script({"'Create the minion.  We use a static variable to keep track of ",
                 "'our raising number.  That way we never duplicate the name.",
                 "Static nNameItteration;", "nNameItteration = nNameItteration + 1;",
                 "sName = \"Dusty\" + nNameItteration;", "",
                 "'Now create the minion with our custom name",
                 "CreateMinion( \"Dust Devil\", sName );", "",
                 "'Now have our new minion attack automatically",
                 "GetChar( sName ).RollAttack();"})},
    };
    return samples;
}

void AddHealingSampleToStore() {
    const QString source = QStringLiteral("Veldmoran.OldMacroFile.AddHealingSampleToStore");
    const Sample sample = HealingSample();
    // The sample's script carries line break markers, while the code it is compared with has real
    // line breaks.
    const QString code =
        vb::ReplaceAll(sample.script, TeskMacroStore::kLineBreak, QStringLiteral("\r\n"));
    TeskMacroStore& store = TeskMacroStore::Global();
    // The same search serves the store and the file, as the sample may be in either one without
    // the other.
    const auto held = [&](const std::vector<TeskMacroStoreItem>& macros) {
        return std::find_if(macros.begin(), macros.end(), [&](const TeskMacroStoreItem& item) {
            return SameMacro(item, sample.name, code);
        });
    };
    // The store read at start may hold it already, from the file of an earlier run.
    auto it = held(store.Macros());
    if (it == store.Macros().end()) {
        store.AddMacro(sample.name, sample.script);
        // Adding may move the store's macros in memory, so the earlier iterator is no longer
        // usable and the new macro is fetched as the last one.
        it = std::prev(store.Macros().end());
    }
    // The store lives only in memory while the version this step writes is
    // committed: the sample is written to the old macro file as well, so a later
    // step that fails, and the restart that resumes after this one, still find
    // it there for the migration.
    const QString path = Path();
    const FileContent content = ReadFile(path, source);
    // The line takes its identity from the store's macro, so that store and file know the sample
    // under the same one.
    if (held(content.macros) == content.macros.end())
        AppendLines(path, content,
                    {TeskMacroStore::FileLine(it->Name(), it->Identity(), sample.script)}, source);
}

void AppendSampleLines() {
    const QString source = QStringLiteral("Veldmoran.OldMacroFile.AppendSampleLines");
    const QString path = Path();
    const FileContent content = ReadFile(path, source);
    QSet<QString> identities;
    for (const TeskMacroStoreItem& item : content.macros)
        identities.insert(item.Identity());
    QStringList lines;
    // If the file holds only the second sample, the first and third are appended, in that order.
    for (const Sample& s : AppendedSamples())
        if (!identities.contains(s.identity))
            lines << TeskMacroStore::FileLine(s.name, s.identity, s.script);
    AppendLines(path, content, lines, source);
}

} // namespace OldMacroFile
