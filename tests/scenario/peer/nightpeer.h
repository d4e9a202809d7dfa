#pragma once
// The test peer's game-night commands ("night ..."): a copy set up as the
// program sets itself up (its own program folder, the real hooks, the emote
// table, the main window), its menus, sheet, macro manager, rooms, maps window
// and file transfers worked as a user works them, and what it holds.
//   night program <folder>             the program folder, its options; the program's hooks
//   night main                         loads and shows the main window (after the login)
//   night menu <action>                triggers the main menu's action of that name
//   night rename <character> <name> <hp>
//                                      the sheet on that character: Change Name answered, the
//                                      hit points and their maximum typed
//   night macro <name> <event> <code> <character>
//                                      Manage Macros...: Add New, the fields, Save; the
//                                      character's tab, its mark for the macro; Done
//   night press <room> <caption>       clicks the room's macro button of that caption
//   night roll <room> <stat index>     the room's stat roll button, then Send; answers the roll
//   night lootable <minion> <item>     the DM's minion carries the item and can be looted (sent)
//   night overland <name>              Overland Maps...: Add New, the name, Save, Send Updated
//                                      Version
//   night sendfile <path> <number>     a file transfer window: the recipient marked, the file,
//                                      Start
//   night accept <save path>           the next file offer is accepted and saved there
//   night sql <query>                  "night row <values...>" per row of the player's database
//   night windows                      "night window <name> <shown> <title>" per loaded window
//   night items <character>            "night items <item names...>" the copy holds for it
//   night rooms                        "night room <name> <shown>" per open chat room
//   night exit                         the main window's Exit, answered Yes: the program ends
// Each command answers its lines and then "night-end".

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> NightCommand(const QStringList& args);
} // namespace veldtest
