// rainledger-cli info, provinces, cities, formulas, pipes and their failures.
#include "TestSupport.h"
#include "common/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

using Run = ProgramRun;

// Runs a command with name sorting independent of the machine's locale. It adds no options, so a
// test that needs a certain catalogue or user file has to pass it.
Run cli(const QStringList &args)
{
    // Starts from the full system environment and changes one variable. LC_ALL overrides LANG and
    // the other LC_ variables, so setting it alone is enough.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8")); // pinyin order of names
    return RunCli(args, {.env = env});
}

} // namespace

// Checks the listing commands through their text output, and their failures through exit code and
// message. Qt Test calls init() before each test function and each data row, which sets the path
// that userFile() writes to; the tests then hand that path to the program with --user-file. Slots
// ending in _data fill the table for the slot of the same name.
class TestCliCatalogue : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Has Chinese characters in its name, so the tests also cover passing such a path on the
    // command line. The file stays between tests but is read only where a test names it.
    QString m_userFile;

    // Replaces the user file by the lines of text and returns its path, ready to stand behind
    // --user-file. Each call overwrites the last content, so one test can hold only one such file
    // at a time.
    QString userFile(const QString &text)
    {
        WriteTextFile(m_userFile, text.split(QLatin1Char('\n')));
        return m_userFile;
    }

  private Q_SLOTS:
    void init() { m_userFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt")); }

    // The whole output is compared, so these three values have to change together with the
    // catalogue the program uses by default.
    void info()
    {
        const Run r = cli({QStringLiteral("info")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("version: 2.03\nformulas: 237\nupdated: 2026-12-31\n"));
    }

    void provincesWithUserFormulas()
    {
        // The user file holds a comment, a formula for a province the catalogue already has, and a
        // line starting with 0. The province must still be listed once. The expected order is by
        // pinyin: 重庆 stands between 北京 and 福建 because it is read Chongqing.
        const Run r = cli({QStringLiteral("provinces"), QStringLiteral("--user-file"),
                           userFile(QStringLiteral("// 注释\n50001|河北|石家庄|4369|1|2||3|4\n0|1"))});
        QCOMPARE(r.code, 0);
        QCOMPARE(
            r.out,
            QStringLiteral(
                "安徽\n北京\n重庆\n福建\n甘肃\n广东\n广西\n贵州\n海南\n河北\n河南\n湖北\n湖南\n吉林\n江苏\n江"
                "西\n辽宁\n内蒙古\n宁夏\n青海\n山东\n山西\n陕西\n上海\n四川\n天津\n新疆\n云南\n浙江\n"));
    }

    void citiesAndFormulas()
    {
        // The first line hides one catalogue formula and the second adds one for 天津, so both kinds
        // of change meet in the listing below.
        const QString uf = userFile(QStringLiteral("0|6\n50001|天津|天津|8754|12|||7|0.7"));
        Run r = cli({QStringLiteral("cities"), QStringLiteral("江苏"), QStringLiteral("--user-file"), uf});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("常州\n南京\n苏州\n"));

        r = cli({QStringLiteral("formulas"), QStringLiteral("天津"), QStringLiteral("天津"),
                 QStringLiteral("--user-file"), uf});
        QCOMPARE(r.code, 0);
        // Blocks are separated by a blank line. The final line feed is trimmed first, so that it
        // does not cling to the last block.
        const QStringList blocks = r.out.trimmed().split(QStringLiteral("\n\n"));
        QCOMPARE(blocks.size(), 4); // 4 catalogue formulas, one hidden, one of the user
        // The user's formula comes after the three catalogue formulas that remain and takes the
        // next number, four: numbering runs over what is shown, not over what the catalogue holds.
        // It has no source line, unlike the first block.
        QVERIFY(blocks[0].startsWith(QStringLiteral("公式一 2016 II区\nq=")));
        QVERIFY(blocks[0].contains(QStringLiteral("\nsource: ")));
        QVERIFY(blocks[3].startsWith(QStringLiteral("公式四 自定义\ni=")));
        QVERIFY(!blocks[3].contains(QStringLiteral("source:")));

        // For this city the output opens with an "auto" line before the first formula. The
        // condition keeps its "|" as it is written.
        r = cli({QStringLiteral("formulas"), QStringLiteral("北京"), QStringLiteral("北京（I区）"),
                 QStringLiteral("--user-file"), uf});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("auto: 2\n公式一 2016 t≤5min\n")));
        QVERIFY(r.out.contains(QStringLiteral("\ncondition: T>5|T≤1440\n")));
        QVERIFY(r.out.contains(QStringLiteral("\narea: 第I区")));
    }

    void pipes()
    {
        const Run r = cli({QStringLiteral("pipes"), QStringLiteral("--catalogue"),
                           kCatalogueFixtures + QStringLiteral("/small.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.split(QLatin1Char('\n')).first(),
                 QStringLiteral("测试管: DN100 DN200 DN300 (n=0.013)"));
        // A catalogue of this second kind must open without any further option and list exactly
        // the pipes of the first.
        const Run password = cli({QStringLiteral("pipes"), QStringLiteral("--catalogue"),
                                  kCatalogueFixtures + QStringLiteral("/password.db")});
        QCOMPARE(password.code, 0);
        QCOMPARE(password.out, r.out);
        // Without --catalogue the program's default catalogue is listed, one material a line; the
        // fourth line shows sizes written with De instead of DN.
        const Run builtIn = cli({QStringLiteral("pipes")});
        const QStringList lines = builtIn.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 8);
        QVERIFY(lines[3].startsWith(QStringLiteral("UPVC排水管: De50 De75 ")));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("userText"); // empty: no user file
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing catalogue file")
            << QStringList{"info", "--catalogue", "/no/such/file.db"} << "" << 3 << "出错：找不到数据库文件";
        QTest::newRow("wrong key") << QStringList{"info", "--catalogue", kCatalogueFixtures + "/wrongkey.db"}
                                   << "" << 3 << "出错：";
        QTest::newRow("other version")
            << QStringList{"provinces", "--catalogue", kCatalogueFixtures + "/oldversion.db"} << "" << 4
            << "2.02";
        QTest::newRow("short user line") << QStringList{"provinces"} << "// x\n50001" << 1 << "第2行";
        QTest::newRow("bad type in a user line")
            << QStringList{"formulas", "河北", "石家庄"} << "50001|河北|石家庄|x|1|2||3|4" << 1 << "第1行";
        QTest::newRow("unknown province") << QStringList{"cities", "火星"} << "" << 1 << "火星";
        QTest::newRow("unknown city") << QStringList{"formulas", "北京", "火星"} << "" << 1 << "火星";
        QTest::newRow("unknown option") << QStringList{"info", "--colour"} << "" << 2 << "--colour";
        QTest::newRow("missing argument") << QStringList{"cities"} << "" << 2 << "";
    }
    // Adds --user-file to every row, so "missing argument" also shows that an option's value does
    // not pass for the missing province. A failed command must leave stdout empty, so that a
    // script cannot take half a listing for a result.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, userText);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Rows without user text get a path that no test writes, rather than an empty file.
        args << QStringLiteral("--user-file")
             << (userText.isEmpty() ? m_dir.filePath(QStringLiteral("none.txt")) : userFile(userText));
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // Names are found whatever the width of their brackets; a name not found lists the nearest.
    void namesAsTyped_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected"); // in the output, or in the error for a failure
        QTest::newRow("half-width brackets")
            << QStringList{"formulas", "北京", "北京(I区)"} << 0 << "auto: 2\n公式一 2016 t≤5min\n";
        QTest::newRow("calculated under the listed name")
            << QStringList{"calc", "--province", "北京", "--city", "北京 (I区)", "--mode", "3"} << 0
            << "适用地区：第I区";
        QTest::newRow("nearest names")
            << QStringList{"formulas", "广东", "广州(中心城)"} << 1
            << "出错：广东没有市/地“广州(中心城)”，相近的有：广州、广州（中心城区）";
        QTest::newRow("nothing near") << QStringList{"cities", "火星"} << 1 << "出错：没有省/直辖市“火星”\n";
    }
    void namesAsTyped()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, expected);
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        // A successful row looks for its text on stdout, a failed one on stderr; the failure
        // message prints both, in case the code was right but the text went to the other stream.
        const QString &text = code == 0 ? r.out : r.err;
        QVERIFY2(text.contains(expected), qPrintable(r.out + r.err));
    }

    // A user formula file given by --user-file is the file the messages name.
    void userFileNamedInMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("userText");
        QTest::addColumn<QString>("message");
        const QString badType = QStringLiteral("50001|河北|石家庄|x|1|2||3|4");
        const QString typeMessage = QStringLiteral("出错：uf.txt第1行的公式类型“x”不是整数\n");
        QTest::newRow("short line, provinces") << QStringList{"provinces"} << "// x\n50001"
                                               << "出错：uf.txt第2行格式有误（字段不足）：50001\n";
        QTest::newRow("short line, cities") << QStringList{"cities", "河北"} << "50001|河北"
                                            << "出错：uf.txt第1行格式有误（字段不足）：50001|河北\n";
        QTest::newRow("bad type, formulas")
            << QStringList{"formulas", "河北", "石家庄"} << badType << typeMessage;
        QTest::newRow("bad type, calc")
            << QStringList{"calc", "--province", "河北", "--city", "石家庄"} << badType << typeMessage;
    }
    void userFileNamedInMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, userText);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("uf.txt"));
        WriteTextFile(path, userText.split(QLatin1Char('\n')));
        // args is the local copy made by QFETCH, so adding to it leaves the data row unchanged.
        const Run r = cli(args << QStringLiteral("--user-file") << path);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, message);
    }

    // A file that cannot be decoded gets code 5, apart from the code 1 of a readable file with a
    // bad line.
    void undecodableUserFile()
    {
        QFile f(m_userFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written as raw bytes because userFile() takes text; the byte 0xFF never occurs in UTF-8.
        // A hex escape takes in every hex digit that follows it, and the "|" after the second one
        // ends it.
        f.write("50001|\xff\xff|x|4369|1|2||3|4\r\n");
        f.close();
        const Run r = cli({QStringLiteral("provinces"), QStringLiteral("--user-file"), m_userFile});
        QCOMPARE(r.code, 5);
        QVERIFY(r.err.startsWith(QStringLiteral("出错：")));
    }

    // cities and formulas need arguments otherwise, but --help must be answered without them and
    // with code 0.
    void everyCommandAnswersHelp()
    {
        for (const char *c : {"info", "provinces", "cities", "formulas", "pipes"}) {
            const Run r = cli({QString::fromLatin1(c), QStringLiteral("--help")});
            QCOMPARE(r.code, 0);
            QVERIFY(r.out.contains(QStringLiteral("--user-file")));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliCatalogue)
#include "test_cli_catalogue.moc"
