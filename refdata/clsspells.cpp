#include "refdata/clsspells.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"

void clsSpells::RemoveSpell(const std::shared_ptr<clsSpell>& oSpell) {
    veld::Trap(QStringLiteral("clsSpells.RemoveSpell"), [&] {
        if (!m_col.Remove(oSpell->sGUID))
            throw veld::VeldError(veld::kErrInvalidCall,
                                  QStringLiteral("Invalid procedure call or argument"));
    });
}

void clsSpells::AddSpell(std::shared_ptr<clsSpell> oSpell) {
    veld::Trap(QStringLiteral("clsSpells.AddSpell"), [&] {
        const QString key = oSpell->sGUID;
        m_col.Add(std::move(oSpell), key);
    });
}

std::shared_ptr<clsSpell> clsSpells::FindSpell(const QString& sName, const QString& sType) const {
    std::shared_ptr<clsSpell> found;
    veld::Trap(QStringLiteral("clsSpells.FindSpell"), [&] {
        const QString name = vb::Trim(sName);
        const QString type = vb::Trim(sType);
        for (const auto& entry : m_col) {
            if (vb::Trim(entry.second->sSpellName) == name &&
                vb::Trim(entry.second->sSpellType) == type)
                found = entry.second;
        }
    });
    return found;
}

std::int32_t clsSpells::SPUsed() const {
    std::int32_t total = 0;
    veld::Trap(QStringLiteral("clsSpells.SPUsed"), [&] {
        for (const auto& entry : m_col)
            total += entry.second->nCost;
    });
    return total;
}
