// A test peer: one copy of Veldmoran's session code (connection status window,
// network control, dispatcher, registries) running offscreen in its own
// process, driven by tab-separated commands on standard input. It answers on
// standard output, one line per event, so tests can start two or three copies
// on 127.0.0.1 and compare what each holds.
//
// Commands:
//   login <name> <character>...   a new player database holding these characters
//   folder <path>                 the program folder from now on (copies may share one)
//   appdata <path>                copies the shipped files (rule tables, CMItems.ini, pictures)
//                                 from that folder into the program folder; answers "copied"
//   charsheet                     sets the character sheet up for the own player, as a
//                                 connection start does (the classes load); answers "sheet"
//   class <character> <id>        gives the own character that class and saves it; answers
//                                 "classed <guid>"
//   wield <character> <dice> <sides> <plus>
//                                 a new weapon item of that damage, stored for the own
//                                 character and made its first weapon, the character then
//                                 sent as the character sheet sends it; answers "wielded <id>"
//   create <name> <password>      the login window's Create New, as the user presses it
//   logon <name> <password>       the login window's Ok; answers "loggedin" or "refused <text>"
//   wantdm 0|1                    the DM choice to make in the connect dialog
//   protocol <n>                  this copy speaks network protocol version n from now on
//   host                          the connect dialog as host on a free port; answers "port <n>"
//   connect <port>                the connect dialog as client of 127.0.0.1
//   send <code> <value>...        MsgHandling.MakeProcessSendMsg
//   autodamage 0|1                the option that deducts an attack's damage here
//   speak <text>                  a chat line "{\rtf1 <text>}" to no room, spoken by the own
//                                 first character
//   local <code> <value>...       handled on this copy only, as its own message
//   inject <sender> <code> <value>...
//                                 handled on this copy only, as a message the host relayed
//                                 from that player
//   busy <ms>                     reads nothing for that long (the copy is busy); "awake" after
//   kick <number>                 the host's left click on that player's line, answered Yes
//   dump                          the registries, ending with "end"
//   room <name>                   opens a chat room of that name; answers "opened <name>"
//   say <room> <speaker> <text>   types the speaker into the room's list and the text into
//                                 its input box, then presses Send
//   lines <room>                  "line <room> <text>" for each line the rooms of that name
//                                 show, then "lines-end"
//   claimdm 0|1                   clicks the "I am the DM" box to that value; answers
//                                 "claimed <0|1>"
//   asked                         "asked <kind> <title> <prompt>" per dialog shown, then
//                                 "asked-end"
//   errors                        "errorline <text>" per line of Error.OUT, then "errors-end"
//   dbchars                       the characters stored in the player's database, ending with "end"
//   bm ...                        the battle map (tests/battlemap/peer/bmpeer.h)
//   combat ...                    rooms' and combat maps' combat (tests/chat/peer/combatpeer.h)
//   talk ...                      what rooms and message windows let their reader see
//                                 (tests/chat/peer/talkpeer.h)
//   cm ...                        the combat map's mouse and fog (tests/combatmap/peer/cmpeer.h)
//   dmt ...                       the DM's tools (tests/dmtools/peer/dmpeer.h)
//   night ...                     the program's own set-up, menus and windows
//                                 (tests/scenario/peer/nightpeer.h)
//   maps ...                      the maps and minions a table shares
//                                 (tests/scenario/peer/mapspeer.h)
//   rejoin ...                    what players meet across rejoins
//                                 (tests/scenario/peer/rejoinpeer.h)
//   presence <you> <they>         rooms answer joins, invitations and leaves and route private
//                                 messages; typing is announced, with these delays (ms)
//   answer yes|no                 the answer to the next question asked (an invitation)
//   hold 0|1                      from now on a message box stays open, as one the user has
//                                 not answered yet, until "release"; it says "box <title>"
//                                 when it opens
//   release                       the newest open box takes its answer and closes; "released"
//   mute <code>                   messages of that code are handled but not reported ("msg")
//   invite <room> <number>        picks the player in the room's invitation list, presses
//                                 "&Invite"; answers "invited"
//   type <room> <text>            the text into the room's input box, as typed; answers "typed"
//   people <room>                 "person <room> <line>" per participant line, "invitee <room>
//                                 <number>" per invitation entry, then "people-end"
//   look <room> <text>            how the text stands in the room's participant list (room "":
//                                 the connection window's list): "look <room> <found> <bold>
//                                 <r,g,b>"
//   close <room>                  closes the rooms of that name; answers "closed"
//   guid <character name>         "guid <name> <GUID>" of a known character or minion
//   imsend <from> <to> <text>     a new message window, the two characters picked by name,
//                                 the text typed, Send; answers "imsent"
//   ims                           "imw <from> <to> <shown text>" per open message window,
//                                 then "ims-end"
//   closeims                      closes every message window; answers "imsclosed"
//   quit
// Events: "state <n>", "added <n> <me>", "removed <n>",
//         "msg <sender> <code> <values...>", "error <text>".

