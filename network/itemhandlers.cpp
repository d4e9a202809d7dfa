// Experience, items and attacks.
#include "network/handlers.h"

namespace veld::handlers {

void GiveExp(const MessageValues&) {}
void GiveItem(const MessageValues&) {}
void WhenMinionsAttack(const MessageValues&) {}

} // namespace veld::handlers
