#pragma once
// Runs one test again in namespaces of its own (a user namespace with a mount
// or network namespace), where it may mount a small file system or cut links
// without touching the machine. The outer run checks the inner one passed.
//
//     bool inner = false;
//     veldtest::RerunInOwnNamespace("-rn", "Suite.Test", &inner);
//     if (!inner || HasFatalFailure())
//         return;
//     ... the test proper, in its own namespaces ...

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

namespace veldtest {

inline constexpr const char* kOwnNamespace = "VELD_TEST_OWN_NAMESPACE";

// Runs a program to its end; true when it ended by itself with status 0.
inline bool
RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(180000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// `options` are unshare's ("-rn": user and network, "-rm": user and mount).
// Sets `inner` when this is the run inside; skips the test where the system
// gives no such namespaces.
inline void RerunInOwnNamespace(const QString& options, const char* test, bool* inner) {
    *inner = qEnvironmentVariableIsSet(kOwnNamespace);
    if (*inner)
        return;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare is needed";
    if (!RunTool(unshare, {options, QStringLiteral("true")}))
        GTEST_SKIP() << "this system gives no namespaces of one's own";
    // The one test runs there whole, whichever shard of the tests this is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnNamespace), QStringLiteral("1"));
    for (const char* shard : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QString::fromLatin1(shard));
    QString output;
    const bool passed =
        RunTool(unshare,
                {options, QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)},
                &output, environment);
    EXPECT_TRUE(passed) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace veldtest
