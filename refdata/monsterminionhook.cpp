/*
 * Gives every caller one shared maker, built at first call.
 */
#include "refdata/monsterminionhook.h"

namespace veld {

MonsterMinionMaker& MonsterMinionHook() {
    static MonsterMinionMaker maker;
    return maker;
}

} // namespace veld
