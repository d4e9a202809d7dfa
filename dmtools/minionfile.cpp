/*
 * Writes the registered minions to a text file and reads such a file back as new minions. Saving
 * joins record, marker and notes into one quoted field; loading splits the text with
 * MinionFileFields, cuts each field at the marker and checks the record with ReadsWhole. Loading
 * has two phases: the first only fills a local list and may stop at any record, the second gives
 * out GUIDs and sends. Both directions depend on the same marker and the same doubling of quotes,
 * so a change to one needs the other.
 */
#include "dmtools/minionfile.h"

#include "characters/clscharacter.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/minionguid.h"
#include "network/messagecodes.h"
#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

#include <memory>
#include <vector>

namespace veld::dm {
namespace {

const QString kQuote = QStringLiteral("\"");
const QString kDoubledQuote = QStringLiteral("\"\"");

bool IsLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Reads the record into the minion; true when every field read and nothing
// was left over. The record's reader traps its own failures, so a failure
// shows as an error it handled.
bool ReadsWhole(clsCharacter& minion, const QString& record) {
    // The count is compared with its earlier value because it also includes errors handled before
    // this call.
    const int before = TeskErrorHandler::HandledCount();
    const QString rest = minion.DeSerialize(record);
    return TeskErrorHandler::HandledCount() == before && rest.isEmpty();
}

// Holds a record that has been read, with its notes, until the whole file has proved readable.
struct LoadedMinion {
    std::shared_ptr<clsCharacter> minion;
    QString notes;
};

void ReportBroken(const QString& path, const QString& why) {
    const QString text = QStringLiteral("The minion file ") + path +
                         QStringLiteral(" cannot be loaded: ") + why +
                         QStringLiteral("  No minion was loaded from it.");
    GlobalFunctions::WriteErrorOut(QStringLiteral("frmMinions_3_27_0.cmdLoad_Click.") + text);
    Dialogs().MsgBox(text, vbOKOnly | vbExclamation, QStringLiteral("File Error"));
}

} // namespace

QString MinionFileText() {
    QString text;
    for (const auto& entry : g_colMinions) {
        const clsCharacter& minion = *entry.second;
        if (minion.sGUID == kDMMinionGUID)
            continue;
        // The notes are added by hand because the record does not carry them.
        const QString body = minion.Serialize(true) + kNotesStart + minion.sNotes;
        // The text Bob "Red" is stored as "Bob ""Red""". The replacement works on a temporary
        // copy, as replace changes the string it is called on.
        text +=
            kQuote + QString(body).replace(kQuote, kDoubledQuote) + kQuote + QStringLiteral("\r\n");
    }
    return text;
}

bool SaveMinionFile(const QString& path) {
    return SaveFileWhole(path, MinionFileText().toUtf8(), WriteKind::Save);
}

// The text "a""b", c d ,, gives two fields, a"b and c d: the doubled quote becomes one, the
// unquoted field is trimmed, and the spare commas add nothing.
std::optional<QStringList> MinionFileFields(const QString& text) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        // Separators are skipped one at a time before a field starts, so runs of commas, blanks
        // and line ends make no fields.
        if (c == u',' || IsLineEnd(c) || IsBlank(c)) {
            ++i;
            continue;
        }
        QString field;
        if (c == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    // Two quotes stand for one in the text and the field goes on; a single one
                    // closes it. The bounds test comes first because the closing quote may be the
                    // last character.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // Commas and line breaks inside quotes are plain text, so notes may run over
                // several lines.
                field += text[i++];
            }
            if (!closed)
                return std::nullopt;
            // Blanks may follow the closing quote, but then a comma, a line end or the end of the
            // text must come.
            while (i < n && IsBlank(text[i]))
                ++i;
            if (i < n && text[i] != u',' && !IsLineEnd(text[i]))
                return std::nullopt;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !IsLineEnd(text[i]))
                ++i;
            field = text.mid(start, i - start).trimmed();
        }
        // An empty pair of quotes also ends up here as an empty field and is dropped.
        if (!field.isEmpty())
            fields << field;
    }
    return fields;
}

int LoadMinionFile(const QString& path) {
    bool ok = false;
    const QString text = ReadTextFile(path, &ok);
    // The flag tells a failed read from an empty file, which passes and loads 0 minions.
    if (!ok) {
        ReportBroken(path, QStringLiteral("it cannot be read."));
        return -1;
    }
    const std::optional<QStringList> fields = MinionFileFields(text);
    if (!fields) {
        ReportBroken(path, QStringLiteral("a quoted minion is not closed where it should be."));
        return -1;
    }
    // Every record is read before any minion is made: a broken file makes none.
    std::vector<LoadedMinion> loaded;
    for (const QString& field : *fields) {
        // A field without the marker is all record and gets empty notes.
        const qsizetype at = field.indexOf(kNotesStart);
        const QString record = at < 0 ? field : field.left(at);
        QString notes;
        if (at >= 0) {
            notes = field.mid(at + kNotesStart.size());
            // Notes end at a second marker if there is one; what follows it is dropped.
            const qsizetype next = notes.indexOf(kNotesStart);
            if (next >= 0)
                notes.truncate(next);
        }
        auto minion = std::make_shared<clsCharacter>();
        if (!ReadsWhole(*minion, record)) {
            // The number shown counts from 1: with two records already read, the message names
            // minion 3.
            ReportBroken(path, QStringLiteral("minion %1 of the file does not read as a minion.")
                                   .arg(loaded.size() + 1));
            return -1;
        }
        loaded.push_back({std::move(minion), notes});
    }
    for (const LoadedMinion& one : loaded) {
        clsCharacter& minion = *one.minion;
        // The GUID is made just before sending, not while reading, so the check can see minions of
        // this file that are already registered.
        MakeUnregisteredGUID(minion);
        // The loading player replaces whatever owner the record named, and this must happen before
        // Serialize below.
        minion.nOwnerNumber = g_nMyPlayerNumber;
        SendGameMessage(codes::kMinionAllStats, {minion.sGUID, minion.Serialize(true)});
        // The record carries no notes: they stay with this copy's minion.
        if (const auto registered = GlobalFunctions::GetMinion(minion.sGUID))
            registered->sNotes = one.notes;
    }
    return static_cast<int>(loaded.size());
}

} // namespace veld::dm
