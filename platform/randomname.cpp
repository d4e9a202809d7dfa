#include "platform/randomname.h"

#include "platform/random.h"

#include <array>

namespace TeskUtility {

namespace {

constexpr std::array kFirstNames = {
    u"Aldric", u"Brenna",  u"Cedric", u"Dara",   u"Edric", u"Fiona", u"Gareth", u"Helga",
    u"Ivo",    u"Jorund",  u"Kaelin", u"Liora",  u"Maren", u"Nils",  u"Orla",   u"Perrin",
    u"Quenna", u"Roderic", u"Sigrid", u"Tamsin", u"Ulric", u"Vesna", u"Wendel", u"Yara"};
constexpr std::array kFamilyNames = {
    u"Ashford",    u"Blackwater",  u"Coldbrook",    u"Dunmore",   u"Elderglen",   u"Fairweather",
    u"Greymantle", u"Hollowell",   u"Ironwood",     u"Kettleby",  u"Longstride",  u"Marsh",
    u"Northcote",  u"Oakenshield", u"Pennywhistle", u"Ravenscar", u"Stonebridge", u"Thornwood"};

template <typename List> QString pick(const List& list) {
    return QString::fromUtf16(list[veld::Random().Between(0, static_cast<int>(list.size()) - 1)]);
}

} // namespace

QString RandomName(bool bFull) {
    QString name = pick(kFirstNames);
    if (bFull)
        name += u' ' + pick(kFamilyNames);
    return name;
}

} // namespace TeskUtility
