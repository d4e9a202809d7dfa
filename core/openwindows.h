#pragma once
// Finding other subsystems' windows by name through their interfaces: every
// open window of a name (several chat rooms), or the single window of a name
// while it is loaded.

#include "platform/windowregistry.h"

#include <QList>
#include <QString>

namespace veld {

// Every open window of that name that offers the interface, in load order.
template <typename Interface> QList<Interface*> OpenWindows(const QString& name) {
    return WindowRegistry::Instance().AllNamed<Interface>(name);
}

// The loaded window of that name through its interface; nullptr when it is not
// loaded (or offers no such interface).
template <typename Interface> Interface* LoadedWindow(const QString& name) {
    return dynamic_cast<Interface*>(WindowRegistry::Instance().Find(name));
}

// The single window of that name, created hidden when it is not open yet.
template <typename Interface> Interface* LoadedOrCreatedWindow(const QString& name) {
    return dynamic_cast<Interface*>(WindowRegistry::Instance().FindOrCreate(name));
}

} // namespace veld
