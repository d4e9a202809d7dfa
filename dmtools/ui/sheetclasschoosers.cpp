/*
 * Finds two combo boxes by object name on the character window and edits their entries, keyed by
 * the class ID as decimal text, so ID 12 has the key "12". Adding goes through FindOrCreate, while
 * renaming and removing use Find and do nothing without a window.
 */
#include "dmtools/ui/sheetclasschoosers.h"

#include "core/windowinterfaces.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"

#include <QList>
#include <QObject>

namespace dmtools {
namespace {

QList<TeskComboBox*> Choosers(QObject* sheet) {
    QList<TeskComboBox*> out;
    // A null sheet gives an empty list, so the callers' loops need no check of their own.
    if (!sheet)
        return out;
    for (const char* name : {"cboClass1", "cboClass2"})
        if (auto* chooser = sheet->findChild<TeskComboBox*>(QString::fromLatin1(name)))
            out << chooser;
    return out;
}

} // namespace

void SheetClassAdded(std::int32_t nClassID, const QString& name) {
    for (TeskComboBox* chooser :
         Choosers(veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmCharacter)))
        chooser->AddItemWithKey(name, QString::number(nClassID));
}

void SheetClassRenamed(std::int32_t nClassID, const QString& name) {
    for (TeskComboBox* chooser :
         Choosers(veld::WindowRegistry::Instance().Find(veld::kFrmCharacter))) {
        // Looked up per chooser, since an index found in one need not hold in the other.
        const int index = chooser->IndexOfKey(QString::number(nClassID));
        if (index >= 0)
            chooser->SetList(index, name);
    }
}

void SheetClassRemoved(std::int32_t nClassID) {
    for (TeskComboBox* chooser :
         Choosers(veld::WindowRegistry::Instance().Find(veld::kFrmCharacter))) {
        const int index = chooser->IndexOfKey(QString::number(nClassID));
        // A negative index means this chooser has no entry with that key.
        if (index >= 0)
            chooser->RemoveItem(index);
    }
}

} // namespace dmtools
