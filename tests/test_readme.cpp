// The README's commands run as written from the repository's root: every line of its sh blocks is
// run in order by the shell, in a folder that holds the build (as build/) and examples/, as a
// repository root does. Commands that install packages, build or start the window, and the
// publisher's signing steps, are listed and skipped.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString kSourceDir = QStringLiteral(RL_SOURCE_DIR);

// Why a README line is not run, empty when it is.
QString SkipReason(const QString &command)
{
    if (command.startsWith(QLatin1String("make ")))
        return QStringLiteral("installs packages and builds (or starts the window)");
    if (command.startsWith(QLatin1String("build/rainledger ")))
        return QStringLiteral("starts the window");
    if (command.startsWith(QLatin1String("build/rainledger-sign ")))
        return QStringLiteral("the publisher's signing: asks a passphrase, needs the package");
    return {};
}

// The lines of the README's ```sh blocks.
QStringList ShellLines(const QString &readme)
{
    QStringList out;
    bool inBlock = false;
    for (const QString &line : readme.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            inBlock = !inBlock && line.trimmed() == QLatin1String("```sh");
            continue;
        }
        if (inBlock && !line.trimmed().isEmpty())
            out << line.trimmed();
    }
    return out;
}
} // namespace

class TestReadme : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void commandsRunAsWritten()
    {
        QFile f(kSourceDir + QStringLiteral("/README.md"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = ShellLines(QString::fromUtf8(f.readAll()));
        QVERIFY(lines.size() > 20);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QFile::link(QStringLiteral(RL_BINARY_DIR), root.filePath(QStringLiteral("build"))));
        QVERIFY(
            QFile::link(kSourceDir + QStringLiteral("/examples"), root.filePath(QStringLiteral("examples"))));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

        QStringList skipped;
        int ran = 0;
        for (const QString &command : lines) {
            if (const QString why = SkipReason(command); !why.isEmpty()) {
                skipped << command + QStringLiteral("  (") + why + QLatin1Char(')');
                continue;
            }
            const QStringList before = QDir(root.path()).entryList(QDir::Files);
            QProcess sh;
            sh.setWorkingDirectory(root.path());
            sh.setProcessEnvironment(env);
            sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
            QVERIFY2(sh.waitForFinished(120000), qPrintable(command));
            const QString err = QString::fromUtf8(sh.readAllStandardError());
            QVERIFY2(sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0,
                     qPrintable(command + QLatin1Char('\n') + err));
            // A command prints something or writes a file; one that does neither did not run.
            const bool printed = !sh.readAllStandardOutput().isEmpty();
            QVERIFY2(printed || QDir(root.path()).entryList(QDir::Files) != before, qPrintable(command));
            ++ran;
        }
        qInfo("ran %d commands; skipped:\n  %s", ran, qPrintable(skipped.join(QStringLiteral("\n  "))));
        QCOMPARE(skipped.size(), 5); // make run, make test and the three signing steps
        for (const char *written :
             {"out.xlsx", "line.txt", "计算书.pdf", "results.jsonl", "q.csv", "mine.csv"})
            QVERIFY2(QFileInfo(root.filePath(QString::fromUtf8(written))).size() > 0, written);
    }
};

QTEST_MAIN(TestReadme)
#include "test_readme.moc"
