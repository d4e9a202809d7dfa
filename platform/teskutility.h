#pragma once
// The global utility object's members that do not need a database or a window.
// (The database members live with the database code.)

#include <QFont>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace TeskUtility {

// True while at least one open window has exactly that name.
bool IsFormLoaded(const QString& name);

// The per-user settings store (QSettings under "Veldmoran").
QString GetUserSetting(const QString& application, const QString& key, const QString& defaultText);
void SaveUserSetting(const QString& application, const QString& key, const QString& value);
// Tests point the store at a file of their own; an empty path restores the default.
void SetUserSettingsFile(const QString& path);

// Makes a .TTF/.FON/.OTF font file usable for this run; false when it is not a font.
bool InstallFont(const QString& path, bool forThisRunOnly = true);
// Called once by start-up; nothing to do on this platform.
void FileAction(const QString& path);

QFont MakeFont(const QString& faceName, double size, bool bold, bool italic, bool strikethrough,
               bool underline);

// Plane geometry in degrees. Angle is the direction from (x1, y1) toward
// (x2, y2) such that the point at distance d that way is
// (x1 + d cos(Angle + 90), y1 + d sin(Angle + 90)); above -180 and below 360.
double Distance(double x1, double y1, double x2, double y2);
double Angle(double x1, double y1, double x2, double y2);
double CosDeg(double degrees);
double SinDeg(double degrees);

QString Pad(const QVariant& value, const QString& padChar, int width, bool padLeft);
int RandomNumber(int lowest, int highest, bool inclusive = true);

// The about box with the title and text; the user may switch the debug flag.
void ShowAbout(const QString& title, bool& debugOn, const QString& text);

// A new identity text "<PREFIX:timer,random,counter>": unique across this run and
// every other copy (the random part is 64 bits), free of record terminators.
QString NewGUID(const QString& prefix);

QVariant NullToDefault(const QVariant& value, const QVariant& defaultValue);
// The whole number (32 bits, rounded as CLng) the text holds; the default when
// it holds none or one beyond the range.
std::int32_t ValOrDefault(const QString& text, std::int32_t defaultValue);
QString GetField(const QString& text, const QString& separator, int n);
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement,
                   int compare = 0);

} // namespace TeskUtility
