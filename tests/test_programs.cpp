// The window program and the signing tool asked for their help or version from a terminal
// without a display (over ssh): they answer and exit 0, no window or display needed.
#include "TestSupport.h"
#include "common/NumberText.h"

#include <QtTest>

namespace
{

const QString kWindow = QStringLiteral(RL_BINARY_DIR "/rainledger");
const QString kSigner = QStringLiteral(RL_BINARY_DIR "/rainledger-sign");

// The environment of a remote shell: no display of either kind, no platform chosen.
RunOptions WithoutDisplay()
{
    RunOptions o;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        o.env.remove(QString::fromLatin1(name));
    o.timeoutMs = 30000;
    return o;
}

} // namespace

class TestPrograms : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void windowAnswersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("start");
        QTest::newRow("--help") << QStringList{"--help"}
                                << QStringLiteral("用法：rainledger [选项] [文件]\n");
        QTest::newRow("-h") << QStringList{"-h"} << QStringLiteral("用法：rainledger [选项] [文件]\n");
        QTest::newRow("--version") << QStringList{"--version"}
                                   << QStringLiteral("%1\n").arg(QLatin1String(ProgramVersion));
    }
    void windowAnswersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, start);
        const ProgramRun r = RunProgram(kWindow, args, WithoutDisplay());
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("rc %1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    // The help is Chinese throughout, laid out as rainledger-cli's: every option with its
    // description, no line wider than 80 columns.
    void windowHelpIsChinese()
    {
        const ProgramRun r = RunProgram(kWindow, {QStringLiteral("--help")}, WithoutDisplay());
        QCOMPARE(r.code, 0);
        for (const char *english : {"Usage", "Options", "Displays", "FILE"})
            QVERIFY2(!r.out.contains(QLatin1String(english)), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("\n选项：\n")), qPrintable(r.out));
        for (const char *option : {"  -h, --help  ", "  --version  ", "  --catalogue 文件  "})
            QVERIFY2(r.out.contains(QString::fromUtf8(option)), qPrintable(r.out));
        for (const QString &line : r.out.split(QLatin1Char('\n')))
            QVERIFY2(DisplayColumns(line) <= 80, qPrintable(line));
    }

    // A wrong line still ends with its message and code 2, not with the help.
    void windowRefusesUnknownOption()
    {
        RunOptions o = WithoutDisplay();
        o.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const ProgramRun r = RunProgram(kWindow, {QStringLiteral("--catalog"), QStringLiteral("x.db")}, o);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QString());
        QVERIFY(!r.err.isEmpty());
    }

    void signerHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("onStdout");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << true;
        QTest::newRow("-h") << QStringList{"-h"} << 0 << true;
        QTest::newRow("nothing") << QStringList{} << 2 << false;
        QTest::newRow("unknown command") << QStringList{"seal", "x"} << 2 << false;
    }
    void signerHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(bool, onStdout);
        const ProgramRun r = RunProgram(kSigner, args, WithoutDisplay());
        QCOMPARE(r.code, code);
        const QString usage = onStdout ? r.out : r.err;
        QVERIFY2(usage.startsWith(QStringLiteral("usage: rainledger-sign keygen SECRET_FILE\n")),
                 qPrintable(usage));
        QVERIFY(usage.contains(QStringLiteral("rainledger-sign verify PUBLIC_KEY")));
        QCOMPARE((onStdout ? r.err : r.out), QString());
    }
};

QTEST_GUILESS_MAIN(TestPrograms)
#include "test_programs.moc"
