// rainledger-cli solve and check-pipe on the engine's fixture catalogue: answers read back from
// JSON, the design flow against calc's mode 3, and the exit codes and messages of bad input.
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace
{
// 17 significant digits bring a double back unchanged from its text. With the default 6 the
// rounding alone would exceed the 1e-9 tolerance used below.
QString Num(double v)
{
    return QString::number(v, 'g', 17);
}
} // namespace

// Runs solve and check-pipe and judges the answers by independent means: PlainQ, calc run on the
// same inputs, or the expected text and exit code. run adds the catalogue and user file to every
// command, and city supplies the place, so a test states only what matters to it. The first two
// tests work on numbers read from JSON; the table-driven one covers messages and exit codes, where
// bad input and a valid question with no answer are told apart.
class TestCliSolve : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    using Output = ProgramRun;

    // args is taken by value, so the options added here do not reach the caller's list. The user
    // file named is not created by any test in this class.
    Output run(QStringList args)
    {
        args << QStringLiteral("--catalogue") << kEngineDb << QStringLiteral("--user-file")
             << m_dir.filePath(QStringLiteral("none.txt"));
        return RunCli(args);
    }

    // The default city has ordinary formulas; others from the fixture are passed by name to reach
    // a jump, a missing formula or an unknown place.
    static QStringList city(const QString &name = QStringLiteral("平城"))
    {
        return {QStringLiteral("--province"), QStringLiteral("测试省"), QStringLiteral("--city"), name};
    }

  private Q_SLOTS:
    // q given in mm/h gives back the P it was computed from; q and that P give back t.
    void solveRoundTrip()
    {
        // By the formula quoted below, q is about 252.7 L/(s·ha). One litre per second on a
        // hectare is 0.36 mm of water an hour, so the program is given about 90.97 mm/h.
        const double P = 2.7, t = 20, q = PlainQ(P, t);
        Output o = run(QStringList{QStringLiteral("solve")} + city() +
                       QStringList{"--q", Num(q * 0.36), "--unit", "mmh", "--t", "20", "--json"});
        QCOMPARE(o.code, 0);
        QJsonObject j = o.json();
        QCOMPARE(j.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        QCOMPARE(j.value(QStringLiteral("solve")).toString(), QStringLiteral("P"));
        QVERIFY(std::fabs(j.value(QStringLiteral("value")).toDouble() / P - 1) < 1e-9);
        QCOMPARE(j.value(QStringLiteral("formula")).toString(),
                 QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));

        // Without --unit the value is read as L/(s·ha), so q goes in unconverted; --P in place of
        // --t makes t the unknown.
        o = run(QStringList{QStringLiteral("solve")} + city() + QStringList{"--q", Num(q), "--P", "2.7"});
        QCOMPARE(o.code, 0);
        // The line breaks on both sides pin the entire line, so an answer printed as 20.01 would
        // not pass.
        QVERIFY2(o.out.contains(QStringLiteral("\n降雨历时 t = 20分钟\n")), qPrintable(o.out));
    }

    // check-pipe's design flow is calc's mode-3 flow for the same inputs; the largest P's flow is
    // the capacity.
    void checkPipeAgreesWithCalc()
    {
        // Shared by both commands so that their flows can be compared; only the diameter, the mode
        // and the command itself differ.
        const QStringList inputs = {"--P", "2", "--t", "15", "--F", "1200", "--psi", "0.7", "--slope", "4"};
        const Output check = run(QStringList{QStringLiteral("check-pipe")} + city() + inputs +
                                 QStringList{"--material", "测试塑料管", "--diameter", "200", "--json"});
        QCOMPARE(check.code, 0);
        const Output calc = run(QStringList{QStringLiteral("calc")} + city() + inputs +
                                QStringList{"--material", "测试塑料管", "--mode", "3", "--json"});
        QCOMPARE(calc.code, 0);
        const QJsonObject c = check.json();
        const double flow = calc.json()
                                .value(QStringLiteral("AllData"))
                                .toObject()
                                .value(QStringLiteral("A_总雨水流量_ls"))
                                .toDouble();
        // A missing key reads as 0, which would otherwise end up as the divisor in the next check.
        QVERIFY(flow > 0);
        QVERIFY(std::fabs(c.value(QStringLiteral("design_flow_ls")).toDouble() / flow - 1) < 1e-12);
        const double capacity = c.value(QStringLiteral("capacity_ls")).toDouble();
        // The verdict is worked out from the two numbers instead of being fixed; a flow exactly
        // equal to the capacity still counts as 满足.
        QCOMPARE(c.value(QStringLiteral("verdict")).toString(),
                 flow <= capacity ? QStringLiteral("满足") : QStringLiteral("不满足"));
        const QJsonObject largest = c.value(QStringLiteral("largest_P")).toObject();
        QCOMPARE(largest.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        const double Pmax = largest.value(QStringLiteral("P")).toDouble();
        // Puts the returned P back into the flow equation: 1200 m² is 0.12 ha, so 0.7 × 0.12 =
        // 0.084 times the intensity at that P must equal the capacity.
        QVERIFY(std::fabs(0.7 * PlainQ(Pmax, 15) * 1200 / 10000 / capacity - 1) < 1e-9);
    }

    // Code 2 stands for a missing, malformed or out-of-range option, 1 for a name the catalogue
    // lacks or a q without a single answer, and 6 for conditions that no formula covers.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // contained in stdout
        QTest::addColumn<QString>("err"); // contained in stderr
        const QStringList solve = QStringList{"solve"} + city();
        // Complete except for --diameter, which each row adds. P is left out as well, so its
        // default applies.
        const QStringList check = QStringList{"check-pipe"} + city() +
                                  QStringList{"--material", "测试塑料管", "--slope", "3",   "--F",
                                              "1000",       "--psi",      "0.65",    "--t", "20"};
        QTest::newRow("solve: text") << (solve + QStringList{"--q", "200", "--t", "20"}) << 0
                                     << "暴雨强度 q = 200.00 L/(s·ha)，降雨历时 t = 20分钟\n"
                                     << "";
        QTest::newRow("solve: above the range")
            << (solve + QStringList{"--q", "2000", "--t", "20"}) << 1 << ""
            << "出错：q=2000.00 L/(s·ha)大于该公式在P=1000年、t=20分钟时的暴雨强度";
        // Having no formula is reported as a result: the text goes to stdout and stderr stays
        // empty, unlike the out-of-range q above.
        QTest::newRow("solve: no formula")
            << (QStringList{"solve"} + city("双条件城") + QStringList{"--q", "100", "--t", "200"}) << 6
            << "都没有对应的公式"
            << "";
        // With --json the outcome is in the status field on stdout, while the exit code still
        // tells a script that there is no answer. The text searched for includes the space after
        // the colon.
        QTest::newRow("solve: jump, JSON")
            << (QStringList{"solve"} + city("条件城") + QStringList{"--q", "100", "--t", "20", "--json"}) << 1
            << "\"status\": \"jump\""
            << "";
        QTest::newRow("solve: t and P")
            << (solve + QStringList{"--q", "200", "--t", "20", "--P", "3"}) << 2 << ""
            << "需要 --t（求重现期）或 --P（求降雨历时）其中之一";
        QTest::newRow("solve: neither") << (solve + QStringList{"--q", "200"}) << 2 << ""
                                        << "需要 --t（求重现期）或 --P（求降雨历时）其中之一";
        QTest::newRow("solve: q missing") << (solve + QStringList{"--t", "20"}) << 2 << ""
                                          << "缺少选项 --q";
        QTest::newRow("solve: q -1") << (solve + QStringList{"--q", "-1", "--t", "20"}) << 2 << ""
                                     << "出错：[暴雨强度q]数值有误，请检查！";
        QTest::newRow("solve: t 2000") << (solve + QStringList{"--q", "200", "--t", "2000"}) << 2 << ""
                                       << "出错：[降雨历时t]应在1～1440分钟之间";
        QTest::newRow("solve: P 0.1") << (solve + QStringList{"--q", "200", "--P", "0.1"}) << 2 << ""
                                      << "出错：[重现期P]应在0.25～1000年之间";
        QTest::newRow("solve: unit") << (solve + QStringList{"--q", "2", "--unit", "cm", "--t", "20"}) << 2
                                     << ""
                                     << "--unit 应为 ls、mmmin 或 mmh";
        QTest::newRow("solve: unknown city")
            << (QStringList{"solve"} + city("无此城") + QStringList{"--q", "2", "--t", "20"}) << 1 << ""
            << "出错：测试省没有市/地“无此城”";
        QTest::newRow("solve: formula 4 of 3")
            << (solve + QStringList{"--q", "2", "--t", "20", "--formula", "4"}) << 1 << ""
            << "出错：平城只有3个公式，没有第4个";
        QTest::newRow("solve: help") << QStringList{"solve", "--help"} << 0 << "用法：rainledger-cli solve"
                                     << "";
        // A pipe that is too small is a valid answer to the check, so the code is 0 and a script
        // has to read the verdict itself.
        QTest::newRow("check: text") << (check + QStringList{"--diameter", "160"}) << 0
                                     << "校核结论：不满足（设计流量/排水能力 = "
                                     << "";
        // The material exists but has no such size, which counts as a bad option value (2); an
        // unknown material further down gives 1.
        QTest::newRow("check: diameter not listed")
            << (check + QStringList{"--diameter", "150"}) << 2 << ""
            << "出错：测试塑料管没有管径150（可选：75、110、160、200）\n（选项 --diameter）";
        QTest::newRow("check: fullness 1.5")
            << (check + QStringList{"--diameter", "160", "--fullness", "1.5"}) << 2 << ""
            << "出错：[充满度h/D]应大于0且不大于1\n（选项 --fullness）";
        QTest::newRow("check: P 1001, the calculation's rule")
            << (check + QStringList{"--diameter", "160", "--P", "1001"}) << 2 << ""
            << "出错：[重现期P]数值有误，请检查！\n（选项 --P）";
        // check already carries --slope 3, so this row relies on the repeated option being read
        // too and not dropped in favour of the first.
        QTest::newRow("check: slope abc")
            << (check + QStringList{"--diameter", "160", "--slope", "abc"}) << 2 << ""
            << "--slope";
        QTest::newRow("check: diameter missing") << check << 2 << ""
                                                 << "缺少选项 --diameter";
        QTest::newRow("check: material missing")
            << QStringList{"check-pipe", "--province", "测试省", "--city", "平城", "--diameter", "160"} << 2
            << ""
            << "需要 --material（或 --material-index）";
        QTest::newRow("check: unknown material")
            << (QStringList{"check-pipe"} + city() +
                QStringList{"--material", "无此管", "--diameter", "160", "--slope", "3", "--F", "1", "--psi",
                            "1", "--t", "5"})
            << 1 << ""
            << "出错：没有管道材质“无此管”";
        // No --P is given here, so the 3年 in the expected text is the default period.
        QTest::newRow("check: no formula")
            << (QStringList{"check-pipe"} + city("双条件城") +
                QStringList{"--material", "测试塑料管", "--diameter", "160", "--slope", "3", "--F", "1000",
                            "--psi", "0.65", "--t", "121"})
            << 6 << "重现期3年、降雨历时121分钟没有对应的公式"
            << "";
        QTest::newRow("check: help") << QStringList{"check-pipe", "--help"} << 0
                                     << "用法：rainledger-cli check-pipe"
                                     << "";
    }

    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Output o = run(args);
        QCOMPARE(o.code, code);
        // Every string contains the empty one, so a row with an empty out sets no condition on
        // stdout.
        QVERIFY2(o.out.contains(out), qPrintable(o.out));
        QVERIFY2(o.err.contains(err), qPrintable(o.err));
        // For stderr an empty expectation is strict: such a row demands that nothing was written
        // there, so a stray warning fails it.
        if (err.isEmpty())
            QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
    }
};

QTEST_GUILESS_MAIN(TestCliSolve)
#include "test_cli_solve.moc"
