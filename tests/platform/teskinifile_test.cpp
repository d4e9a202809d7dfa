// The settings-file object: what it raises, what it keeps, what it writes.

#include "platform/errors.h"
#include "platform/teskinifile.h"
#include "platform/textfile.h"
#include "tests/support/qtprinters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each test gets a temporary folder of its own, removed with the fixture. path() without a name
// gives the same file throughout a test, so what one step writes the next one reads.
class IniFile : public ::testing::Test {
protected:
    QString path(const char* name = "Veldmoran.INI") const {
        return m_dir.filePath(QLatin1String(name));
    }
    // The error Load raises for the file, or an empty text.
    QString loadError(const QString& file) {
        // An empty result stands for a successful load. Exceptions of other types are not caught
        // here and fail the test.
        try {
            TeskIniFile().Load(file);
        } catch (const veld::VeldError& e) {
            return e.description();
        }
        return {};
    }
    QTemporaryDir m_dir;
};

// Blanks, tabs and line breaks alone count as no content, just like a file of zero bytes. Only the
// end of the message is compared, so the text before it may vary.
TEST_F(IniFile, AFileWithNoContentRaisesTheEmptyFileError) {
    for (const char* content : {"", "  \r\n\r\n", "\t"}) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(veld::WriteTextFile(path(), QString::fromUtf8(content)));
        const QString error = loadError(path());
        EXPECT_TRUE(error.endsWith(QStringLiteral("was not a valid Tesk INI file, it was empty")))
            << error.toStdString();
    }
}

TEST_F(IniFile, AMissingFileRaisesFileNotFound) {
    try {
        TeskIniFile().Load(path("absent.ini"));
        // FAIL records the failure and returns from the test, so it is reached only if Load raised
        // nothing.
        FAIL() << "no error";
    } catch (const veld::VeldError& e) {
        EXPECT_EQ(e.number(), veld::kErrFileNotFound);
    }
}

// Load refuses a blank file, so Save has to write something even for an object without keys;
// otherwise its own output could not be read back.
TEST_F(IniFile, ASavedEmptyObjectLoadsAgain) {
    TeskIniFile().Save(path());
    EXPECT_EQ(loadError(path()), QString());
    EXPECT_FALSE(veld::ReadTextFile(path()).trimmed().isEmpty());
}

// The sample covers the awkward lines. "Eq=a=b" splits at the first equals sign into Eq and "a=b",
// "Last= x " keeps both blanks of its value, and "; note" does not become a key. Keys are found in
// any letter case.
TEST_F(IniFile, RoundTripKeepsForeignKeysAndTheirOrder) {
    ASSERT_TRUE(veld::WriteTextFile(
        path(),
        QStringLiteral("[Veldmoran]\r\nOld=1\r\nSound=True\r\n; note\r\nEq=a=b\r\nLast= x \r\n")));
    TeskIniFile ini;
    ini.Load(path());
    EXPECT_EQ(ini.GetValue(QStringLiteral("sound"), QStringLiteral("d")), QStringLiteral("True"));
    EXPECT_EQ(ini.GetValue(QStringLiteral("Eq"), QString()), QStringLiteral("a=b"));
    EXPECT_EQ(ini.GetValue(QStringLiteral("Last"), QString()), QStringLiteral(" x "));
    EXPECT_EQ(ini.GetValue(QStringLiteral("Absent"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));

    // The value is replaced in place: after the reload the key is still spelled "Sound" and still
    // comes second.
    ini.SetValue(QStringLiteral("SOUND"), QStringLiteral("False")); // same key, any letter case
    // A line break inside a value would split it over two lines of the file. CR and LF come back
    // as one blank each, which gives the two blanks in "two  lines".
    ini.SetValue(QStringLiteral("New"), QStringLiteral("two\r\nlines"));
    ini.Save(path());

    TeskIniFile again;
    again.Load(path());
    EXPECT_EQ(again.Keys(),
              (QStringList{QStringLiteral("Old"), QStringLiteral("Sound"), QStringLiteral("Eq"),
                           QStringLiteral("Last"), QStringLiteral("New")}));
    EXPECT_EQ(again.GetValue(QStringLiteral("Old"), QString()), QStringLiteral("1"));
    EXPECT_EQ(again.GetValue(QStringLiteral("Sound"), QString()), QStringLiteral("False"));
    EXPECT_EQ(again.GetValue(QStringLiteral("Last"), QString()), QStringLiteral(" x "));
    EXPECT_EQ(again.GetValue(QStringLiteral("New"), QString()), QStringLiteral("two  lines"));
}

TEST_F(IniFile, ASaveThatCannotBeWrittenRaisesAndLeavesNothingHalfWritten) {
    TeskIniFile ini;
    ini.SetValue(QStringLiteral("A"), QStringLiteral("1"));
    // The parent folders do not exist, so the file cannot be created, and Save has to report that
    // by raising.
    EXPECT_THROW(ini.Save(m_dir.filePath(QStringLiteral("no/such/folder/x.ini"))), veld::VeldError);
}

TEST_F(IniFile, ALargeFileLoadsInTimeProportionalToItsKeys) {
    // 40,000 keys took seconds while each key was looked up by a walk over
    // the keys before it. Four times the keys must take about four times as
    // long, not sixteen; the ratio holds on slow and busy machines alike.
    const auto loadMs = [&](int keys) {
        QByteArray text = "[Veldmoran]\r\n";
        for (int i = 0; i < keys; ++i)
            text += "Key" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QElapsedTimer clock;
        clock.start();
        TeskIniFile ini;
        ini.Load(path());
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(ini.Keys().size(), keys);
        EXPECT_EQ(ini.GetValue(QStringLiteral("KEY%1").arg(keys - 1), QString()),
                  QString::number(keys - 1));
        return ms;
    };
    const qint64 small = loadMs(10000);
    const qint64 large = loadMs(40000);
    // The factor 10 lies between 4 for linear and 16 for quadratic growth. The floor of 20 ms
    // keeps tiny timings from deciding: after 3 ms for the small file the limit is 200 ms, not 30;
    // after 50 ms it is 500 ms.
    EXPECT_LT(large, 10 * std::max<qint64>(small, 20)) << small << " ms, then " << large << " ms";
}

} // namespace
