/*
 * Keeps guarded pointers to windows in the order they were added and answers name lookups by
 * walking them. Lookups go through Forms, which skips dead entries, and compare the objectName a
 * window has at that moment. Creators sit in a separate map; FindOrCreate prefers an open window
 * and CreateNew always asks the creator.
 */
#include "platform/windowregistry.h"

#include <QEventLoop>
#include <QVariant>

namespace veld {

WindowRegistry& WindowRegistry::Instance() {
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::Add(QObject* window) {
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    // The duplicate test above keeps repeated Add calls from stacking further connections.
    QObject::connect(window, &QObject::destroyed, [this, window] { Remove(window); });
}

void WindowRegistry::Remove(QObject* window) {
    // By the time destroyed is emitted Qt has already cleared the QPointer, so comparing addresses
    // alone would leave the dead entry behind.
    m_windows.removeIf(
        [window](const QPointer<QObject>& p) { return p.isNull() || p.data() == window; });
}

QList<QObject*> WindowRegistry::Forms() const {
    QList<QObject*> out;
    for (const auto& p : m_windows)
        if (!p.isNull())
            out << p.data();
    return out;
}

bool WindowRegistry::IsLoaded(const QString& name) const {
    return Find(name) != nullptr;
}

QObject* WindowRegistry::Find(const QString& name) const {
    for (QObject* o : Forms())
        if (o->objectName() == name)
            return o;
    return nullptr;
}

QList<QObject*> WindowRegistry::FindAll(const QString& name) const {
    QList<QObject*> out;
    for (QObject* o : Forms())
        if (o->objectName() == name)
            out << o;
    return out;
}

void WindowRegistry::WaitWhileLoaded(const QString& name) const {
    // Looked up again after each loop: with two windows of one name, the end of the first only
    // moves the wait on to the second.
    while (QObject* window = Find(name)) {
        QEventLoop loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void WindowRegistry::SetCreator(const QString& name, Creator creator) {
    if (creator)
        m_creators[name] = std::move(creator);
    else
        m_creators.erase(name);
}

QObject* WindowRegistry::FindOrCreate(const QString& name) {
    if (QObject* open = Find(name))
        return open;
    return CreateNew(name);
}

QObject* WindowRegistry::CreateNew(const QString& name) {
    const auto it = m_creators.find(name);
    if (it == m_creators.end())
        return nullptr;
    QObject* made = it->second();
    if (made) {
        // Named before it is handed back, so that a later Find(name) meets this window instead of
        // making another.
        made->setObjectName(name);
        Add(made);
    }
    return made;
}

QStringList WindowRegistry::CreatorNames() const {
    QStringList names;
    for (const auto& [name, creator] : m_creators)
        names << name;
    return names;
}

void SetFormVisible(QObject* window, bool visible) {
    if (window && window->metaObject()->indexOfProperty("visible") >= 0)
        window->setProperty("visible", visible);
}

} // namespace veld
