/*
 * Makes and splits the text key of a spell; type and name are trimmed on the way in, while
 * splitting returns the parts as they stand.
 */
#include "refdata/clsspell.h"

#include "platform/basic.h"
#include "platform/teskutility.h"

clsSpell::clsSpell() : sGUID(TeskUtility::NewGUID(QStringLiteral("Spell"))) {}

QString clsSpell::GetKey() const {
    return QString::number(nSpellLevel) + u';' + vb::Trim(sSpellType) + u';' + vb::Trim(sSpellName);
}

bool clsSpell::IsMage() const {
    return vb::Trim(sSpellType) == u"Mage";
}

bool clsSpell::IsPriest() const {
    return vb::Trim(sSpellType) == u"Priest";
}

SpellKeyParts SplitSpellKey(const QString& key) {
    SpellKeyParts parts;
    const qsizetype first = key.indexOf(u';');
    if (first < 0) {
        parts.level = key;
        return parts;
    }
    parts.level = key.left(first);
    // In "3;Mage;Fireball" the separators are at 1 and 6, so the type is 4 characters from
    // position 2.
    const qsizetype second = key.indexOf(u';', first + 1);
    if (second < 0) {
        parts.type = key.mid(first + 1);
        return parts;
    }
    parts.type = key.mid(first + 1, second - first - 1);
    parts.name = key.mid(second + 1);
    return parts;
}
