#pragma once
// Reloading the emote table from its file while the program runs.

namespace GlobalFunctions {

// Reloads the global emote table, then tells every open chat room's listeners,
// in the room's talking character's voice, that this player reloaded them.
void ReloadEmotes();

} // namespace GlobalFunctions
