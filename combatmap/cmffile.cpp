// The combat map file (*.CMF) in the program folder: five lines for the map,
// then a pair of lines for each minion token (the minion's record and the
// token's). Player characters' tokens are not kept in the file.
#include "characters/clscharacter.h"
#include "combatmap/clscm_map.h"
#include "combatmap/cmrecordtext.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "network/messagecodes.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/writefailure.h"

#include <QFile>

using namespace veld::cm;

namespace {

const QString kNotACombatMap = QStringLiteral("File is not a Veldmoran Combat Map file.");
const QString kCRLF = QStringLiteral("\r\n");

// Windows-1252 (the file's own code page: "¬" is the byte 0xAC) when every
// character has a byte there; otherwise UTF-8, which the reader also takes, so
// no name is ever lost to the code page.
QByteArray EncodeFile(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes += static_cast<char>(u);
            continue;
        }
        bool found = false;
        for (int b = 0x80; b <= 0x9F && !found; ++b) {
            if (veld::DecodeWindows1252(QByteArray(1, static_cast<char>(b))).at(0) == c) {
                bytes += static_cast<char>(b);
                found = true;
            }
        }
        if (!found)
            return text.toUtf8();
    }
    return bytes;
}

// A pair line: two texts, each between double quotes, separated by a comma. A
// double quote inside a text has no escape in the file; it is written as a
// single quote so the line reads back as the same two fields.
QString PairLine(const QString& first, const QString& second) {
    const auto quoted = [](QString value) { return u'"' + value.replace(u'"', u'\'') + u'"'; };
    return quoted(first) + u',' + quoted(second) + kCRLF;
}

struct Pair {
    QString guid;
    QString record;
};

// One pair line read back; a line of another form raises the file error.
Pair ReadPairLine(const QString& line, const QString& source) {
    const qsizetype split = line.indexOf(QStringLiteral("\",\""));
    if (!line.startsWith(u'"') || !line.endsWith(u'"') || split < 0 || line.size() < 5)
        veld::RaiseError(kNotACombatMap, source);
    return {line.mid(1, split - 1), line.mid(split + 3, line.size() - split - 4)};
}

// Line 4: the two numbers, blanks before, between and after, or a comma between.
std::pair<std::int32_t, std::int32_t> ReadSizeLine(QString line, const QString& source) {
    line.replace(u',', u' ');
    const QStringList numbers = line.split(u' ', Qt::SkipEmptyParts);
    if (numbers.size() != 2)
        veld::RaiseError(kNotACombatMap, source);
    return {ReadLong(numbers[0], source), ReadLong(numbers[1], source)};
}

} // namespace

bool clsCM_Map::Save(const QString& sFileName) const {
    bool written = false;
    veld::Trap(QStringLiteral("clsCM_Map.Save"), [&] {
        const QString source = QStringLiteral("Veldmoran.clsCM_Map.Save");
        const QString name = veld::BareFileName(sFileName);
        if (name.isEmpty())
            veld::RaiseError(QStringLiteral("No file name was given."), source);
        QString text = kCMFHeader + kCRLF + m_sMapName + kCRLF + m_sMapBitMapName + kCRLF +
                       QString::number(m_nWidth) + u' ' + QString::number(m_nHeight) + kCRLF +
                       SerializeFOW() + kCRLF;
        for (const auto& [key, token] : m_col) {
            // Only minions are kept; a token whose character this copy does not
            // know cannot be one and is left out like a player's.
            const auto character = GlobalFunctions::GetCharacter(token->GUID());
            if (!character || !character->IsMinion())
                continue;
            text += PairLine(character->sGUID, character->Serialize(false));
            text += PairLine(token->GUID(), token->Serialize());
        }
        // Written whole or not at all; a failure is told in a box.
        written = veld::SaveFileWhole(veld::ResolvePath(g_sAppPath + name), EncodeFile(text),
                                      veld::WriteKind::Save);
    });
    return written;
}

bool clsCM_Map::Load(const QString& sFileName) {
    bool taken = false;
    veld::Trap(QStringLiteral("clsCM_Map.Load"), [&] {
        const QString source = QStringLiteral("Veldmoran.clsCM_Map.Load");
        m_col.Clear();
        QFile file(veld::ResolvePath(g_sAppPath + veld::BareFileName(sFileName)));
        if (veld::BareFileName(sFileName).isEmpty() || !file.open(QIODevice::ReadOnly))
            throw veld::VeldError(veld::kErrFileNotFound,
                                  QStringLiteral("File not found: ") + sFileName, source);
        // Lines end in CR LF; a bare LF is taken too. The whole file is read
        // and checked before anything is taken or sent, so a broken or cut
        // file leaves the map as it is.
        QStringList lines = veld::DecodeText(file.readAll()).split(u'\n');
        for (QString& line : lines)
            if (line.endsWith(u'\r'))
                line.chop(1);
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        if (lines.value(0) != kCMFHeader || lines.size() < 5)
            veld::RaiseError(kNotACombatMap, source);
        if ((lines.size() - 5) % 2 != 0)
            veld::RaiseError(kNotACombatMap, source);

        const auto [width, height] = ReadSizeLine(lines[3], source);
        clsCM_Map read;
        read.SetMapName(lines[1]);
        read.SetMapBitMapName(veld::BareFileName(lines[2]));
        // The size line is bounded before any grid is made from it.
        if (width < 0 || width > kMaxFogBound || height < 0 || height > kMaxFogBound ||
            (lines[4].isEmpty() && width > 0 && height > 0))
            veld::RaiseError(kNotACombatMap, source);
        read.SetMapSize(width * kFOWBlockSize, height * kFOWBlockSize);
        read.DeSerializeFOW(lines[4]);

        std::vector<std::pair<Pair, clsCM_Item>> minions;
        for (qsizetype i = 5; i + 1 < lines.size(); i += 2) {
            const Pair minion = ReadPairLine(lines[i], source);
            const Pair token = ReadPairLine(lines[i + 1], source);
            clsCM_Item item;
            item.ReadRecord(token.record);
            if (minion.guid.isEmpty() || token.guid != minion.guid || item.GUID() != minion.guid)
                veld::RaiseError(kNotACombatMap, source);
            minions.emplace_back(minion, item);
        }

        m_sMapName = read.m_sMapName;
        m_sMapBitMapName = read.m_sMapBitMapName;
        m_nWidth = read.m_nWidth;
        m_nHeight = read.m_nHeight;
        m_bFOW = read.m_bFOW;
        for (const auto& [minion, item] : minions) {
            // Every copy, this one included, knows the minion before its token.
            veld::SendGameMessage(veld::codes::kMinionAllStats, {minion.guid, minion.record});
            if (clsCM_Item* existing = Find(minion.guid)) {
                // Listed twice: the first place and status stay, the later size is taken.
                const std::int32_t x = existing->X(), y = existing->Y(),
                                   status = existing->Status();
                Update(minion.guid, x, y, item.Width(), item.Height());
                existing->SetStatus(status);
            } else {
                Update(item.GUID(), item.X(), item.Y(), item.Width(), item.Height());
                if (clsCM_Item* added = Find(item.GUID()))
                    added->SetStatus(item.Status());
            }
        }
        taken = true;
    });
    return taken;
}
