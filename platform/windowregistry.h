#pragma once
// The open windows in load order, as the program's "walk the open windows and
// compare names" needs them. Each window registers itself under its objectName
// (frmChatRoom_3_0_0, frmCombatMap, ...) and drops out when destroyed.
// Windows offer their callable members as interfaces, found with All<I>().

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace veld {

class WindowRegistry {
public:
    static WindowRegistry& Instance();

    void Add(QObject* window);
    void Remove(QObject* window);
    QList<QObject*> Forms() const; // live windows, load order
    bool IsLoaded(const QString& name) const;
    QObject* Find(const QString& name) const; // the first loaded one of that name
    QList<QObject*> FindAll(const QString& name) const;
    // Runs a nested event loop (no polling) until no window of that name is
    // loaded; a window stops being loaded when it is destroyed.
    void WaitWhileLoaded(const QString& name) const;

    // A single window that code may create, hidden, when it is not open yet (the
    // character sheet): its kind tells the registry how to make one.
    using Creator = std::function<QObject*()>;
    void SetCreator(const QString& name, Creator creator); // an empty creator removes it
    // The first loaded window of that name; else a new one from its creator,
    // added to the registry and not shown; nullptr without either.
    QObject* FindOrCreate(const QString& name);
    // A new window of that name from its creator (for windows that may be open
    // several at a time), added and not shown; nullptr without a creator.
    QObject* CreateNew(const QString& name);
    // The names of the windows the registry can make, in name order.
    QStringList CreatorNames() const;

    template <typename Interface> QList<Interface*> All() const {
        QList<Interface*> out;
        for (QObject* o : Forms())
            if (auto* i = dynamic_cast<Interface*>(o))
                out << i;
        return out;
    }
    template <typename Interface> QList<Interface*> AllNamed(const QString& name) const {
        QList<Interface*> out;
        for (QObject* o : FindAll(name))
            if (auto* i = dynamic_cast<Interface*>(o))
                out << i;
        return out;
    }

private:
    QList<QPointer<QObject>> m_windows;
    std::map<QString, Creator> m_creators;
};

// Shows or hides a registered window without the model code knowing its widget
// type: a window's "visible" property (a QWidget's) is set; other objects are
// left alone.
void SetFormVisible(QObject* window, bool visible);

} // namespace veld
