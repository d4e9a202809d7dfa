/*
 * Turns one command, split into words, into an action on an open chat room or combat map and
 * answers with lines of text fields. CombatCommand picks the target by the verb: verbs starting
 * with "map" go to the first map found, "dump" reads all rooms and maps, and the rest need a room
 * found by name. The windows are looked up afresh in the WindowRegistry on each call, so no
 * pointer to a window is kept between commands. Problems are answered as a "combat-error" line.
 */
#include "tests/chat/peer/combatpeer.h"

#include "chat/ui/frmchatroom.h"
#include "combatmap/ui/frmcombatmap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace veldtest {

// The cast is tested before the name is read, so a registered object of another class is passed
// over instead of dereferenced.
frmChatRoom_3_0_0* RoomNamed(const QString& name) {
    for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom))
        if (auto* room = qobject_cast<frmChatRoom_3_0_0*>(window);
            room && room->ChatRoomName() == name)
            return room;
    return nullptr;
}

namespace {

frmCombatMap* FirstMap() {
    for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMap))
        if (auto* map = dynamic_cast<frmCombatMap*>(window))
            return map;
    return nullptr;
}

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Appends to the caller's list, so the entries follow directly after the line of the room or map
// that owns them.
void ListLines(QList<QStringList>& out, const QString& verb, const QString& owner,
               const TeskListControl& list) {
    for (int i = 0; i < list.ListCount(); ++i)
        out << QStringList{verb, owner, list.List(i), list.ItemKey(i), Flag(list.Selected(i))};
}

QList<QStringList> Dump() {
    QList<QStringList> out;
    for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom)) {
        auto* room = qobject_cast<frmChatRoom_3_0_0*>(window);
        if (!room)
            continue;
        out << QStringList{QStringLiteral("room"),
                           room->ChatRoomName(),
                           room->windowTitle(),
                           room->cmdStartCombat->text(),
                           Flag(room->cmdStartCombat->isEnabled()),
                           Flag(room->cmdNextRound->isEnabled())};
        ListLines(out, QStringLiteral("rinit"), room->ChatRoomName(), *room->lstInit);
    }
    for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMap)) {
        auto* map = dynamic_cast<frmCombatMap*>(window);
        if (!map)
            continue;
        // isHidden() tells whether the widget itself was hidden, not whether it can be seen: a
        // frame that is switched on still counts as shown while its window is not on screen.
        out << QStringList{QStringLiteral("map"),
                           map->GUID(),
                           Flag(!map->framCombat->isHidden()),
                           map->lblCurRound->text(),
                           map->cmdCombat->text(),
                           Flag(!map->cmdNextRound->isHidden())};
        ListLines(out, QStringLiteral("minit"), map->GUID(), *map->lstInit);
    }
    // Added even when no window is open, so whoever reads the dump can wait for this line in every
    // case.
    out << QStringList{QStringLiteral("combat-end")};
    return out;
}

QStringList Error(const QString& text) {
    return {QStringLiteral("combat-error"), text};
}

QStringList Mark(TeskListControl& list, const QString& key, bool on) {
    const int index = list.IndexOfKey(key);
    if (index < 0)
        return Error(QStringLiteral("no entry ") + key);
    list.SetSelected(index, on); // as a click on its box: ItemCheck follows
    return {QStringLiteral("combat-done")};
}

} // namespace

QList<QStringList> CombatCommand(const QStringList& args) {
    // value() gives an empty string for a missing word, so an empty command runs through to an
    // error answer instead of reading past the end.
    const QString& verb = args.value(0);
    if (verb == QStringLiteral("dump"))
        return Dump();
    // Handled before the room lookup because these verbs carry no room name: the key is word 1 for
    // "mapcheck" but word 2 for "check".
    if (verb.startsWith(QStringLiteral("map"))) {
        frmCombatMap* map = FirstMap();
        if (!map)
            return {Error(QStringLiteral("no combat map"))};
        if (verb == QStringLiteral("mapcheck"))
            return {Mark(*map->lstInit, args.value(1), args.value(2) == QStringLiteral("1"))};
        if (verb == QStringLiteral("mapstart"))
            map->cmdCombat_Click();
        else if (verb == QStringLiteral("mapnext"))
            map->cmdNextRound_Click();
        else
            return {Error(QStringLiteral("unknown ") + verb)};
        return {{QStringLiteral("combat-done")}};
    }
    frmChatRoom_3_0_0* room = RoomNamed(args.value(1));
    if (!room)
        return {Error(QStringLiteral("no room ") + args.value(1))};
    // Only "start" and "next" go on past the chain below, and both set the button, so it is never
    // null when used.
    QPushButton* button = nullptr;
    if (verb == QStringLiteral("start"))
        button = room->cmdStartCombat;
    else if (verb == QStringLiteral("next"))
        button = room->cmdNextRound;
    else if (verb == QStringLiteral("check"))
        return {Mark(*room->lstInit, args.value(2), args.value(3) == QStringLiteral("1"))};
    else
        return {Error(QStringLiteral("unknown ") + verb)};
    // Qt's click() does nothing on a disabled button, so without this test the command would
    // answer "combat-done" although nothing had happened.
    if (!button->isEnabled())
        return {Error(QStringLiteral("disabled"))};
    button->click();
    return {{QStringLiteral("combat-done")}};
}

} // namespace veldtest
