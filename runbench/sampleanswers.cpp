/*
 * Supplies canned replies so scripts can run without a real character behind them. Both functions
 * upper-case the name and compare it with upper-case literals, so a new entry must be written in
 * capitals.
 */
#include "runbench/sampleanswers.h"

#include "runbench/samplescript.h"

namespace runbench {

namespace {

// Text answers go back in quotation marks, numbers such as the level go back bare.
QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

} // namespace

QString AnswerData(const QString& name, const QString& passed, const QString& spellTarget) {
    const QString upper = name.toUpper();
    if (upper == u"CURRENTCHAR.LEVEL1")
        return QStringLiteral("7");
    if (upper == u"CURRENTCHAR.NAME")
        return Quoted(kSampleCharacterName);
    if (upper == u"[SPELLTARGET]")
        return Quoted(spellTarget);
    if (upper == u"CURRENTCHAR.HP")
        return QStringLiteral("15");
    if (upper == u"CURRENTCHAR.PRONOUN")
        return Quoted(QStringLiteral("OBSOLETE"));
    if (upper == u"CURRENTCHAR.PRONOUN_HIS")
        return Quoted(QStringLiteral("his"));
    if (upper == u"CURRENTCHAR.PRONOUN_HIM")
        return Quoted(QStringLiteral("him"));
    if (upper == u"CURRENTCHAR.PRONOUN_HE")
        return Quoted(QStringLiteral("he"));
    return passed;
}

QString AnswerFunction(const QString& name, const QStringList& params, const QString& passed) {
    const QString upper = name.toUpper();
    // The parameters are joined again with commas, so a message that was split at its commas comes
    // back whole.
    if (upper == u"SEND")
        return Quoted(params.join(u','));
    // value(1) gives an empty text when there is no second parameter, so the answer is then a pair
    // of quotes.
    if (upper == u"IM")
        return Quoted(params.value(1));
    if (upper == u"ROLLDICE")
        return QStringLiteral("1");
    if (upper == u"UPDATESTAT")
        return {};
    if (upper == u"FIRSTUP") {
        const QString first = params.value(0);
        // Returned without added quotes: oak becomes Oak.
        return first.isEmpty() ? first : first.left(1).toUpper() + first.mid(1);
    }
    return passed;
}

} // namespace runbench
