// rainledger-cli eval, formula and pipe: outputs and exit codes as a script sees them.
#include <QProcess>
#include <QtTest>

namespace
{
struct Run {
    int code;
    QString out;
    QString err;
};

Run RunCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(RL_BINARY_DIR "/rainledger-cli"), args);
    if (!p.waitForFinished(30000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

class TestCliCore : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void commands_data();
    void commands();
    void help_data();
    void help();
};

void TestCliCore::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // whole stdout
    QTest::addColumn<QString>("err"); // start of stderr
    QTest::newRow("eval") << QStringList{"eval", "2011*(1+0.811*(10g5))/(5+8)^(0.711)"} << 0
                          << "508.662634407649\n"
                          << "";
    QTest::newRow("eval leading minus") << QStringList{"eval", "-5"} << 1 << ""
                                        << "出错：Unbalanced stack or queue operation\n";
    QTest::newRow("eval unreadable number") << QStringList{"eval", "1+2*x"} << 1 << ""
                                            << "出错：无法识别的数值!\n第5个字符\n";
    QTest::newRow("eval empty") << QStringList{"eval", ""} << 1 << ""
                                << "出错：无效的表达式\n";
    QTest::newRow("eval no argument") << QStringList{"eval"} << 2 << ""
                                      << "需要恰好一个表达式";
    QTest::newRow("formula style one")
        << QStringList{"formula", "--type", "4369",  "--a1", "2011", "--c", "0.811", "--b",
                       "8",       "--n",    "0.711", "--P",  "5",    "--t", "10"}
        << 0
        << "display: q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\n"
           "calc: 2011*(1+0.811*(10g5))/(10+8)^(0.711)\n"
           "q_Lsha: 403.594099750832\n"
           "i_mm_min: 2.42156459850499\n"
           "i_mm_h: 145.2938759103\n"
        << "";
    QTest::newRow("formula mm/h free form")
        << QStringList{"formula", "--type", "0x1132", "--a1", "@",   "--c", "90",
                       "--a1c",   "t/2.5",  "--P",    "1",    "--t", "2.5"}
        << 0 << "display: i=90/t/2.5 (mm/h)\ncalc: (90)/(2.5/2.5)\nq_Lsha: 250\ni_mm_min: 1.5\ni_mm_h: 90\n"
        << "";
    QTest::newRow("formula evaluator error")
        << QStringList{"formula", "--type", "4369",  "--a1", "2011", "--c", "x", "--b",
                       "8",       "--n",    "0.711", "--P",  "5",    "--t", "10"}
        << 1 << ""
        << "出错：无法识别的数值!\n";
    QTest::newRow("formula bad P") << QStringList{"formula", "--type", "4369", "--a1", "1",
                                                  "--P",     "abc",    "--t",  "5"}
                                   << 2 << ""
                                   << "选项 --P";
    QTest::newRow("formula missing t")
        << QStringList{"formula", "--type", "4369", "--a1", "1", "--P", "5"} << 2 << ""
        << "缺少选项 --t";
    QTest::newRow("pipe full") << QStringList{"pipe", "--D", "200", "--slope", "3", "--n", "0.013"} << 0
                               << "A: 0.0314159265358979\nchi: 0.628318530717959\nR: 0.05\n"
                                  "V: 0.571826061191708\nQ: 0.0179644455297106\n"
                               << "";
    QTest::newRow("pipe failure") << QStringList{"pipe", "--D",   "100",        "--slope", "10",
                                                 "--n",  "0.009", "--fullness", "0"}
                                  << 1 << ""
                                  << "出错：";
    QTest::newRow("pipe unknown option") << QStringList{"pipe", "--D", "100", "--bogus", "1"} << 2 << ""
                                         << "未知的选项：--bogus";
}

void TestCliCore::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = RunCli(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    if (err.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    else
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

void TestCliCore::help_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("eval") << "eval";
    QTest::newRow("formula") << "formula";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("calc") << "calc";
    QTest::newRow("detail") << "detail";
    QTest::newRow("info") << "info";
}

void TestCliCore::help()
{
    QFETCH(QString, command);
    const Run r = RunCli({command, QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("Usage: rainledger-cli ") + command));
    // Every command prints the one table of exit codes.
    QVERIFY2(r.out.contains(QStringLiteral("\nExit codes:\n  0  done\n  1  error")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("\n  7  a segment's flow exceeds")));
}

QTEST_GUILESS_MAIN(TestCliCore)
#include "test_cli_core.moc"
