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
