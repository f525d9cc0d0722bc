// rainledger-cli eval, formula and pipe: outputs and exit codes as a script sees them; the help of
// every command and the version.
#include "TestSupport.h"
#include "catalogue/FormulaCatalogue.h"

#include <QRegularExpression>
#include <QtTest>

namespace
{
using Run = ProgramRun;

// Every command, with a phrase of its help and whether the help ends with the table of exit codes.
struct HelpCase {
    // Plain ASCII: it is used as the name of the data row, as the argument on the command line and
    // in the comparison with the listed commands.
    const char *command;
    // UTF-8 text, so it must be read with fromUtf8(); fromLatin1() would garble the Chinese.
    const char *phrase;
    // Entries that leave this out get true, so only help texts without the common table have to
    // say so.
    bool exitTable = true;
};
// Keep this in the order in which the program lists its commands, because topLevelHelp() compares
// the two lists element by element. A new command fails that test until it has an entry here, and
// the entry then gives it a row in help() as well.
const HelpCase kHelpCases[] = {
    {"batch", "批处理本身在每个请求都得到 0 时以 0 结束"},
    {"calc", "1 屋面单斗重力流（默认）"},
    {"check-pipe", "这根管道能承担的最大重现期"},
    {"cities", "打印省份的城市"},
    {"detail", "对输入文件中的管段按水流顺序进行室外详算"},
    {"eval", "公式里的 lgP 写作 (10gP)，lnP 写作 (egP)"},
    {"formula", "构建暴雨强度公式的显示文字和计算文字"},
    {"formulas", "像公式选择框那样列出城市的公式"},
    {"formulas-export", "表头行为", false},
    {"formulas-import", "退出码：0 完成，1 有行未导入", false},
    {"hyetograph", "生成芝加哥雨型设计暴雨"},
    {"info", "打印数据库的版本"},
    {"paths", "便携版把一切都放在程序旁", false},
    {"pipe", "按曼宁公式计算重力流圆管的流量"},
    {"pipes", "按选择框中的顺序打印管道材质"},
    {"provinces", "按窗口中的顺序打印省份"},
    {"psi", "按地面种类的面积加权平均"},
    {"solve", "反求城市的暴雨强度"},
    {"table", "空缺处的附注写到 stderr"},
};
} // namespace

// Runs the program once for each row of commands_data() and help_data() and compares exit code and
// text. topLevelHelp() ties the two sources together: the commands the program lists must be those
// of kHelpCases, so the table cannot fall behind the program unnoticed.
class TestCliCore : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void commands_data();
    void commands();
    void help_data();
    void help();
    void topLevelHelp();
};

// Code 1 stands for input that was accepted but could not be calculated, code 2 for a command line
// that is wrong in itself. All digits of the numbers are compared, so a change in calculation or
// number format shows here.
void TestCliCore::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // whole stdout
    QTest::addColumn<QString>("err"); // start of stderr
    // lg 5 is 0.69897, so the upper part is 2011 × 1.566865 = 3150.97; 13 to the power 0.711 is
    // 6.1946, and the quotient is 508.66.
    QTest::newRow("eval") << QStringList{"eval", "2011*(1+0.811*(10g5))/(5+8)^(0.711)"} << 0
                          << "508.662634407649\n"
                          << "";
    QTest::newRow("eval leading minus") << QStringList{"eval", "-5"} << 1 << ""
                                        << "出错：Unbalanced stack or queue operation\n";
    // Positions in the message count from 1: the x in "1+2*x" is the fifth character.
    QTest::newRow("eval unreadable number") << QStringList{"eval", "1+2*x"} << 1 << ""
                                            << "出错：无法识别的数值!\n第5个字符\n";
    // The formulas' lg and ln are no part of the language; the error says how to write them.
    QTest::newRow("eval lg")
        << QStringList{"eval", "2011*(1+0.811*lg5)"} << 1 << ""
        << "出错：无法识别的数值!\n第15个字符\n提示：公式语言里 lg x 写作 (10gx)，ln x 写作 (egx)";
    QTest::newRow("eval ln") << QStringList{"eval", "2*ln5"} << 1 << ""
                             << "出错：无法识别的数值!\n第3个字符\n提示：公式语言里 lg x 写作 (10gx)";
    QTest::newRow("eval empty") << QStringList{"eval", ""} << 1 << ""
                                << "出错：无效的表达式\n";
    QTest::newRow("eval no argument") << QStringList{"eval"} << 2 << ""
                                      << "需要恰好一个表达式";
    // The display line keeps P and t as letters, the calc line has their values. The three results
    // are one intensity: 403.594 L/s.ha times 0.006 is 2.42156 mm/min, and times 60 is 145.294
    // mm/h.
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
    // The type may also be given in hexadecimal. Here the formula itself gives mm/h: 90/(2.5/2.5)
    // = 90, which is 1.5 mm/min, and divided by 0.006 that is 250 L/s.ha.
    QTest::newRow("formula mm/h free form")
        << QStringList{"formula", "--type", "0x1132", "--a1", "@",   "--c", "90",
                       "--a1c",   "t/2.5",  "--P",    "1",    "--t", "2.5"}
        << 0 << "display: i=90/t/2.5 (mm/h)\ncalc: (90)/(2.5/2.5)\nq_Lsha: 250\ni_mm_min: 1.5\ni_mm_h: 90\n"
        << "";
    // --c is text that goes into the formula as it is, so the x is noticed only when the formula
    // is evaluated: code 1. The next row has letters for --P, which must be a number, and that is
    // code 2.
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
    // The diameter is in mm and the slope in per mille, and without --fullness the pipe runs full.
    // R is 0.2/4 = 0.05 m, V = 0.05^(2/3) × √0.003 / 0.013 = 0.5718 m/s, and Q is A times V.
    QTest::newRow("pipe full") << QStringList{"pipe", "--D", "200", "--slope", "3", "--n", "0.013"} << 0
                               << "A: 0.0314159265358979\nchi: 0.628318530717959\nR: 0.05\n"
                                  "V: 0.571826061191708\nQ: 0.0179644455297106\n"
                               << "";
    // A fullness of 0 is a readable number, so the command line is accepted and the calculation
    // fails: code 1, not 2.
    QTest::newRow("pipe failure") << QStringList{"pipe", "--D",   "100",        "--slope", "10",
                                                 "--n",  "0.009", "--fullness", "0"}
                                  << 1 << ""
                                  << "出错：";
    QTest::newRow("pipe unknown option") << QStringList{"pipe", "--D", "100", "--bogus", "1"} << 2 << ""
                                         << "未知的选项：--bogus";
    // Takes the version from the program's own constant, so this row needs no change when the
    // version does.
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("rainledger-cli %1\n").arg(QLatin1String(ProgramVersion))
                             << "";
    QTest::newRow("version with an argument") << QStringList{"--version", "x"} << 2 << ""
                                              << "多余的参数：x";
}

