#pragma once
// What the combat map windows offer each other and the rest of the program
// beyond the dispatcher's interfaces: the single fog of war editor takes a
// combat map window's map object, and the main window's "Load Combat Map..."
// opens a new shared map or shows the open ones.

#include <QObject>
#include <QString>
#include <memory>

class clsCM_Map;

namespace veld {

inline const QString kFrmCombatMapFogOfWar = QStringLiteral("frmCombatMap_FogOfWar");

// The fog of war editor: there is at most one. It is handed the map object of
// the window whose Fog Of War button opened it, and again whenever that window
// replaces its map; the window becomes the editor's window.
class CombatMapFogEditor {
public:
    virtual ~CombatMapFogEditor() = default;
    virtual void SetCombatMap(QObject* window, std::shared_ptr<clsCM_Map> map) = 0;
};

namespace cm {
// The main window's "Load Combat Map...": with no combat map window open, a
// new map GUID (prefix "CombatMap") is announced to every copy, this one
// included, which opens the window; otherwise the open ones are shown.
void LoadCombatMapCommand();
} // namespace cm

} // namespace veld
