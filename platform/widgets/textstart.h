#pragma once
// A box whose text the program fills (a name, an amount, the speaker of a room)
// shows the text's start, as a reader reads it: a line edit would otherwise
// keep its caret, and so its view, at the text's end. A box the user typed in
// shows its start again once he moves on to another box.

class QApplication;

namespace veld {

// Shows the start of every line edit's text that the program sets while the
// box has no focus, or that the user leaves, in every window the application
// shows.
void InstallTextStarts(QApplication& app);

} // namespace veld
