#pragma once
// What the tests share: the command line and the fixture catalogues the build made, a fixture
// catalogue opened through a copy, the fixtures' plain formula written out, a program run as a
// script runs it, and files as bytes and as the program writes its lines (GBK, CR LF).
#include "calc/StormCalcEngine.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// ---- what the build made ----
// The fixture catalogues are built once each from tests/fixtures by the table in tests/CMakeLists.txt.

inline const QString kCli = QStringLiteral(RL_BINARY_DIR "/rainledger-cli");
// 测试省 with 平城 (PlainQ below), cities of conditions, interval variables, interpolation and
// table look-up, and two test pipes.
inline const QString kEngineDb = QStringLiteral(RL_BINARY_DIR "/fixtures/engine.db");
// The window tests' catalogue: 成都, a city with three formulas, a city of return-period formulas.
inline const QString kGuiWindowDb = QStringLiteral(RL_BINARY_DIR "/fixtures/gui_window.db");
// The detailed calculation's: 测试省 测试市 with PlainQ and a few pipe materials.
inline const QString kDetailDb = QStringLiteral(RL_BINARY_DIR "/fixtures/detail/detail.db");
// One formula of stated range and a concrete, a plastic and a metal pipe (校核省 校核市).
inline const QString kChecksDb = QStringLiteral(RL_BINARY_DIR "/fixtures/checks.db");
// One pipe table, one plain city and one city of an unknown calculation type.
inline const QString kReliabilityDb = QStringLiteral(RL_BINARY_DIR "/fixtures/reliability.db");
// The catalogue's own tests: small.db, the same tables under another key (wrongkey.db) and under
// the build's password (password.db), and oldversion.db.
inline const QString kCatalogueFixtures = QStringLiteral(RL_BINARY_DIR "/fixtures/catalogue");

// ---- opening a fixture catalogue ----

// FormulaCatalogue holds the file it opens exclusively, and no test may change the build's fixture:
// a fixture is opened through a copy in dir, under its own name. Empty when it cannot be copied.
inline QString FixtureCopy(const QString &fixture, const QTemporaryDir &dir)
{
    const QString copy = dir.filePath(QFileInfo(fixture).fileName());
    return QFile::copy(fixture, copy) ? copy : QString();
}

inline CatalogueOpenResult FixtureNotCopied(const QString &fixture)
{
    CatalogueOpenResult r;
    r.status = CatalogueOpenStatus::FileMissing;
    r.message = QStringLiteral("cannot copy the fixture %1").arg(fixture);
    return r;
}

inline CatalogueOpenResult OpenFixtureCopy(FormulaCatalogue &db, const QString &fixture,
                                           const QTemporaryDir &dir)
{
    const QString copy = FixtureCopy(fixture, dir);
    return copy.isEmpty() ? FixtureNotCopied(fixture) : db.Open(copy);
}

// The engine's own catalogue, with the user formula file user.txt (absent) in dir.
inline CatalogueOpenResult OpenFixtureCopy(StormCalcEngine &engine, const QString &fixture,
                                           const QTemporaryDir &dir)
{
    const QString copy = FixtureCopy(fixture, dir);
    return copy.isEmpty() ? FixtureNotCopied(fixture)
                          : engine.OpenCatalogue(copy, dir.filePath(QStringLiteral("user.txt")));
}

// The fixtures' first formula (平城's in engine.db, 测试市's in detail.db), written out:
// q = 2001(1+0.811 lg P)/(t+8)^0.711 in L/(s·ha).
inline double PlainQ(double P, double t)
{
    return 2001 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711);
}

// ---- running a program ----

// What a script sees of a program it ran.
struct ProgramRun {
    int code = -1;  // the exit code; -1 when the program crashed or did not finish in time
    QString out;    // standard output as UTF-8 text
    QByteArray raw; // standard output as written
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(raw).object(); }
};

struct RunOptions {
    QByteArray input = {}; // written to standard input, which is then closed
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString workingDirectory = {}; // empty: the test's own
    int timeoutMs = 60000;
    QString outputFile = {}; // when set, standard output goes to this file (such as /dev/full)
};

inline ProgramRun RunProgram(const QString &program, const QStringList &args, const RunOptions &options = {})
{
    QProcess p;
    p.setProcessEnvironment(options.env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    if (!options.outputFile.isEmpty())
        p.setStandardOutputFile(options.outputFile);
    p.start(program, args);
    p.write(options.input);
    p.closeWriteChannel();
    ProgramRun r;
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("(did not finish in time)");
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.raw = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.raw);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline ProgramRun RunCli(const QStringList &args, const RunOptions &options = {})
{
    return RunProgram(kCli, args, options);
}

// Debian's interpreter carries python3-openpyxl even where another python3 comes first.
inline QString Python()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// ---- files ----

inline QByteArray GbkLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += ToGbk(l) + "\r\n";
    return out;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}
