#pragma once
// Which main-menu items the network state and the DM box enable. The connection
// window reports both to the main window through MainMenuStates; the rule itself
// holds no widget, so it is tested on its own.

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace veld {

// Network control states that count as being online.
inline constexpr int kNetStateListening = 2;
inline constexpr int kNetStateConnected = 7;

using MenuEnabling = QList<std::pair<QString, bool>>; // item name, enabled

namespace MainMenuRule {
// The fourteen items enabled exactly while online.
const QStringList& OnlineItems();
// The three DM commands.
const QStringList& DMItems();
inline const QString kConnectItem = QStringLiteral("mnuConnect");

bool IsUp(int networkState);
// A network state change: online items follow up, Connect the opposite, the DM
// commands need up and the DM box.
MenuEnabling ForNetworkState(int networkState, bool dmBoxChecked);
// A change of the DM box: the DM commands follow it, whatever the network state.
MenuEnabling ForDMBox(bool dmBoxChecked);
} // namespace MainMenuRule

// What the connection window calls on the main window.
class MainMenuStates {
public:
    virtual ~MainMenuStates() = default;
    virtual void NetworkStateChanged(int networkState, bool dmBoxChecked) = 0;
    virtual void DMBoxChanged(bool dmBoxChecked) = 0;
};

// The loaded main window's menu states, or nullptr while none is loaded.
MainMenuStates* FindMainMenuStates();

} // namespace veld