#include "battlemap/ui/battlemaphooks.h"
#include "characters/clscharacter.h"
#include "characters/playerlogin.h"
#include "charsheet/ui/frmcharacter.h"
#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "chat/ui/roomhandshake.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/globals.h"
#include "core/openwindows.h"
#include "core/playerdbschema.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/netframe.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmtcpip.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"
#include "tests/battlemap/peer/bmpeer.h"
#include "tests/chat/peer/combatpeer.h"
#include "tests/chat/peer/talkpeer.h"
#include "tests/combatmap/peer/cmpeer.h"
#include "tests/dmtools/peer/dmpeer.h"
#include "tests/scenario/peer/mapspeer.h"
#include "tests/scenario/peer/nightpeer.h"
#include "tests/scenario/peer/rejoinpeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSocketNotifier>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// One line per event: line breaks inside a value travel as "\n".
void Say(const QStringList& fields) {
    QString text = fields.join(u'\t');
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// Scripted answers, except that while holding, a box stays open (its own event
// loop runs, as a modal box's does) until the test releases it.
class HoldingDialogs : public veld::ScriptedDialogs {
public:
    bool hold = false;
    int MsgBox(const QString& prompt, int buttons, const QString& title) override {
        if (hold) {
            QEventLoop open;
            m_open.push_back(&open);
            Say({QStringLiteral("box"), title});
            open.exec();
        }
        return ScriptedDialogs::MsgBox(prompt, buttons, title);
    }
    void Release() {
        if (!m_open.empty()) {
            m_open.back()->quit();
            m_open.pop_back();
        }
        Say({QStringLiteral("released")});
    }

private:
    std::vector<QEventLoop*> m_open;
};

// Codes whose messages are not reported (a flood would fill the test's pipe).
QSet<QString>& Muted() {
    static QSet<QString> muted;
    return muted;
}

HoldingDialogs& Held() {
    return static_cast<HoldingDialogs&>(veld::Dialogs());
}

class Peer {
public:
    explicit Peer(const QString& folder) {
        BuildFolderPaths(folder);
        TeskUtility::SetUserSettingsFile(folder + QStringLiteral("/user-settings.ini"));
        g_bSound = false;
        veld::SetDialogService(std::make_unique<HoldingDialogs>());
    }

    void Run(const QStringList& command) {
        const QString& verb = command.value(0);
        if (verb == QStringLiteral("login"))
            Login(command.value(1), command.mid(2));
        else if (verb == QStringLiteral("folder"))
            BuildFolderPaths(command.value(1));
        else if (verb == QStringLiteral("appdata"))
            CopyShippedFiles(command.value(1));
        else if (verb == QStringLiteral("charsheet"))
            SetUpCharacterSheet();
        else if (verb == QStringLiteral("class"))
            GiveClass(command.value(1), command.value(2).toInt());
        else if (verb == QStringLiteral("wield"))
            Wield(command.value(1), command.value(2).toInt(), command.value(3).toInt(),
                  command.value(4).toInt());
        else if (verb == QStringLiteral("create") || verb == QStringLiteral("logon"))
            RealLogin(verb == QStringLiteral("create"), command.value(1), command.value(2));
        else if (verb == QStringLiteral("protocol"))
            veld::net::SetProtocolVersionForTests(
                static_cast<std::uint8_t>(command.value(1).toUInt()));
        else if (verb == QStringLiteral("wantdm"))
            m_wantDM = command.value(1) == QStringLiteral("1");
        else if (verb == QStringLiteral("host"))
            Start(true, 0);
        else if (verb == QStringLiteral("connect"))
            Start(false, static_cast<quint16>(command.value(1).toUInt()));
        else if (verb == QStringLiteral("send"))
            Send(command.value(1), command.mid(2));
        else if (verb == QStringLiteral("local"))
            MsgHandling::ProcessSingleMessage(
                NetMessage(command.value(1), command.mid(2), g_nMyPlayerNumber), true);
        else if (verb == QStringLiteral("inject"))
            MsgHandling::ProcessSingleMessage(
                NetMessage(command.value(2), command.mid(3), command.value(1).toInt()), false);
        else if (verb == QStringLiteral("busy")) {
            QThread::msleep(command.value(1).toULong());
            Say({QStringLiteral("awake")});
        } else if (verb == QStringLiteral("kick"))
            Kick(command.value(1).toInt());
        else if (verb == QStringLiteral("autodamage"))
            g_bAutoAttackAutoDamage = command.value(1) == QStringLiteral("1");
        else if (verb == QStringLiteral("speak"))
            Speak(command.value(1));
        else if (verb == QStringLiteral("dump"))
            Dump();
        else if (verb == QStringLiteral("room")) {
            rooms << veld::OpenChatRoom(command.value(1));
            Say({QStringLiteral("opened"), command.value(1)});
        } else if (verb == QStringLiteral("say"))
            SayInRoom(command.value(1), command.value(2), command.value(3));
        else if (verb == QStringLiteral("lines"))
            Lines(command.value(1));
        else if (verb == QStringLiteral("claimdm"))
            SetDMBox(command.value(1) == QStringLiteral("1"));
        else if (verb == QStringLiteral("asked"))
            Asked();
        else if (verb == QStringLiteral("errors"))
            Errors();
        else if (verb == QStringLiteral("dbchars"))
            DbChars();
        else if (verb == QStringLiteral("bm"))
            for (const QStringList& line : veldtest::BattleMapCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("combat"))
            for (const QStringList& line : veldtest::CombatCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("talk"))
            for (const QStringList& line : veldtest::TalkCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("cm"))
            for (const QStringList& line : veldtest::CombatMapCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("dmt"))
            for (const QStringList& line : veldtest::DMToolsCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("night"))
            for (const QStringList& line : veldtest::NightCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("maps"))
            for (const QStringList& line : veldtest::MapsCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("rejoin"))
            for (const QStringList& line : veldtest::RejoinCommand(command.mid(1)))
                Say(line);
        else if (verb == QStringLiteral("presence"))
            Presence(command.value(1).toInt(), command.value(2).toInt());
        else if (verb == QStringLiteral("answer"))
            static_cast<veld::ScriptedDialogs&>(veld::Dialogs())
                .QueueMsgBox(command.value(1) == QStringLiteral("yes") ? veld::vbYes : veld::vbNo);
        else if (verb == QStringLiteral("hold"))
            Held().hold = command.value(1) == QStringLiteral("1");
        else if (verb == QStringLiteral("mute"))
            Muted().insert(command.value(1));
        else if (verb == QStringLiteral("release"))
            Held().Release();
        else if (verb == QStringLiteral("invite"))
            Invite(command.value(1), command.value(2));
        else if (verb == QStringLiteral("type"))
            Type(command.value(1), command.value(2));
        else if (verb == QStringLiteral("people"))
            People(command.value(1));
        else if (verb == QStringLiteral("look"))
            Look(command.value(1), command.value(2));
        else if (verb == QStringLiteral("close"))
            CloseRooms(command.value(1));
        else if (verb == QStringLiteral("guid"))
            Guid(command.value(1));
        else if (verb == QStringLiteral("imsend"))
            SendIM(command.value(1), command.value(2), command.value(3));
        else if (verb == QStringLiteral("ims"))
            ListIMs();
        else if (verb == QStringLiteral("closeims"))
            CloseIMs();
        else if (verb == QStringLiteral("quit"))
            QCoreApplication::exit(0); // no window is asked: a combat map only hides when closed
        else
            Say({QStringLiteral("error"), QStringLiteral("unknown command ") + verb});
    }

private:
    // A fixture player database built in code, opened as the login leaves it,
    // with the player's characters stored in it.
    void Login(const QString& name, const QStringList& characters) {
        g_sPlayerName = name;
        QDir().mkpath(g_sPlayersPath);
        const QString path = g_sPlayersPath + name + QStringLiteral(".PL2");
        PlayerDatabase::CreateNewDatabase(path);
        g_oDB = TeskUtility::OpenDatabase(path);
        for (const QString& c : characters) {
            clsCharacter character;
            character.sName = c;
            character.bLoadedLastTime = true;
            character.Save(g_oDB);
        }
        Say({QStringLiteral("ok")});
    }

    // The shipped files as the program folder holds them, without the players' own.
    void CopyShippedFiles(const QString& source) {
        const QDir from(source);
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = from.relativeFilePath(file);
            if (relative.startsWith(QStringLiteral("Players/")))
                continue;
            const QString target = g_sAppPath + relative;
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
        Say({QStringLiteral("copied")});
    }

    void SetUpCharacterSheet() {
        veld::InstallCharacterSheetCreator();
        if (auto* sheet =
                veld::LoadedOrCreatedWindow<veld::CharacterSheetDisplay>(veld::kFrmCharacter))
            sheet->DisplayMe(GlobalFunctions::GetPlayer(g_nMyPlayerNumber));
        Say({QStringLiteral("sheet")});
    }

    void Wield(const QString& name, int dice, int sides, int plus) {
        for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
            if (entry.second->sName == name) {
                clsCharacter& c = *entry.second;
                auto sword = std::make_shared<clsItem>();
                sword->IsWeapon(true);
                sword->m_sIdentifiedName = QStringLiteral("Sword");
                sword->m_sWeapon_Text = QStringLiteral("swings a sword at");
                sword->m_nWeapon_NumDice = dice;
                sword->m_nWeapon_DiceSides = sides;
                sword->m_nWeapon_Damage = plus;
                sword->m_nCharID = c.nCharID;
                sword->Save(g_oDB);
                c.m_oItems.Add(sword);
                c.nWeaponID1 = sword->m_nItemID;
                c.Save(g_oDB);
                MsgHandling::MakeProcessSendMsg(veld::codes::kPlayerAllStats, g_nMyPlayerNumber,
                                                c.sGUID, c.Serialize(false),
                                                QStringLiteral("False"));
                Say({QStringLiteral("wielded"), QString::number(sword->m_nItemID)});
                return;
            }
        Say({QStringLiteral("error"), QStringLiteral("no character ") + name});
    }

    void GiveClass(const QString& name, int classID) {
        for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
            if (entry.second->sName == name) {
                entry.second->nClassID1 = classID;
                entry.second->Save(g_oDB);
                Say({QStringLiteral("classed"), entry.second->sGUID});
                return;
            }
        Say({QStringLiteral("error"), QStringLiteral("no character ") + name});
    }

    void SetDMBox(bool checked) {
        veld::ConnectStatusWindow().chkIAmTheDM->setChecked(checked);
        Say({QStringLiteral("claimed"), checked ? QStringLiteral("1") : QStringLiteral("0")});
    }

    // The login's own steps, with its message boxes answered and reported.
    void RealLogin(bool create, const QString& name, const QString& password) {
        auto& dialogs = static_cast<veld::ScriptedDialogs&>(veld::Dialogs());
        const size_t asked = dialogs.asked().size();
        const veld::LoginRequest request{name, password, false};
        const veld::LoginStep step = create ? veld::CreateNewPlayer(request) : veld::LogIn(request);
        if (step == veld::LoginStep::LoggedIn)
            Say({QStringLiteral("loggedin")});
        else
            Say({QStringLiteral("refused"),
                 dialogs.asked().size() > asked ? dialogs.asked().back().prompt : QString()});
    }

    // The connect dialog, filled in and confirmed as a user would.
    void Start(bool host, quint16 port) {
        veld::g_nSessionPort = port;
        veld::ShowConnectDialog();
        auto* dialog = qobject_cast<frmTCPIP_3_23_0*>(
            veld::WindowRegistry::Instance().Find(QStringLiteral("frmTCPIP_3_23_0")));
        dialog->HostClient[host ? 0 : 1]->setChecked(true);
        dialog->txtHost->setText(QStringLiteral("127.0.0.1"));
        dialog->chkDM->setChecked(m_wantDM);
        TeskNetwork* net = veld::ConnectStatusWindow().fNet;
        if (!m_watching) {
            m_watching = true;
            QObject::connect(net, &TeskNetwork::NetworkStateChange, [](int, int state) {
                Say({QStringLiteral("state"), QString::number(state)});
            });
            QObject::connect(net, &TeskNetwork::PlayerAdded, [](const NetPlayer& p, bool me) {
                Say({QStringLiteral("added"), QString::number(p.Number), me ? "1" : "0"});
            });
            QObject::connect(net, &TeskNetwork::PlayerRemoved, [](const NetPlayer& p) {
                Say({QStringLiteral("removed"), QString::number(p.Number)});
            });
            QObject::connect(net, &TeskNetwork::MessageReceived, [](const NetMessage& m, int) {
                if (Muted().contains(m.Code()))
                    return;
                Say(QStringList{QStringLiteral("msg"), QString::number(m.SenderNumber()),
                                m.Code()} +
                    m.Values());
            });
            QObject::connect(net, &TeskNetwork::Error,
                             [](int, const QString& text, const QString&) {
                                 Say({QStringLiteral("error"), text});
                             });
        }
        dialog->Connect->click();
        if (host)
            Say({QStringLiteral("port"), QString::number(net->ListeningPort())});
    }

    void Send(const QString& code, const QStringList& values) {
        using MsgHandling::MsgValue;
        const auto v = [&](int i) {
            return i < values.size() ? MsgValue(values[i]) : MsgValue(MsgHandling::kNoValue);
        };
        MsgHandling::MakeProcessSendMsg(code, v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8),
                                        v(9));
        Say({QStringLiteral("sent")});
    }

    void Speak(const QString& text) {
        const auto me = GlobalFunctions::GetPlayer(g_nMyPlayerNumber);
        QString speaker;
        for (const auto& entry : me->m_colCharacters)
            if (speaker.isEmpty())
                speaker = entry.second->sGUID;
        MsgHandling::MakeProcessSendMsg(veld::codes::kSendChatMsg, speaker, QString(),
                                        QStringLiteral("{\\rtf1 ") + text + u'}');
        Say({QStringLiteral("sent")});
    }

    // A real left click on the player's line of the player list.
    void Kick(int number) {
        TeskRichTextBox* list = veld::ConnectStatusWindow().rtbPlayers;
        const QString prefix = TeskUtility::Pad(number, QStringLiteral(" "), 2, true) + u'.';
        for (QTextBlock block = list->document()->begin(); block.isValid(); block = block.next()) {
            if (!block.text().startsWith(prefix))
                continue;
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::Right);
            const QPoint point = list->cursorRect(cursor).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
            Say({QStringLiteral("kicked"), QString::number(number)});
            return;
        }
        Say({QStringLiteral("error"), QStringLiteral("no line for player %1").arg(number)});
    }

    void Dump() {
        Say({QStringLiteral("me"), QString::number(g_nMyPlayerNumber)});
        Say({QStringLiteral("dm"), QString::number(g_nDMPlayerNumber)});
        for (const auto& entry : g_colPlayers) {
            const clsPlayer& p = *entry.second;
            Say({QStringLiteral("player"), QString::number(p.nNumber), p.sName});
            for (const auto& c : p.m_colCharacters)
                Say({QStringLiteral("char"), QString::number(p.nNumber), c.second->sGUID,
                     c.second->sName, QString::number(c.second->nOwnerNumber),
                     QString::number(c.second->nHP), QString::number(c.second->nExperience1),
                     QString::number(c.second->m_oItems.Col().Count())});
        }
        for (const auto& entry : g_colMinions)
            Say({QStringLiteral("minion"), entry.second->sGUID, entry.second->sName,
                 QString::number(entry.second->nOwnerNumber)});
        // What a minion's record carries beyond its name and owner.
        for (const auto& entry : g_colMinions)
            Say({QStringLiteral("minionstats"), entry.second->sGUID,
                 QString::number(entry.second->nHP),
                 QString::number(entry.second->m_oItems.Col().Count()),
                 QString::number(entry.second->m_nFontColor)});
        Say({QStringLiteral("dmbox"),
             veld::ConnectStatusWindow().chkIAmTheDM->isChecked() ? QStringLiteral("1")
                                                                  : QStringLiteral("0"),
             veld::ConnectStatusWindow().chkIAmTheDM->isEnabled() ? QStringLiteral("1")
                                                                  : QStringLiteral("0")});
        // Open combat maps: "cmap <guid> <shown> <name>", then one
        // "cmtoken <map guid> <token guid> <x> <y> <status>" per token.
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMap)) {
            auto* map = dynamic_cast<frmCombatMap*>(window);
            if (!map)
                continue;
            Say({QStringLiteral("cmap"), map->GUID(), map->isVisible() ? "1" : "0",
                 map->m_oMap()->MapName()});
            for (const auto& [key, token] : map->m_oMap()->Col())
                Say({QStringLiteral("cmtoken"), map->GUID(), token->GUID(),
                     QString::number(token->X()), QString::number(token->Y()),
                     QString::number(token->Status())});
        }
        Say({QStringLiteral("list"),
             veld::ConnectStatusWindow().rtbPlayers->toPlainText().replace(u'\n', u'|')});
        // Every open window by name, with what it shows of the session.
        QStringList windows;
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            if (auto* widget = qobject_cast<QWidget*>(window))
                windows << widget->objectName() + u':' + widget->windowTitle() +
                               (widget->isVisible() ? QStringLiteral(":shown") : QString());
        Say({QStringLiteral("windows"), windows.join(u'|')});
        Say({QStringLiteral("end")});
    }

    QList<frmChatRoom_3_0_0*> Rooms(const QString& name) const {
        QList<frmChatRoom_3_0_0*> out;
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom))
            if (auto* room = qobject_cast<frmChatRoom_3_0_0*>(window);
                room && room->ChatRoomName() == name)
                out << room;
        return out;
    }

    // As a user: the speaker typed into the list, the text into the input box, Send.
    void SayInRoom(const QString& roomName, const QString& speaker, const QString& text) {
        const auto found = Rooms(roomName);
        if (found.isEmpty()) {
            Say({QStringLiteral("error"), QStringLiteral("no room ") + roomName});
            return;
        }
        frmChatRoom_3_0_0* room = found.first();
        room->cboCharacterList->SetText(speaker);
        room->rtbSendString->SetText(text);
        room->cmdSend->click();
        Say({QStringLiteral("said")});
    }

    void Lines(const QString& roomName) {
        for (frmChatRoom_3_0_0* room : Rooms(roomName))
            for (QTextBlock b = room->rtbChat->document()->begin(); b.isValid(); b = b.next())
                if (!b.text().isEmpty())
                    Say({QStringLiteral("line"), roomName, b.text()});
        Say({QStringLiteral("lines-end")});
    }

    void Asked() {
        auto* dialogs = dynamic_cast<veld::ScriptedDialogs*>(&veld::Dialogs());
        for (const auto& asked : dialogs ? dialogs->asked() : decltype(dialogs->asked()){})
            Say({QStringLiteral("asked"), asked.kind, asked.title, asked.prompt});
        Say({QStringLiteral("asked-end")});
    }

    void Errors() {
        const QString log = veld::ReadTextFile(g_sAppPath + QStringLiteral("Error.OUT"));
        for (const QString& line : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            Say({QStringLiteral("errorline"), line});
        Say({QStringLiteral("errors-end")});
    }

    QList<frmChatRoom_3_0_0*> rooms;

    void Presence(int youTypeDelay, int theyListenDelay) {
        veld::InstallChatRoomHooks();
        g_bBroadcastTyping = true;
        g_nYouTypeDelay = youTypeDelay;
        g_nTheyListenDelay = theyListenDelay;
        Say({QStringLiteral("presence")});
    }

    frmChatRoom_3_0_0* FirstRoom(const QString& name) {
        const auto found = Rooms(name);
        if (found.isEmpty())
            Say({QStringLiteral("error"), QStringLiteral("no room ") + name});
        return found.isEmpty() ? nullptr : found.first();
    }

    void Invite(const QString& roomName, const QString& number) {
        if (frmChatRoom_3_0_0* room = FirstRoom(roomName)) {
            room->lstInviteList->SetSelectedByKey(number, true);
            room->cmdInvite->click();
            Say({QStringLiteral("invited")});
        }
    }

    void Type(const QString& roomName, const QString& text) {
        if (frmChatRoom_3_0_0* room = FirstRoom(roomName)) {
            room->rtbSendString->SetText(text);
            Say({QStringLiteral("typed")});
        }
    }

    void People(const QString& roomName) {
        for (frmChatRoom_3_0_0* room : Rooms(roomName)) {
            for (QTextBlock b = room->rtbPlayers->document()->begin(); b.isValid(); b = b.next())
                if (!b.text().isEmpty())
                    Say({QStringLiteral("person"), roomName, b.text()});
            for (int i = 0; i < room->lstInviteList->ListCount(); ++i)
                Say({QStringLiteral("invitee"), roomName, room->lstInviteList->ItemKey(i)});
        }
        Say({QStringLiteral("people-end")});
    }

    void Look(const QString& roomName, const QString& text) {
        frmChatRoom_3_0_0* room = roomName.isEmpty() ? nullptr : FirstRoom(roomName);
        const TeskRichTextBox* box =
            room ? room->rtbPlayers
                 : (roomName.isEmpty() ? veld::ConnectStatusWindow().rtbPlayers : nullptr);
        const QTextCursor hit = box ? box->document()->find(text) : QTextCursor();
        if (hit.isNull()) {
            Say({QStringLiteral("look"), roomName, QStringLiteral("0")});
            return;
        }
        QTextCursor inside(box->document());
        inside.setPosition(hit.selectionStart() + 1);
        const QTextCharFormat f = inside.charFormat();
        const QColor color = f.foreground().color();
        Say({QStringLiteral("look"), roomName, QStringLiteral("1"),
             f.fontWeight() >= QFont::Bold ? QStringLiteral("1") : QStringLiteral("0"),
             QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue())});
    }

    void CloseRooms(const QString& roomName) {
        for (frmChatRoom_3_0_0* room : Rooms(roomName)) {
            rooms.removeAll(room);
            room->close();
        }
        Say({QStringLiteral("closed")});
    }

    static std::shared_ptr<clsCharacter> CharacterNamed(const QString& name) {
        for (const auto& player : g_colPlayers)
            for (const auto& c : player.second->m_colCharacters)
                if (c.second->sName == name)
                    return c.second;
        for (const auto& minion : g_colMinions)
            if (minion.second->sName == name)
                return minion.second;
        return nullptr;
    }

    void Guid(const QString& name) {
        const auto found = CharacterNamed(name);
        Say({QStringLiteral("guid"), name, found ? found->sGUID : QString()});
    }

    void SendIM(const QString& from, const QString& to, const QString& text) {
        const auto me = CharacterNamed(from);
        const auto them = CharacterNamed(to);
        if (!me || !them) {
            Say({QStringLiteral("error"), QStringLiteral("no character ") + from + u' ' + to});
            return;
        }
        frmMessage_3_2_0* window = veld::OpenMessageWindow();
        window->cboMyChars().SelItemByKey(me->sGUID);
        window->cboTheirCharacters().SelItemByKey(them->sGUID);
        window->txtSendString->setPlainText(text);
        window->cmdSend->click();
        Say({QStringLiteral("imsent")});
    }

    static QList<frmMessage_3_2_0*> MessageWindows() {
        QList<frmMessage_3_2_0*> out;
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmMessage))
            if (auto* im = qobject_cast<frmMessage_3_2_0*>(window))
                out << im;
        return out;
    }

    void ListIMs() {
        for (frmMessage_3_2_0* w : MessageWindows())
            Say({QStringLiteral("imw"), w->cboMyCharList->Text(), w->cboTheirCharList->Text(),
                 w->rtbMsg->toPlainText()});
        Say({QStringLiteral("ims-end")});
    }

    void CloseIMs() {
        for (frmMessage_3_2_0* w : MessageWindows())
            delete w;
        Say({QStringLiteral("imsclosed")});
    }

    void DbChars() {
        for (const QSqlRecord& row :
             g_oDB->Select(QStringLiteral("SELECT CharacterID, Name FROM CharacterInfo")))
            Say({QStringLiteral("dbchar"), row.value(0).toString(),
                 row.value(1).toString().trimmed()});
        Say({QStringLiteral("end")});
    }

    bool m_watching = false;
    bool m_wantDM = false;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    Peer peer(folder.path());
    veld::InstallBattleMapHooks();
    veld::InstallCombatMapHooks();
    veld::InstallDMToolsHooks();

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) { // the test ended without "quit"
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            peer.Run(line.split(u'\t'));
        }
    });
    Say({QStringLiteral("ready")});
    return app.exec();
}