// Compares stdout whole but only the start of stderr, so a message may go on after the expected
// words. A row that expects no error text requires stderr to be empty, which also catches stray
// warnings in successful runs.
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
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("exitTable");
    for (const HelpCase &c : kHelpCases)
        QTest::newRow(c.command) << QString::fromLatin1(c.command) << QString::fromUtf8(c.phrase)
                                 << c.exitTable;
}

// The help is Chinese and names every option the command accepts (the command lists them on
// stderr for tests).
void TestCliCore::help()
{
    QFETCH(QString, command);
    QFETCH(QString, phrase);
    QFETCH(bool, exitTable);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is set for this run only; topLevelHelp() compares help texts without it.
    env.insert(QStringLiteral("RAINLEDGER_TEST_LIST_OPTIONS"), QStringLiteral("1"));
    const Run r = RunCli({command, QStringLiteral("--help")}, {.env = env});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("用法：rainledger-cli ") + command), qPrintable(r.out));
    QVERIFY2(r.out.contains(phrase), qPrintable(r.out));
    // Three English words in a row are a sentence left untranslated ("CR LF", "i mm/h" are not).
    const QRegularExpressionMatch english =
        QRegularExpression(QStringLiteral("[A-Za-z]{2,}( [A-Za-z]{2,}){2,}")).match(r.out);
    QVERIFY2(!english.hasMatch(), qPrintable(english.captured()));
    if (exitTable) {
        QVERIFY2(r.out.contains(QStringLiteral("\n退出码：\n  0  完成\n  1  出错：")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("\n  7  某管段的流量超过其管材的最大管径")));
    }
    QVERIFY2(r.err.startsWith(QStringLiteral("options:")), qPrintable(r.err));
    // Drops the 8 characters of "options:" and splits the rest at spaces; empty parts are skipped,
    // so extra spaces do no harm.
    const QStringList options = r.err.trimmed().mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &o : options) {
        // "--P" is not named by "--P-list".
        const QRegularExpression named(QRegularExpression::escape(o) + QStringLiteral("(?![A-Za-z0-9-])"));
        QVERIFY2(r.out.contains(named), qPrintable(QStringLiteral("%1 not in the help").arg(o)));
    }
}

// "help" lists exactly the commands of the help table; "help COMMAND" is the command's --help.
void TestCliCore::topLevelHelp()
{
    const Run list = RunCli({QStringLiteral("help")});
    QCOMPARE(list.code, 0);
    QVERIFY2(list.out.startsWith(QStringLiteral("用法：rainledger-cli 命令 [选项]\n")), qPrintable(list.out));
    QCOMPARE(RunCli({QStringLiteral("--help")}).out, list.out);
    QStringList listed;
    // Takes everything after the heading of the command list. In it a line indented by two spaces
    // counts as a command and its first word as the name, so a description continued on an
    // indented line would be taken for a command too.
    const QString commands = list.out.section(QStringLiteral("命令：\n"), 1);
    for (const QString &line : commands.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  ")))
            listed << line.trimmed().section(QLatin1Char(' '), 0, 0);
    QStringList tabled;
    for (const HelpCase &c : kHelpCases)
        tabled << QString::fromLatin1(c.command);
    // Compares order as well as names, so a command missing on either side fails, and so does one
    // out of place.
    QCOMPARE(listed, tabled);
    const Run none = RunCli({});
    QCOMPARE(none.code, 2); // no command at all is a usage error, with the same list
    QCOMPARE(none.out, list.out);
    // Goes through the commands the program itself listed. "Usage" is looked for because a single
    // English word gets past the three-word pattern in help().
    for (const QString &command : listed) {
        const Run viaHelp = RunCli({QStringLiteral("help"), command});
        QCOMPARE(viaHelp.code, 0);
        QCOMPARE(viaHelp.out, RunCli({command, QStringLiteral("--help")}).out);
        QVERIFY2(!viaHelp.out.contains(QLatin1String("Usage")), qPrintable(command));
    }
    // An unknown command under help is a usage error like any other and must not fall back to the
    // general list with code 0.
    const Run unknown = RunCli({QStringLiteral("help"), QStringLiteral("nosuch")});
    QCOMPARE(unknown.code, 2);
    QVERIFY(unknown.err.startsWith(QStringLiteral("未知的命令：nosuch")));
}

// No window is opened, so a core application is enough. The moc file below is needed because the
// class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestCliCore)
#include "test_cli_core.moc"
