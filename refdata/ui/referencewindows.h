#pragma once
// The main menu's way to the reference browser and the help viewer: each is a
// single window, loaded when it is closed, then shown modeless and brought to
// the front.

class frmHelp;
class frmOnlineReference;

namespace veld {

frmOnlineReference& ShowOnlineReference();
frmHelp& ShowHelp();

} // namespace veld
