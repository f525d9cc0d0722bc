// Own formulas without a window: the check before saving, CSV export and import, and the share
// archive and upload against a server on 127.0.0.1.
#include "ShareTestServer.h"
#include "TestSupport.h"
#include "catalogue/FormulaExchange.h"
#include "catalogue/OwnFormulaCheck.h"
#include "common/Error.h"
#include "common/ZipFolder.h"
#include "online/FormulaShare.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Names the enum to Qt's meta-type system, through which addColumn in check_data() and QFETCH in
// check() identify a column's type.
Q_DECLARE_METATYPE(OwnFormulaField)
Q_DECLARE_METATYPE(OwnFormulaProblem)

class TestOwnFormula : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

  private Q_SLOTS:
    // QtTest runs this first and skips the test functions if it fails, so the tests below can
    // write under m_dir without testing it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row spoils a usable formula in one respect and names the field, the kind of problem and
    // the exact text the check must return. The eight strings of "fields" are read by index in
    // check(), so a row needs all eight, with "" for an unused coefficient.
    void check_data()
    {
        QTest::addColumn<QStringList>("fields"); // province, city, type, a1, c, a1c, b, n
        QTest::addColumn<OwnFormulaField>("field");
        QTest::addColumn<OwnFormulaProblem>("problem");
        QTest::addColumn<QString>("message");
        using F = OwnFormulaField;
        using P = OwnFormulaProblem;
        // QTest takes the streamed values by position, so their order has to stay that of the
        // addColumn calls above.
        auto row = [](const char *name, QStringList f, F field, P problem, const char *message) {
            QTest::newRow(name) << f << field << problem << QString::fromUtf8(message);
        };
        row("good", {"广东", "广州", "4369", "2011", "0.811", "", "8", "0.711"}, F::None, P::None, "");
        // n holds a single space, not an empty string: a field of blanks has to count as empty.
        row("empty n", {"广东", "广州", "4369", "2011", "0.811", "", "8", " "}, F::N, P::Empty, "[n]为空");
        // City, a1 and n are all empty here, and the city is the one reported: the check stops at
        // the first faulty field in record order. The empty a1c is no fault, as the "good" row
        // leaves it empty too.
        row("empty city first", {"广东", "", "4369", "", "0.811", "", "8", ""}, F::City, P::Empty,
            "[市/地]为空");
        // The third character is the letter l, not the digit 1. The message quotes the text as
        // typed so that the user can spot it.
        row("a1 not a number", {"广东", "广州", "4369", "20l1", "0.811", "", "8", "0.711"}, F::A1,
            P::NotNumber, "[a1]“20l1”不是数值");
        row("exponent form", {"广东", "广州", "4369", "2e3", "0.811", "", "8", "0.711"}, F::A1, P::NotNumber,
            "[a1]“2e3”不是数值");
        // Type 4625 works with a1c, so the empty c is passed over and the bad a1c reported.
        // F::Coefficient stands for whichever of the two the type uses; the message tells them
        // apart as [a1c] here and [c] further down.
        row("style two checks a1c", {"广东", "广州", "4625", "1600", "", "x", "10", "0.8"}, F::Coefficient,
            P::NotNumber, "[a1c]“x”不是数值");
        // The bar separates the fields of a stored line such as 50001|广东|广州|..., so a bar inside a
        // city would shift every field after it when the line is read back.
        row("bar in city", {"广东", "广|州", "4369", "2011", "0.811", "", "8", "0.711"}, F::City,
            P::NotStorable, "[市/地]不能包含字符“|”，请修改！");
        row("leading quote", {"\"广东", "广州", "4369", "2011", "0.811", "", "8", "0.711"}, F::Province,
            P::NotStorable, "[省/直辖市]不能以双引号开头，请修改！");
        // The escapes form one four-byte UTF-8 character. The user's file is written in GBK, which
        // has no code for it, so the name could not be read back as it was typed.
        row("no GBK form", {"广东", "广州\xF0\x9F\x8C\xA7", "4369", "2011", "0.811", "", "8", "0.711"},
            F::City, P::NotStorable, "[市/地]含有GBK编码中没有的字符，文件无法保存");
        // Each field is a valid number, but t+b = 10-10 = 0 and 0 to the power 0.711 is 0, which
        // leaves nothing to divide by. A negative b is not wrong in itself: checkPointUnits() uses
        // -2, where t+b is still 8.
        row("t+b not positive", {"广东", "广州", "4369", "2011", "0.811", "", "-10", "0.711"}, F::B,
            P::BadResult, "P=2、t=10时算不出正的暴雨强度，请检查[b]");
        // The bracket and the power are those of the "good" row, so q comes out near -320 and the
        // sign can be put down to a1.
        row("negative a1", {"广东", "广州", "4369", "-2011", "0.811", "", "8", "0.711"}, F::A1, P::BadResult,
            "P=2、t=10时算不出正的暴雨强度，请检查[a1]");
        // The bracket is 1 - 5 × lg 2 = 1 - 1.505 = -0.505. With a positive a1 the result is
        // negative because of c, so c is the field named.
        row("c makes the bracket negative", {"广东", "广州", "4369", "2011", "-5", "", "8", "0.711"},
            F::Coefficient, P::BadResult, "P=2、t=10时算不出正的暴雨强度，请检查[c]");
        // An unknown type belongs to no field the user filled in, hence F::None together with a
        // problem. A caller has to look at the problem, not the field, to know whether the formula
        // passed.
        row("unknown type", {"广东", "广州", "4368", "2011", "0.811", "", "8", "0.711"}, F::None, P::BadType,
            "类型代码4368不是自定义公式的类型");
    }
    void check()
    {
        QFETCH(QStringList, fields);
        QFETCH(OwnFormulaField, field);
        QFETCH(OwnFormulaProblem, problem);
        QFETCH(QString, message);
        // Aggregate initialisation goes by position: province, city, type, a1, c, a1c, b, n.
        // Reordering the members of UserFormulaRecord would silently swap coefficients here, since
        // they are all strings.
        const UserFormulaRecord r{fields[0], fields[1], fields[2].toInt(), fields[3],
                                  fields[4], fields[5], fields[6],         fields[7]};
        const OwnFormulaCheck c = CheckOwnFormula(r);
        QCOMPARE(c.field, field);
        QCOMPARE(c.problem, problem);
        QCOMPARE(c.message, message);
        // The constants are those of the "good" row: 2011 × (1 + 0.811 × 0.30103) / 18^0.711,
        // about 320.5, where 18 is t+b = 10+8. Another row expecting None would need the same
        // coefficients or an expected q of its own.
        if (problem == OwnFormulaProblem::None)
            QCOMPARE(c.q, 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(18.0, 0.711));
    }

    // q at the check point is in L/(s·ha) whatever the formula's unit.
    void checkPointUnits()
    {
        // Type 4386 gives mm/min. One millimetre on a hectare is 10 m³ or 10000 L, so dividing by
        // 60 s and multiplying by 10000 gives L/(s·ha): i is about 2.606 and q about 434.3.
        const double i = 10.5 * (1 + 0.6 * std::log10(2.0)) / std::pow(10.0 - 2, 0.75);
        const std::optional<double> perMinute =
            CheckPointIntensity({"a", "b", 4386, "10.5", "0.6", "", "-2", "0.75"});
        QVERIFY(perMinute);
        QCOMPARE(*perMinute, i / 60 * 10000);
        // Type 4658 gives mm/h, hence the second division by 60: about 1.283 mm/h becomes 3.56
        // L/(s·ha). Its coefficient a1c is added to a1 after the factor lg P instead of
        // multiplying a1, so c stays empty.
        const std::optional<double> perHour =
            CheckPointIntensity({"a", "b", 4658, "9.6", "", "5.2", "12", "0.7"});
        QVERIFY(perHour);
        QCOMPARE(*perHour, (9.6 + 5.2 * std::log10(2.0)) / std::pow(22.0, 0.7) / 60 / 60 * 10000);
    }

    // What the user's file stands for goes out; a CSV of it comes back as the same formulas, and
    // the second export is byte for byte the first.
    void csvRoundTrip()
    {
        // Three formulas are left of five. The second line with code 3 replaces the first, so a c
        // of 0.9 goes out, and the closing 0 line takes out 50003. The source and note lines
        // belong to the formula after them, 50002; the heading on top belongs to none.
        const QStringList lines{"// 我的公式",
                                "",
                                "50001|广东|广州|4369|2011|0.811||8|0.711",
                                "// 出处：广州市水务局, 2021",
                                "// 备注：含\"引号\"",
                                "50002|广东|韶关|8754|9.6||5.2|12|0.7",
                                "3|北京|北京|4369|2001|0.811||8|0.711",
                                "50003|湖南|长沙|4369|1000|0.5||5|0.6",
                                "3|北京|北京|4369|2001|0.9||8|0.711",
                                "0|1|50003"};
        const FormulaExport ex = ExportFormulasCsv(lines);
        QCOMPARE(ex.count, 3);
        // The type code is spelled out as unit, style and logarithm: 4369 becomes L/s.ha, 样式一, lg
        // and 8754 becomes mm/h, 样式二, ln. A text with a comma or a quote is enclosed in quotes and
        // its own quotes are doubled; the rest stays bare.
        QCOMPARE(ex.csv,
                 QByteArray("\xEF\xBB\xBF") +
                     QStringLiteral(
                         "省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注\r\n")
                         .toUtf8() +
                     QStringLiteral("广东,广州,L/s.ha,样式一,lg,2011,0.811,,8,0.711,,\r\n"
                                    "广东,韶关,mm/h,样式二,ln,9.6,,5.2,12,0.7,\"广州市水务局, 2021\","
                                    "\"含\"\"引号\"\"\"\r\n"
                                    "北京,北京,L/s.ha,样式一,lg,2001,0.9,,8,0.711,,\r\n")
                         .toUtf8());

        const FormulaImport in = ParseFormulaImport(ex.csv, {});
        QVERIFY(in.refused.isEmpty());
        QCOMPARE(in.accepted.size(), 3);
        QCOMPARE(in.accepted[1].line, 3);
        QCOMPARE(in.accepted[1].source, QStringLiteral("广州市水务局, 2021"));

        UserFormulaFile other(m_dir.filePath(QStringLiteral("roundtrip.txt")));
        // The CSV carries no codes, so the formulas are numbered afresh in file order from 50001,
        // and the one exported from code 3 becomes 50003. The second export can still equal the
        // first because codes do not appear in it.
        QCOMPARE(AppendImportedFormulas(other, in.accepted), (QList<int>{50001, 50002, 50003}));
        QCOMPARE(ReadAll(other.Path()),
                 GbkLines({"50001|广东|广州|4369|2011|0.811||8|0.711", "// 出处：广州市水务局, 2021",
                           "// 备注：含\"引号\"", "50002|广东|韶关|8754|9.6||5.2|12|0.7",
                           "50003|北京|北京|4369|2001|0.9||8|0.711"}));
        QCOMPARE(ExportFormulasCsv(other.Lines()).csv, ex.csv);
    }

    // The bad rows are named with their lines; the good ones come through; a second import of
    // the same file adds nothing.
    void csvBadRowsAndTwice()
    {
        const QByteArray csv = QStringLiteral("Province,City,Unit,Style,Log,a1,c,a1c,b,n,source,note\n"
                                              "广东,广州,L/s.ha,样式一,lg,2011,0.811,,8,0.711,,\n"
                                              "广东,佛山,L/s.ha,样式一,lg,2011,0.811,,8,,,\n"
                                              "广东,深圳,L/s.ha,样式一,lg,abc,0.811,,8,0.711,,\n"
                                              "广东,珠|海,L/s.ha,样式一,lg,2011,0.811,,8,0.711,,\n"
                                              "广东,东莞,L/min,样式一,lg,2011,0.811,,8,0.711,,\n"
                                              "\n"
                                              "广东,中山,mm/min,2,ln,12,,3,10,0.7,\"多行\n备注\",x\n"
                                              "广东,江门,L/s.ha,样式一,lg,2011.0,0.811,,8,0.711,,\n")
                                   .toUtf8();
        // The CSV gives the same formula with a1 as 2011.0, so the duplicate is found only if
        // coefficients are compared as numbers, not as texts.
        const QStringList existing{"50001|广东|江门|4369|2011|0.811||8|0.711"};
        const FormulaImport in = ParseFormulaImport(csv, existing);
        QCOMPARE(in.accepted.size(), 2);
        QCOMPARE(in.accepted[0].record.city, QStringLiteral("广州"));
        QCOMPARE(in.accepted[1].record.city, QStringLiteral("中山"));
        QCOMPARE(in.accepted[1].record.a1c, QStringLiteral("3"));
        // The source is stored on a single // 出处 line, so a break inside the quoted field has to
        // become a space.
        QCOMPARE(in.accepted[1].source, QStringLiteral("多行 备注"));
        QStringList refused;
        for (const RefusedRow &r : in.refused)
            refused << QStringLiteral("%1:%2").arg(r.line).arg(r.reason);
        QCOMPARE(refused,
                 (QStringList{"3:[n]为空", "4:[a1]“abc”不是数值", "5:[市/地]不能包含字符“|”，请修改！",
                              "6:单位“L/min”无法识别（应为 L/s.ha、mm/min 或 mm/h）",
                              "10:与已有的公式相同，不再导入"}));

        UserFormulaFile file(m_dir.filePath(QStringLiteral("twice.txt")));
        file.SetLines(existing);
        QCOMPARE(AppendImportedFormulas(file, in.accepted), (QList<int>{50002, 50003}));
        const QByteArray after = ReadAll(file.Path());
        // The second parse is given the file's lines as they stand after the append, so the two
        // rows just added now count as existing. The list passed first would let them in again.
        const FormulaImport again = ParseFormulaImport(csv, file.Lines());
        QVERIFY(again.accepted.isEmpty());
        QCOMPARE(AppendImportedFormulas(file, again.accepted), QList<int>());
        QCOMPARE(ReadAll(file.Path()), after);
    }

    // Another installation's file (GBK): the versions its lists show, not its hidden or replaced ones.
    void importUserFile()
    {
        const QByteArray bytes =
            GbkLines({"// 别人的公式", "50001|四川|成都|4369|2001|0.811||8|0.711", "50002|四川|绵阳|4369|x",
                      "7|四川|成都|4369|1800|0.8||10|0.7", "7|四川|成都|4369|1900|0.8||10|0.7",
                      "50004|四川|乐山|4369|1500|0.7||9|0.6", "0|50004"});
        const FormulaImport in =
            ParseFormulaImport(bytes, {"// 已有", "60000|四川|成都|4369|2001.00|0.811||8|0.711"});
        QCOMPARE(in.accepted.size(), 1);
        QCOMPARE(in.accepted[0].line, 5);
        QCOMPARE(in.accepted[0].record.a1, QStringLiteral("1900"));
        QCOMPARE(in.refused.size(), 2);
        QCOMPARE(in.refused[0].line, 2);
        QCOMPARE(in.refused[0].reason, QStringLiteral("与已有的公式相同，不再导入"));
        QCOMPARE(in.refused[1].line, 3);
        QCOMPARE(in.refused[1].reason, QStringLiteral("字段不足9个"));
    }

    // Another installation's file is read as the program reads its own user file (a field that
    // begins with a quote is a quoted field); formulas are the same when their type and the
    // coefficients the type uses are, so a stray text in the unused field is neither stored nor
    // compared, and importing the program's own export again adds nothing. Every refusal names
    // its line.
    void importUserFileByMeaning()
    {
        const QByteArray bytes = GbkLines(
            {"50001|广东|广州|4369|2011|0.811|7|8|0.711", "50002|广东|\"x\"|4369|2011|0.811||8|0.711",
             "50003|广东|佛山|4369|2011|0.811|\"\"\"q\"|8|0.711",
             "50004|广东|\"\"\"韶关\"|4369|2011|0.811||8|0.711", "50005|广东|东莞|8754|9.6|3|5.2|12|0.7"});
        const FormulaImport in = ParseFormulaImport(bytes, {"50001|广东|江门|4369|2011|0.811||8|0.711"});
        QStringList accepted;
        for (const ExchangedFormula &f : in.accepted)
            accepted
                << QStringLiteral("%1:%2|%3|%4").arg(f.line).arg(f.record.city, f.record.c, f.record.a1c);
        QCOMPARE(accepted, (QStringList{"1:广州|0.811|", "2:x|0.811|", "3:佛山|0.811|", "5:东莞||5.2"}));
        QCOMPARE(in.refused.size(), 1);
        QCOMPARE(in.refused[0].line, 4);
        QCOMPARE(in.refused[0].reason, QStringLiteral("[市/地]不能以双引号开头，请修改！"));

        // An own file holding a stray text from an earlier import, then this import, then the
        // export of it all read back: nothing new.
        UserFormulaFile file(m_dir.filePath(QStringLiteral("meaning.txt")));
        // Here the stray text, 9 in the unused a1c, is in the user's own line. Code 50001 is
        // taken, so the four imported formulas get 50002 to 50005.
        file.SetLines({"50001|广东|江门|4369|2011|0.811|9|8|0.711"});
        QCOMPARE(AppendImportedFormulas(file, in.accepted), (QList<int>{50002, 50003, 50004, 50005}));
        // The file now holds one own and four imported formulas, so the export has five rows and
        // each is refused as a duplicate, the one with the stray 9 included.
        const FormulaImport again = ParseFormulaImport(ExportFormulasCsv(file.Lines()).csv, file.Lines());
        QVERIFY(again.accepted.isEmpty());
        QCOMPARE(again.refused.size(), 5);
        const FormulaImport sameFile = ParseFormulaImport(bytes, file.Lines());
        QVERIFY(sameFile.accepted.isEmpty());
    }

    void importHeaders_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("error"); // empty: the row comes in
        QTest::newRow("Chinese")
            << "省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,指数n,出处,备注"
            << "";
        QTest::newRow("English of earlier exports") << "province,city,unit,style,log,a1,c,a1c,b,n,source,note"
                                                    << "";
        // The capital A in 系数A1 and the absent note column must not matter; the order of the names
        // decides where each value is taken from.
        QTest::newRow("Chinese, reordered, without note")
            << "省份,强度单位,城市,公式样式,对数,系数A1,系数c,系数a1c,系数b,指数n,出处"
            << "";
        QTest::newRow("Chinese without n")
            << "省份,城市,强度单位,公式样式,对数,系数a1,系数c,系数a1c,系数b,n值,出处,备注"
            << "CSV文件的标题行缺少列“指数n”";
    }
    // Both headers are read; the columns are found by name, and a missing one is named as the
    // export writes it.
    void importHeaders()
    {
        QFETCH(QString, header);
        QFETCH(QString, error);
        // The data row has to follow its header's column order. The swapped header has no note
        // column, so its row ends with the source, while the other row ends with a comma for an
        // empty note.
        const bool swapped = header.startsWith(QStringLiteral("省份,强度单位"));
        const QString row =
            swapped ? QStringLiteral("广东,L/s.ha,广州,样式一,lg,2011,0.811,,8,0.711,广州市水务局")
                    : QStringLiteral("广东,广州,L/s.ha,样式一,lg,2011,0.811,,8,0.711,广州市水务局,");
        const QByteArray csv = QByteArray("\xEF\xBB\xBF") + (header + "\r\n" + row + "\r\n").toUtf8();
        // Both outcomes are checked: a parse that returns must belong to a row without an expected
        // error, and one that throws must carry exactly the expected text.
        try {
            const FormulaImport in = ParseFormulaImport(csv, {});
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(in.refused.isEmpty());
            QCOMPARE(in.accepted.size(), 1);
            const ExchangedFormula &f = in.accepted[0];
            QCOMPARE(f.line, 2);
            QCOMPARE((QStringList{f.record.province, f.record.city, QString::number(f.record.type),
                                  f.record.a1, f.record.c, f.record.b, f.record.n, f.source}),
                     (QStringList{"广东", "广州", "4369", "2011", "0.811", "8", "0.711", "广州市水务局"}));
        } catch (const RlError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void importRefusesOtherFiles()
    {
        // A table that is no formula list must throw instead of coming back as an empty import or
        // as refused rows. The first has no known column; the second has three real ones but lacks
        // the rest.
        QVERIFY_THROWS_EXCEPTION(RlError, ParseFormulaImport("a,b,c\n1,2,3\n", {}));
        QVERIFY_THROWS_EXCEPTION(RlError, ParseFormulaImport("province,city,unit\n", {}));
    }

    // The share folder: a leftover is replaced, 信息.txt in GBK with CR LF, attachments under bare
    // names (a deleted one skipped), the archive beside them holding everything else.
    // A TMPDIR naming a folder that does not exist puts the share folder in the system's temporary
    // folder, never in the current one.
    void shareFolderWithoutTmpdir()
    {
        // The variable holds for the whole process, so it is put back before the first check: a
        // failing QVERIFY returns at once, and later tests would otherwise run with the false
        // folder.
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArrayLiteral("/nonexistent-rainledger-tmp"));
        const QString folder = ShareFolderPath();
        qputenv("TMPDIR", saved);
        QVERIFY2(QFileInfo(folder).isAbsolute(), qPrintable(folder));
        QCOMPARE(QFileInfo(folder).absolutePath(), QStringLiteral("/tmp"));
    }

    void shareArchive()
    {
        QDir(ShareFolderPath()).mkpath(QStringLiteral("old"));
        WriteAll(ShareFolderPath() + QStringLiteral("/old/leftover.txt"), "x");
        const QString a = m_dir.filePath(QStringLiteral("照片.png"));
        WriteAll(a, "PNG!");
        // The members go by position: message, source, attachments, formula lines, contact. The
        // second attachment is never created, which stands for a file deleted after it was chosen.
        ShareRequest r{QStringLiteral("新公式"),
                       QStringLiteral("2021年文件"),
                       {a, m_dir.filePath(QStringLiteral("deleted.pdf"))},
                       {QStringLiteral("// c"), QStringLiteral("50001|广东|广州|4369|2011|0.811||8|0.711")},
                       QStringLiteral("13800138000")};
        const QString archive = PrepareShareArchive(r);
        QCOMPARE(archive, ShareFolderPath() + QStringLiteral("/13800138000.zip"));
        QCOMPARE(QDir(ShareFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"13800138000.zip", "信息.txt", "照片.png"}));
        const QByteArray info = GbkLines({"手机=13800138000", "留言=新公式", "出处=2021年文件", "// c",
                                          "50001|广东|广州|4369|2011|0.811||8|0.711"});
        QCOMPARE(ReadAll(ShareFolderPath() + QStringLiteral("/信息.txt")), info);

        // The archive lies in the folder it packs, so the unpacked list also proves that it does
        // not contain itself.
        QTemporaryDir unpacked;
        UnpackZip(ReadAll(archive), unpacked.path());
        QCOMPARE(QDir(unpacked.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"信息.txt", "照片.png"}));
        QCOMPARE(ReadAll(unpacked.filePath(QStringLiteral("信息.txt"))), info);
        QCOMPARE(ReadAll(unpacked.filePath(QStringLiteral("照片.png"))), QByteArray("PNG!"));

        RemoveShareFolder();
        QVERIFY(!QFileInfo::exists(ShareFolderPath()));
        // The contact becomes the archive's file name, so one with path separators has to be
        // refused, or the archive would land outside the share folder.
        r.contact = QStringLiteral("../../x");
        QVERIFY_THROWS_EXCEPTION(RlError, PrepareShareArchive(r));
        // An empty contact is allowed and leaves just the extension as the name. The folder lies
        // outside m_dir, so the test has to remove it itself at the end.
        r.contact.clear();
        QCOMPARE(QFileInfo(PrepareShareArchive(r)).fileName(), QStringLiteral(".zip"));
        RemoveShareFolder();
    }

    void upload_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("text") << QStringLiteral("收到，谢谢！").toUtf8();
        // An empty body is still a success; the caller gets true with an empty text.
        QTest::newRow("empty") << QByteArray();
    }
    // One multipart part named "file" with the archive's name, type and bytes; the body comes back as text.
    void upload()
    {
        QFETCH(QByteArray, reply);
        ShareTestServer server;
        server.reply = reply;
        const QString path = m_dir.filePath(QStringLiteral("139.zip"));
        // The contents hold a line break followed by two dashes, the way a multipart boundary
        // begins, so the part comes back whole only if the real boundary is matched in full. The
        // -1 leaves out the terminating zero.
        static const char bytes[] = "PK\x03\x04 zip bytes\r\n--not a boundary";
        WriteAll(path, QByteArray(bytes, sizeof bytes - 1));
        HttpPostFile post;
        // The spy is attached before start() so that no signal is missed. wait() runs the event
        // loop that the transfer needs and gives up after ten seconds; the signal carries a
        // success flag and then a text.
        QSignalSpy done(&post, &HttpPostFile::finished);
        post.start(path, QUrl(server.url()));
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().at(0).toBool(), true);
        QCOMPARE(done.first().at(1).toString(), QString::fromUtf8(reply));
        QVERIFY(server.request.startsWith("POST /upload.php HTTP/1.1\r\n"));
        QVERIFY(server.header("Content-Type").startsWith("multipart/form-data; boundary="));
        const auto parts = server.parts();
        QCOMPARE(parts.size(), 1);
        QVERIFY(
            parts[0].first.contains("Content-Disposition: form-data; name=\"file\"; filename=\"139.zip\""));
        QVERIFY(parts[0].first.contains("Content-Type: application/zip"));
        QCOMPARE(parts[0].second, ReadAll(path));
    }

    void uploadFailures()
    {
        const QString path = m_dir.filePath(QStringLiteral("139.zip"));
        WriteAll(path, "zip");
        {
            ShareTestServer server;
            // The address is taken while the server still listens, since its port belongs to that.
            // The wording of a refused connection comes from below this code, so the test asks
            // just for some text.
            const QString url = server.url();
            server.close(); // nothing listens there now
            HttpPostFile post;
            QSignalSpy done(&post, &HttpPostFile::finished);
            post.start(path, QUrl(url));
            QVERIFY(done.wait(10000));
            QCOMPARE(done.first().at(0).toBool(), false);
            QVERIFY(!done.first().at(1).toString().isEmpty());
        }
        {
            ShareTestServer server;
            server.status = "500 Internal Server Error";
            // The body of an error reply is not passed on: the user sees the status line instead
            // of HTML.
            server.reply = "<html>Internal Server Error</html>";
            HttpPostFile post;
            QSignalSpy done(&post, &HttpPostFile::finished);
            post.start(path, QUrl(server.url()));
            QVERIFY(done.wait(10000));
            QCOMPARE(done.first().at(0).toBool(), false);
            QCOMPARE(done.first().at(1).toString(),
                     QStringLiteral("服务器返回错误 HTTP 500 Internal Server Error"));
        }
        {
            ShareTestServer server;
            server.silent = true;
            HttpPostFile post;
            // The short limit keeps the test quick and shows that the message gives it in seconds,
            // 300 ms as 0.3.
            post.setTimeoutMs(300);
            QSignalSpy done(&post, &HttpPostFile::finished);
            post.start(path, QUrl(server.url()));
            QVERIFY(done.wait(10000));
            QCOMPARE(done.first().at(0).toBool(), false);
            QCOMPARE(done.first().at(1).toString(), QStringLiteral("连接服务器超时（0.3秒无响应）"));
        }
        {
            ShareTestServer server;
            server.silent = true;
            HttpPostFile post;
            QSignalSpy done(&post, &HttpPostFile::finished);
            post.start(path, QUrl(server.url()));
            // Waits until the server has counted the request, so that cancel() meets a transfer
            // under way and not one that has yet to be sent.
            QTRY_COMPARE(server.requests, 1);
            post.cancel();
            // finished may be emitted inside cancel(). wait() looks for a further signal, so
            // calling it then would time out; hence the count is tested first.
            QVERIFY(done.count() == 1 || done.wait(10000));
            QCOMPARE(done.first().at(1).toString(), QStringLiteral("分享已取消"));
        }
    }

    void endpointIsTheBuildSetting()
    {
        QCOMPARE(ShareEndpoint().scheme(), QStringLiteral("https"));
        // The upload script sits beside the update script on the maker's host.
        QVERIFY2(ShareEndpoint().path().endsWith(QStringLiteral("/zb_users/upload/rain_ledger/upload.php")),
                 qPrintable(ShareEndpoint().toString()));
        SetShareEndpointForTesting(QUrl(QStringLiteral("http://127.0.0.1:1/x")));
        QCOMPARE(ShareEndpoint().port(), 1);
        // An empty address takes the override away and brings the built-in one back. The override
        // outlives the call that set it, so it must not be left in place.
        SetShareEndpointForTesting(QUrl());
        QCOMPARE(ShareEndpoint().scheme(), QStringLiteral("https"));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOwnFormula)
#include "test_ownformula.moc"
