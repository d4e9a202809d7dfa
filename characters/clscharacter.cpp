/*
 * Sets up a new character with random starting values, gives it an identifier and copies it
 * through its serialized text. The constructor draws from the shared random source several times,
 * so each new character, copies included, advances that source.
 */
#include "characters/clscharacter.h"

#include "core/settings.h"

#include "platform/fonttext.h"
#include "platform/random.h"
#include "platform/randomname.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

#include <QTime>
#include <cmath>

clsCharacter::clsCharacter() {
    veld::Trap(QStringLiteral("clsCharacter.Class_Initialize"), [&] {
        MakeNewGUID();
        m_oFont = g_oDefaultCharFont;
        auto& random = veld::Random();
        const int red = static_cast<int>(std::floor(random.Next() * 190));
        const int green = static_cast<int>(std::floor(random.Next() * 190));
        const int blue = static_cast<int>(std::floor(random.Next() * 190));
        // Red sits in the lowest byte, then green, then blue: 10, 2 and 1 give 10 + 512 + 65536 =
        // 66058. The factor 190 keeps the colours away from full brightness.
        m_nFontColor = red + 256 * green + 65536 * blue;
        sName = TeskUtility::RandomName(true);
        nHP = static_cast<std::int32_t>(std::floor(random.Next() * 100));
        nMaxHP = nHP;
    });
}

clsCharacter::~clsCharacter() = default;

QString CharacterGUIDTimerText(double secondsSinceMidnight) {
    const double t = static_cast<float>(secondsSinceMidnight);
    const int wholeDigits = t >= 1 ? static_cast<int>(std::floor(std::log10(t))) + 1 : 0;
    // Keeps about seven significant digits, as a float holds: 45296.78 has five whole digits, so
    // two decimals remain. Trailing zeros and a bare point are then dropped.
    QString text = QString::number(t, 'f', std::max(0, 7 - std::max(wholeDigits, 1)));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

void clsCharacter::MakeNewGUID() {
    veld::Trap(QStringLiteral("clsCharacter.MakeNewGUID"), [&] {
        ++m_nGUIDCounter;
        const int n = static_cast<int>(std::floor(veld::Random().Next() * 10000 + 1));
        const double t = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
        sGUID = QStringLiteral("Character:") + CharacterGUIDTimerText(t) + QString::number(n) +
                u'(' + QString::number(m_nGUIDCounter) + u')';
    });
}

QString clsCharacter::AttackText1() const {
    return sAttackText1.isEmpty() ? QStringLiteral(" Attacks ") : sAttackText1;
}

QString clsCharacter::AttackText2() const {
    return sAttackText2.isEmpty() ? QStringLiteral(" Attacks ") : sAttackText2;
}

// The copy starts with the constructor's random values, and DeSerialize then replaces those the
// record carries.
std::shared_ptr<clsCharacter> clsCharacter::Copy() const {
    std::shared_ptr<clsCharacter> copy;
    veld::Trap(QStringLiteral("clsCharacter.Copy"), [&] {
        const QString record = Serialize(false);
        copy = std::make_shared<clsCharacter>();
        copy->DeSerialize(record);
    });
    return copy;
}
