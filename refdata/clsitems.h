#pragma once
// The items one character or minion carries, keyed by each item's GUID, in the
// order added; stored as CharacterItems rows and carried as an ItemListRecord.

#include "platform/keyedcollection.h"
#include "refdata/clsitem.h"

#include <QString>
#include <cstdint>
#include <memory>

class clsItems {
public:
    using Collection = veld::KeyedCollection<std::shared_ptr<clsItem>>;

    void Remove(const QString& sGUID);
    void RemoveAll();
    Collection& Col() { return m_col; }
    const Collection& Col() const { return m_col; }
    QString Name() const { return QStringLiteral("clsItems"); }
    // Replaces the list with the character's stored items (each row read by its item).
    void Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID);
    void Add(std::shared_ptr<clsItem> oItem);
    // Every item saves its own row (items carry their own character id).
    void Save(const veld::ConnectionPtr& dbVLD);
    // Each item's ItemRecord followed by "[M Ä]"; "" for an empty list.
    QString Serialize() const;
    // The last item whose shown name / GUID / row id matches exactly.
    std::shared_ptr<clsItem> FindItemByName(const QString& sName) const;
    std::shared_ptr<clsItem> FindItem(const QString& sGUID) const;
    std::shared_ptr<clsItem> GetItemByID(std::int32_t nID) const;
    // Replaces the list with the items of an ItemListRecord; always answers "".
    QString DeSerialize(const QString& sItem);

private:
    template <typename Match> std::shared_ptr<clsItem> findLast(Match match) const;
    Collection m_col;
};
