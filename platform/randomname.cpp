/*
 * Builds a name by drawing one or two list indexes from the shared random source and joining the
 * entries picked. The two lists are built on first call and live until the program ends, so the
 * references handed out stay good. Their order matters to fixed rolls: a queued number is the
 * index, so inserting or sorting names changes what such a test gets.
 */
#include "platform/randomname.h"

#include "platform/random.h"

using namespace Qt::StringLiterals;

namespace TeskUtility {

const QStringList& GivenNames() {
    static const QStringList names = {
        u"Aldric"_s,  u"Brenna"_s,  u"Caddoc"_s, u"Delwyn"_s, u"Elspeth"_s,   u"Faramon"_s,
        u"Gwendil"_s, u"Halvard"_s, u"Isolde"_s, u"Joric"_s,  u"Kestrel"_s,   u"Liraen"_s,
        u"Maddox"_s,  u"Nerys"_s,   u"Osric"_s,  u"Perrin"_s, u"Quenna"_s,    u"Roderick"_s,
        u"Sabine"_s,  u"Tobin"_s,   u"Ulrika"_s, u"Varian"_s, u"Wendeline"_s, u"Yorick"_s,
        u"Zelda"_s,   u"Anselm"_s,  u"Briar"_s,  u"Corwen"_s, u"Dagny"_s,     u"Edric"_s,
        u"Fenella"_s, u"Garrick"_s, u"Hilde"_s,  u"Ivo"_s,    u"Jessamy"_s,   u"Kaelan"_s,
        u"Leofric"_s, u"Morwen"_s,  u"Nyle"_s,   u"Orla"_s,   u"Piran"_s,     u"Rowena"_s,
        u"Seren"_s,   u"Tamsin"_s,  u"Uther"_s,  u"Vesna"_s,  u"Wystan"_s,    u"Ysolde"_s,
    };
    return names;
}

const QStringList& FamilyNames() {
    static const QStringList names = {
        u"Ashdown"_s,      u"Blackmere"_s,   u"Copperfield"_s, u"Dunmore"_s,     u"Elderwood"_s,
        u"Fairbrook"_s,    u"Greymantle"_s,  u"Hollowell"_s,   u"Ironside"_s,    u"Juniper"_s,
        u"Kettlewell"_s,   u"Longstride"_s,  u"Marrowby"_s,    u"Nettlefold"_s,  u"Oakenshaw"_s,
        u"Pennywhistle"_s, u"Quarrystone"_s, u"Ravenhill"_s,   u"Stormcrow"_s,   u"Thistledown"_s,
        u"Underhay"_s,     u"Valewright"_s,  u"Windermere"_s,  u"Yarrowby"_s,    u"Amberlyn"_s,
        u"Brightwater"_s,  u"Coldharbour"_s, u"Deepdelve"_s,   u"Fallowmere"_s,  u"Goldhand"_s,
        u"Hawkridge"_s,    u"Mossbottom"_s,  u"Redfern"_s,     u"Silverbirch"_s, u"Tallowmere"_s,
        u"Westergate"_s,
    };
    return names;
}

QString RandomName(bool bFullName) {
    auto& random = veld::Random();
    const QStringList& given = GivenNames();
    // Between includes both ends, hence size() - 1. The list must hold at least one name, or no
    // index is valid.
    QString name = given.at(random.Between(0, static_cast<int>(given.size()) - 1));
    if (bFullName) {
        const QStringList& family = FamilyNames();
        // Drawn after the given name, so queued rolls 1 and 2 give "Brenna Copperfield", and an
        // empty queue gives "Aldric Ashdown".
        name += u' ' + family.at(random.Between(0, static_cast<int>(family.size()) - 1));
    }
    return name;
}

} // namespace TeskUtility
