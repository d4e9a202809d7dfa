/*
 * Free helper functions for settings, fonts, plane geometry, text and identities, many of them
 * thin calls into Qt, vb or veld. Two pieces of state outlast a call: the settings file override
 * and the NewGUID counter. Reads and saves of settings both go through openStore, which looks at
 * the override anew each time, so SetUserSettingsFile affects the calls made after it.
 */
#include "platform/teskutility.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/windowregistry.h"
#include "platform/writefailure.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QRandomGenerator>
#include <QSettings>
#include <cmath>
#include <memory>
#include <numbers>

namespace TeskUtility {
namespace {
// Built on first use and returned by reference, so that SetUserSettingsFile can assign to it;
// empty means no override.
QString& settingsFileOverride() {
    static QString path;
    return path;
}

std::unique_ptr<QSettings> openStore(const QString& application) {
    if (!settingsFileOverride().isEmpty())
        return std::make_unique<QSettings>(settingsFileOverride(), QSettings::IniFormat);
    // The name serves as both organization and application, so each application has its own ini
    // file. An override replaces this choice, and all applications then share one file.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application,
                                       application);
}
} // namespace

bool IsFormLoaded(const QString& name) {
    return veld::WindowRegistry::Instance().IsLoaded(name);
}

QString GetUserSetting(const QString& application, const QString& key, const QString& defaultText) {
    return openStore(application)->value(key, defaultText).toString();
}

void SaveUserSetting(const QString& application, const QString& key, const QString& value) {
    auto store = openStore(application);
    store->setValue(key, value);
    // setValue only changes the store in memory; sync writes it out, so status() must be read
    // after this to show a failed write.
    store->sync();
    // The store replaces its file whole itself; a failure is told once.
    if (store->status() == QSettings::NoError)
        veld::NoteWriteWorked(store->fileName(), veld::WriteKind::Background);
    else
        veld::SayWriteFailed(store->fileName(),
                             store->status() == QSettings::AccessError
                                 ? QStringLiteral("the file or its folder cannot be written")
                                 : QStringLiteral("the file is not a valid settings file"),
                             veld::WriteKind::Background);
}

void SetUserSettingsFile(const QString& path) {
    settingsFileOverride() = path;
}

bool InstallFont(const QString& path, bool) {
    return QFontDatabase::addApplicationFont(path) >= 0;
}

void FileAction(const QString&) {}

QFont MakeFont(const QString& faceName, double size, bool bold, bool italic, bool strikethrough,
               bool underline) {
    QFont f(faceName);
    // Qt accepts only point sizes above zero; otherwise the font keeps its default size.
    if (size > 0)
        f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStrikeOut(strikethrough);
    f.setUnderline(underline);
    return f;
}

QString Pad(const QVariant& value, const QString& padChar, int width, bool padLeft) {
    return vb::Pad(vb::CStr(value), padChar.isEmpty() ? QChar(u' ') : padChar[0], width, padLeft);
}

double Distance(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// atan2 gives -180 to 180, so taking off 90 gives -270 to 90; adding 360 at or below -180 brings
// the result above -180 and up to 180. Straight toward negative y, -90 becomes -180 and then 180;
// toward positive x it is -90.
double Angle(double x1, double y1, double x2, double y2) {
    double angle = std::atan2(y2 - y1, x2 - x1) * 180.0 / std::numbers::pi - 90.0;
    if (angle <= -180.0)
        angle += 360.0;
    return angle;
}

double CosDeg(double degrees) {
    return std::cos(degrees * std::numbers::pi / 180.0);
}

double SinDeg(double degrees) {
    return std::sin(degrees * std::numbers::pi / 180.0);
}

int RandomNumber(int lowest, int highest, bool) {
    return veld::Random().Between(lowest, highest);
}

QString NewGUID(const QString& prefix) {
    static quint64 counter = 0;
    const double timer = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    // The random part comes from the system generator, not the game's dice source,
    // so fixed test rolls never make two copies' identities collide.
    const quint64 random = QRandomGenerator::system()->generate64();
    // The four texts go in with one arg call, so a "%2" inside the prefix is not taken for a
    // placeholder.
    return QStringLiteral("<%1:%2,%3,%4>")
        .arg(prefix, QString::number(timer, 'f', 2), QString::number(random),
             QString::number(++counter));
}

// Numeric text can still be too large: "3000000000" exceeds 2147483647, so the error from CLng
// also leads to the default.
std::int32_t ValOrDefault(const QString& text, std::int32_t defaultValue) {
    if (!vb::IsNumeric(text))
        return defaultValue;
    try {
        return vb::CLng(text);
    } catch (const veld::VeldError&) {
        return defaultValue;
    }
}

QVariant NullToDefault(const QVariant& value, const QVariant& defaultValue) {
    return (!value.isValid() || value.isNull()) ? defaultValue : value;
}

QString GetField(const QString& text, const QString& separator, int n) {
    return vb::GetField(text, separator, n);
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement, int) {
    return vb::ReplaceAll(text, find, replacement);
}

// An empty result from the box leaves debugOn as it was.
void ShowAbout(const QString& title, bool& debugOn, const QString& text) {
    if (const auto changed = veld::Dialogs().AboutBox(title, debugOn, text))
        debugOn = *changed;
}

} // namespace TeskUtility
