#pragma once
// An open chat room as the windows that rebuild its macro buttons see it: it
// stands in the window registry while it lives and counts each rebuild.

#include "core/windowinterfaces.h"
#include "platform/windowregistry.h"

#include <QObject>

class FakeMacroRoom : public QObject, public veld::MacroButtonsWindow {
public:
    FakeMacroRoom() {
        setObjectName(veld::kFrmChatRoom);
        veld::WindowRegistry::Instance().Add(this);
    }
    ~FakeMacroRoom() override { veld::WindowRegistry::Instance().Remove(this); }
    void UpdateMacros() override { ++rebuilds; }
    int rebuilds = 0;
};
