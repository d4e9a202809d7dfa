#pragma once
// The test peer's DM tools commands ("dmt ..."): the DM control and minions
// windows driven as their user would, and what the copy holds, as event lines.
//   dmt open                         opens the DM control window ("DM Control...")
//   dmt click <button>               clicks begin, endround, monsters, endroundmonsters,
//                                    ack or broadcast; answers "dmt clicked <button> <enabled>"
//   dmt tally                        "dmt tally <reply box text>"
//   dmt minion <name> <x> <y> <hp>   an AI minion of this player standing on the map, sent;
//                                    answers "dmt minion <guid>"
//   dmt place <character> <x> <y>   moves the own character on this copy only
//   dmt dual <character>             makes the own character dual-classed and saves it
//   dmt save <path> | dmt load <path> the minions window's buttons, the file dialog answered
//   dmt chars                        "dmt char <guid> <name> <hp> <exp1> <exp2> <items> <stored
//   items>"
//                                    for each own character, then "dmt end"
//   dmt minions                      "dmt m <guid> <name> <owner> <hp> <condition> <ai> <notes>",
//                                    then "dmt end"
//   dmt refdata <folder>             the reference tables from that folder
//   dmt pool add <name>              "Manage Items...", Add New, the name typed, Save;
//                                    answers "dmt pooladded <item id>"
//   dmt pool give <item> <names>...  the pool item and the recipients highlighted, Give Item;
//                                    answers "dmt poolgiven"
//   dmt pool exp <amount> <names>... the recipients highlighted, Give Exp, the amount typed;
//                                    answers "dmt expgiven"
//   dmt pool rows                    "dmt poolrow <id> <name>" per pool row, then "dmt end"
//   dmt sheet                        the character sheet of the own player; "dmt sheet"
//   dmt additem <character> <name>   a new stored item of the own character; "dmt itemadded"
//   dmt giveaway <character> <item> <names>...  the item chosen on the sheet, "Give Item To
//                                    Player", the recipients highlighted, Give Item;
//                                    answers "dmt gaveaway"
//   dmt items <character>            "dmt item <name>" per stored row of the own character,
//                                    "dmt exp <stored experience 1>", then "dmt end"
//   dmt spelltables <folder>         the spell tables (and their index) from that Data folder
//   dmt learn <character> <level> <type> <spell> <quantity> <sp>
//                                    a book spell and the spell points of the own character,
//                                    saved; answers "dmt learnt"
//   dmt cast <room> <spell key> <target>
//                                    the room's Cast button, "Spells In Book", the spell
//                                    selected, the target typed, "Cast Spell"; answers
//                                    "dmt cast <# column> <spell points>"
//   dmt sp <guid>                    "dmt sp <spell points>" of a known character or minion
//   dmt book <character> <spell>     "dmt book <quantity> <stored quantity> <stored sp>"

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> DMToolsCommand(const QStringList& args);
} // namespace veldtest
