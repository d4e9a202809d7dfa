#include "core/oldmacrofile.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/teskmacrostore.h"
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace OldMacroFile {
namespace {

QString script(std::initializer_list<const char*> lines) {
    QStringList joined;
    for (const char* line : lines)
        joined << QString::fromUtf8(line);
    return joined.join(TeskMacroStore::kLineBreak);
}

} // namespace

QString Path() {
    return veld::ResolvePath(g_sAppPath + kFileName);
}

bool LoadIfPresent() {
    const QString path = Path();
    if (!QFileInfo(path).isFile())
        return false;
    return TeskMacroStore::Global().Load(path);
}

Sample HealingSample() {
    return {QStringLiteral("Cast C3 Cure Serious Wounds"), QString(),
            script({"'Calculate The Healing:", "nHeal = RollDice( 2,8 )+1:", "",
                    "'Prepare our description:",
                    "sDesc = \"[Begins to chant and reaching up holds onto their holy symbol.  A "
                    "strong glow envolopes their hand and reaching out, they touch the wound.  "
                    "Quickly the wound closes, and all trace of the \" + nHeal + \" damage is "
                    "gone]\":",
                    "", "'Now send it off!:", "Send(sDesc)"})};
}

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
    const Sample sample = HealingSample();
    TeskMacroStore::Global().AddMacro(sample.name, sample.script);
}

void AppendSampleLines() {
    const QString path = Path();
    QByteArray existing;
    QSet<QString> identities;
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                veld::RaiseError(QStringLiteral("Unable to read the old macro file ") + path,
                                 QStringLiteral("Veldmoran.OldMacroFile.AppendSampleLines"));
            existing = file.readAll();
        }
    }
    for (const QString& line : TeskMacroStore::DecodeLines(existing))
        if (const auto item = TeskMacroStore::ParseLine(line))
            identities.insert(item->Identity());

    QString text;
    if (!existing.isEmpty() && !existing.endsWith('\n'))
        text += QStringLiteral("\r\n");
    for (const Sample& s : AppendedSamples())
        if (!identities.contains(s.identity))
            text += TeskMacroStore::FileLine(s.name, s.identity, s.script) + QStringLiteral("\r\n");
    if (text.trimmed().isEmpty())
        return;
    if (!veld::WriteTextFile(path, text, true))
        veld::RaiseError(QStringLiteral("Unable to write the old macro file ") + path,
                         QStringLiteral("Veldmoran.OldMacroFile.AppendSampleLines"));
}

} // namespace OldMacroFile
