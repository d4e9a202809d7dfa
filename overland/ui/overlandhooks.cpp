/*
 * Connects the maps window to the window registry and to the network's map events.
 * InstallOverlandHooks has to run first, since it registers the creator that ShowMapsWindow relies
 * on. The network handlers look only for a window that already exists and never create one, while
 * a received map is stored whether or not there is one.
 */
#include "overland/ui/overlandhooks.h"

#include "core/boxesinturn.h"
#include "core/windowinterfaces.h"
#include "network/maphooks.h"
#include "overland/receivedmap.h"
#include "overland/ui/frmmaps.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/windowregistry.h"

namespace overland {
namespace {

// Gives null when there is no maps window, so callers test the result.
frmMaps* OpenMapsWindow() {
    return qobject_cast<frmMaps*>(veld::WindowRegistry::Instance().Find(veld::kFrmMaps));
}

void Received(const QString& record) {
    const ReceivedMap received = StoreReceivedMap(record, g_oDB);
    if (!received.readable)
        GlobalFunctions::WriteErrorOut(
            QStringLiteral("Overland.ReceivedMap.unreadable map record dropped"));
    // Runs after the record was stored, because the window reads the map again by its GUID.
    if (received.stored != clsMap::Stored::Failed)
        if (frmMaps* maps = OpenMapsWindow())
            maps->ReceivedMap(received.guid);
    const bool ok = received.readable && received.stored != clsMap::Stored::Failed;
    const QString title = QStringLiteral("Map Update Sent");
    const QString text = ReceivedMapMessage(received);
    // The lambda holds copies, as it may run after this function has returned.
    veld::AskInTurn(title, text, [title, text, ok] {
        veld::Dialogs().MsgBox(text, ok ? veld::vbInformation : veld::vbCritical, title);
    });
}

} // namespace

void InstallOverlandHooks() {
    veld::WindowRegistry::Instance().SetCreator(veld::kFrmMaps, [] { return new frmMaps; });
    veld::Maps().ReceivedOverlandMap = Received;
    veld::Maps().PartyMoved = [](const QString& guid, std::int32_t x, std::int32_t y) {
        if (frmMaps* maps = OpenMapsWindow())
            maps->PartyMoved(guid, x, y);
    };
}

void ShowMapsWindow() {
    QObject* window = veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmMaps);
    veld::SetFormVisible(window, true);
    if (auto* w = qobject_cast<QWidget*>(window)) {
        w->raise();
        w->activateWindow();
    }
}

} // namespace overland
