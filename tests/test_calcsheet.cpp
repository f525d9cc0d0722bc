// The calculation sheet as PDF, read back with poppler's pdftotext: for each simple mode the
// inputs, the formula's source and every step of the report; a long segment table running over
// pages with its header on each; the fonts embedded; the CLI's --pdf option.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "detail/DetailCalc.h"
#include "detail/Elevations.h"
#include "detail/SegmentTable.h"
#include "output/CalcSheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// A tool that cannot be started, runs out of time or exits with an error gives an empty text, so
// callers have to check that they got something.
QString runTool(const QString &tool, const QStringList &args)
{
    const ProgramRun r = RunProgram(tool, args);
    return r.code == 0 ? r.out : QString();
}

// The text of the PDF's pages, as laid out.
QStringList pdfPages(const QString &pdf)
{
    // The tool writes to standard output because of the "-", and ends each page with a form feed:
    // three pages split into four pieces, the last one empty.
    QStringList pages =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // Empty output splits into one empty piece, which is dropped here too, so a failed run gives
    // an empty list and not one blank page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every font of the PDF as pdffonts lists it, and whether it is embedded.
QList<std::pair<QString, bool>> pdfFonts(const QString &pdf)
{
    QList<std::pair<QString, bool>> fonts;
    const QStringList lines = runTool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    // The first two lines are the column titles and the rule below them.
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // The columns are counted from the end because the type may hold a space. In "Name CID
        // TrueType Identity-H yes yes yes 12 0" there are 9 words, and index 9 - 5 = 4 is the
        // first "yes", the emb column.
        if (f.size() >= 6) // name ... emb sub uni object generation
            fonts.append({f.first(), f.at(f.size() - 5) == QLatin1String("yes")});
    }
    return fonts;
}
} // namespace

// The tests share one engine on a copied fixture catalogue, write their PDFs into one temporary
// folder and read them back as text. initTestCase has to succeed first, since request() selects a
// city in that engine.
class TestCalcSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stands between the folder and the engine because members are destroyed in reverse order: the
    // engine goes before the catalogue it was given a pointer to, and the folder with the opened
    // file goes last.
    FormulaCatalogue m_db;
    StormCalcEngine m_engine;
    // In the order project name, designer, checker, date; simpleModes looks for them behind the
    // labels 工程名称, 设计 and 校对.
    const CalcSheetInfo m_info{QStringLiteral("滨河路雨水工程"), QStringLiteral("王工"),
                               QStringLiteral("李工"), QStringLiteral("2026-12-15")};

    // Starts from the designed defaults, lays those of the mode over them and turns the texts into
    // a request, so a test changes only the fields it is about. It also selects the city in the
    // shared engine, which therefore stands on the city of the latest call; make the request right
    // before calculating with it.
    CalcRequest request(const QString &city, CalcMode mode)
    {
        FieldTexts f = DesignedFieldDefaults();
        ApplyModeDefaults(mode, f);
        CalcRequest r = RequestForMode(mode, f);
        r.pipeMaterial = QStringLiteral("测试塑料管");
        r.province = QStringLiteral("测试省");
        r.city = city;
        r.formulaIndex = 0;
        m_engine.SelectCity(r.province, city);
        return r;
    }

    // Runs the program on the engine fixture and returns its standard error, for the failure
    // message; *code gets the exit code, -1 after a crash or time-out. The user file named here is
    // created by no test, so no formulas of a user can slip into the results.
    QString cli(const QStringList &args, int *code)
    {
        const ProgramRun r =
            RunCli(args + QStringList{QStringLiteral("--catalogue"), kEngineDb, QStringLiteral("--user-file"),
                                      m_dir.filePath(QStringLiteral("none.txt"))});
        *code = r.code;
        return r.err;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The copy goes into m_dir, because the catalogue holds its file exclusively and the
        // build's fixture must stay as it is.
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        m_engine.AttachCatalogue(&m_db);
    }

    // Each row gives a city, a mode and the texts its sheet must hold. The first three rows leave
    // P and t empty, so they also pin the defaults of the modes, such as the P of 5 years for one
    // outlet.
    void simpleModes_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<CalcMode>("mode");
        QTest::addColumn<QString>("P"); // empty: the mode's default
        QTest::addColumn<QString>("t");
        QTest::addColumn<QStringList>("expected"); // besides the report's steps
        // Shared by the rows that calculate with the formula of 平城. The heading 四、选用管道 belongs
        // here because a pipe is sized for each of them.
        const QStringList formula = {QStringLiteral("公式出处：测试手册"), QStringLiteral("适用地区：全市"),
                                     QStringLiteral("公式：q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"),
                                     QStringLiteral("四、选用管道")};
        QTest::newRow("roof, one outlet")
            << "平城" << CalcMode::RoofSingleOutlet << ""
            << ""
            << formula + QStringList{QStringLiteral("重现期 P 5 年"), QStringLiteral("流量校正系数 k 1 —"),
                                     QStringLiteral("排出管坡度 i 10 ‰")};
        QTest::newRow("roof, several outlets")
            << "平城" << CalcMode::RoofSeveralOutlets << ""
            << ""
            << formula +
                   QStringList{QStringLiteral("悬吊管坡度 i 10 ‰"), QStringLiteral("悬吊管 测试塑料管 0.8")};
        QTest::newRow("outdoor estimate")
            << "平城" << CalcMode::OutdoorEstimate << ""
            << ""
            << formula + QStringList{QStringLiteral("汇水面积 F 500 m²"), QStringLiteral("降雨历时 t 20 min"),
                                     QStringLiteral("管道 测试塑料管 1.0")};
        // This city answers from a table, so the sheet names a data source in place of a formula.
        // P and t are given because the look-up depends on them, and the shared formula texts are
        // left out.
        QTest::newRow("table lookup")
            << "查表城" << CalcMode::OutdoorEstimate << "5.9"
            << "10.7"
            << QStringList{QStringLiteral("数据出处：查表来源"), QStringLiteral("适用地区：查表区"),
                           QStringLiteral("在数据库中查询到测试省-查表城暴雨强度：")};
    }

    // The sheet holds the report's steps word for word, the inputs with units, the formula's
    // source and the title block; its fonts are embedded.
    void simpleModes()
    {
        QFETCH(QString, city);
        QFETCH(CalcMode, mode);
        QFETCH(QString, P);
        QFETCH(QString, t);
        QFETCH(QStringList, expected);
        CalcRequest r = request(city, mode);
        // Set after request() has filled in the defaults, which would otherwise overwrite the
        // row's value.
        if (!P.isEmpty())
            r.fields.EditRepeatYear = P;
        if (!t.isEmpty())
            r.fields.EditStormTime = t;
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        // Named by the mode, so the two outdoor rows write to the same file, the later over the
        // earlier. That does no harm, as each row reads its PDF back before the next one starts.
        const QString pdf = m_dir.filePath(QStringLiteral("mode%1.pdf").arg(TraitsOf(mode).number));
        WriteCalcSheetPdf(SimpleCalcSheet(m_info, mode, res), pdf);

        const QStringList pages = pdfPages(pdf);
        QVERIFY(!pages.isEmpty());
        // The -layout option pads columns with runs of spaces; reducing each run to one lets a
        // label, value and unit be found as one phrase, such as "重现期 P 5 年".
        const QString text = pages.join(QLatin1Char(' ')).simplified();
        // The steps: every line from the first calculation heading on.
        const QStringList report = res.report.split(QStringLiteral("\r\n"));
        // indexOf with a regular expression has to match the whole line, hence the ".*" at the
        // end. The lines before this heading are not compared word for word; the expected texts of
        // the row cover inputs and source.
        const qsizetype first = report.indexOf(QRegularExpression(QStringLiteral("^(\\[|计算 ：).*")));
        // Rejects both -1, no heading found, and 0, a report that starts with its steps and has
        // nothing ahead of them.
        QVERIFY(first > 0);
        int steps = 0;
        for (const QString &line : report.mid(first)) {
            if (line.trimmed().isEmpty())
                continue;
            QVERIFY2(text.contains(line.simplified()), qPrintable(line));
            ++steps;
        }
        // Keeps the loop from passing on a report that holds a heading and little else.
        QVERIFY(steps >= 4);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e));
        // A looked-up intensity has no fraction to draw, so the panel's text has to appear in its
        // place.
        if (!res.display.fractionVisible) { // the looked-up value in place of the fraction
            QVERIFY(text.contains(res.display.panelText));
            QVERIFY(!text.contains(QStringLiteral("选用管道"))); // nothing was sized
        }
        for (const QString &e :
             {QStringLiteral("工程名称 滨河路雨水工程"), QStringLiteral("设计 王工"),
              QStringLiteral("校对 李工"), QStringLiteral("2026-12-15"), TraitsOf(mode).name})
            QVERIFY2(text.contains(e), qPrintable(e));
        // The spaces are taken out because pdftotext may drop the narrow ones around the numbers.
        // remove() changes the string it is called on, so it works on a copy. The total is the
        // number of pages pdftotext found, which checks the sheet's own count.
        QVERIFY(QString(pages.first())
                    .remove(QLatin1Char(' '))
                    .contains(QStringLiteral("第1页共%1页").arg(pages.size())));

        const auto fonts = pdfFonts(pdf);
        // Without this, a pdffonts that failed to run would leave the loop empty and the test
        // would pass.
        QVERIFY(!fonts.isEmpty());
        for (const auto &[name, embedded] : fonts)
            QVERIFY2(embedded, qPrintable(name));
    }

    // 200 segments run over several landscape pages, the header row on each; the last page
    // ends with the totals.
    void longSegmentTable()
    {
        SegmentTable table;
        for (int i = 0; i < 200; ++i) {
            SegmentEntry e;
            // Lengths run from 20 to 26 and start over, row 7 having 26 and row 8 again 20, so
            // neighbouring rows differ and a swapped pair shows.
            e.length = QString::number(20 + i % 7);
            e.area = QStringLiteral("5");
            e.material = QStringLiteral("测试塑料管");
            QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
        }
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::OutdoorDetailed);
        r.pipeMaterial = QStringLiteral("测试塑料管");
        // The segments are entered but not calculated yet, and such a table must be refused, not
        // printed with empty results.
        QVERIFY_THROWS_EXCEPTION(RlError, DetailCalcSheet(m_info, table, {}, m_engine, r, {}, {}));
        DetailTotals totals;
        QCOMPARE(int(MyCalcFuncDetail(table, totals, m_engine, r).status), int(DetailCalcStatus::Ok));
        const QString pdf = m_dir.filePath(QStringLiteral("detail.pdf"));
        // Calculated again to keep the outcome, because the sheet needs its segment formulas and
        // used formulas beside the table and the totals.
        const DetailCalcOutcome outcome = MyCalcFuncDetail(table, totals, m_engine, r);
        WriteCalcSheetPdf(DetailCalcSheet(m_info, table, totals, m_engine, r, outcome.segmentFormulas,
                                          outcome.usedFormulas),
                          pdf);

        const QStringList pages = pdfPages(pdf);
        // Makes sure that the table really breaks over pages; on a single page the header check
        // below would prove little.
        QVERIFY(pages.size() >= 4);
        for (int i = 0; i < pages.size(); ++i) {
            const QString page = pages.at(i).simplified();
            QVERIFY2(page.contains(QStringLiteral("管段编号")) && page.contains(QStringLiteral("排水能力")),
                     qPrintable(QString::number(i + 1)));
            // pdftotext drops the narrow spaces of "第 1 页 共 7 页".
            QVERIFY(QString(page)
                        .remove(QLatin1Char(' '))
                        .contains(QStringLiteral("第%1页共%2页").arg(i + 1).arg(pages.size())));
        }
        const QString all = pages.join(QLatin1Char(' ')).simplified();
        // Rows whole and in order, as the table holds them.
        qsizetype at = 0;
        // Two neighbours at the start, one row in the middle and the last two. Each search begins
        // where the row before was found, so a row out of order is not found and at becomes -1.
        for (int row : {1, 2, 100, 199, 200}) {
            QStringList cells = table.rowCells(row);
            at = all.indexOf(cells.join(QLatin1Char(' ')).simplified(), at);
            QVERIFY2(at >= 0, qPrintable(cells.join(QLatin1Char(' '))));
        }
        // Looked for on the last page only, so totals printed before the end of the table would
        // fail.
        QVERIFY(pages.last().simplified().contains(QStringLiteral("管段总长度：%1 m 区域总面积：%2 ha")
                                                       .arg(totals.totalPipeLength, totals.totalArea)));
        QVERIFY(pages.first().contains(QStringLiteral("公式出处：测试手册")));
    }

    // A line with elevations and findings: the elevation table and the findings follow the
    // segment table, numbered on, before any extra section.
    void detailSheetWithElevationsAndChecks()
    {
        SegmentTable table;
        // Both pipes are alike except for the ground elevation, which falls along the line from
        // the starting 100 set below to 99.8 and 99.7.
        for (const char *ground : {"99.8", "99.7"}) {
            SegmentEntry e;
            e.length = QStringLiteral("40");
            e.area = QStringLiteral("500");
            e.material = QStringLiteral("测试塑料管");
            e.slope = QStringLiteral("3");
            e.groundElevation = QString::fromLatin1(ground);
            QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
        }
        // Start ground level, start depth and the way pipes join; the sheet has to repeat all
        // three in one sentence, with Crown written as 管顶平接.
        table.setLineElevation({QStringLiteral("100"), QStringLiteral("0.5"), PipeConnection::Crown});
        const CalcRequest r = request(QStringLiteral("平城"), CalcMode::OutdoorDetailed);
        DetailTotals totals;
        const DetailCalcOutcome outcome = MyCalcFuncDetail(table, totals, m_engine, r);
        QCOMPARE(int(outcome.status), int(DetailCalcStatus::Ok));
        // The input has to breach at least one check. Otherwise the section 五、设计校核 would have
        // nothing to show and the loop over the findings at the end would test nothing.
        QVERIFY(!outcome.checks.empty());
        CalcSheet sheet = DetailCalcSheet(m_info, table, totals, m_engine, r, outcome.segmentFormulas,
                                          outcome.usedFormulas, outcome.checks);
        // A title and one column heading without rows are enough here, since only the number given
        // to the section is checked.
        sheet.extraTables.push_back(
            {QStringLiteral("多重现期对比"), {QStringLiteral("管段编号")}, {}, {}, {}});
        const QString pdf = m_dir.filePath(QStringLiteral("elevations.pdf"));
        WriteCalcSheetPdf(sheet, pdf);
        const QString all = pdfPages(pdf).join(QLatin1Char(' ')).simplified();

        // Moves forward with every match, so the parts must appear in this order: the segment
        // table is section three, and elevations, checks and the extra table count on from there.
        qsizetype at = 0;
        for (const QString &part : {QStringLiteral("三、管段计算表"), QStringLiteral("四、管线标高"),
                                    QStringLiteral("起点地面标高 100 m，起点埋深 0.5 m，管顶平接"),
                                    QStringLiteral("五、设计校核"), QStringLiteral("六、多重现期对比")}) {
            at = all.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(part));
        }
        for (int row : {1, 2}) {
            // The elevation table repeats the segment number before its own cells, so the expected
            // row is put together the same way.
            const QString cells =
                (QStringList{table.cell(row, SegmentColumn::Number)} + table.elevationCells(row)).join(u' ');
            QVERIFY2(all.contains(cells), qPrintable(cells));
        }
        for (const DesignCheckFinding &f : outcome.checks)
            QVERIFY2(all.contains(f.message), qPrintable(f.message));
    }

    // An extra section (the comparison of return periods) follows the sheet's own.
    void extraSection()
    {
        const CalcResult res =
            m_engine.MyCalcFuncMain(request(QStringLiteral("平城"), CalcMode::OutdoorEstimate));
        CalcSheet sheet = SimpleCalcSheet(m_info, CalcMode::OutdoorEstimate, res);
        // The title carries no number, because the sheet adds it: an outdoor estimate ends with
        // 四、选用管道, so this table becomes 五. In the detailed sheet above, the same title gets 六.
        sheet.extraTables.push_back(
            {QStringLiteral("多重现期对比"),
             {QStringLiteral("重现期\n年"), QStringLiteral("设计流量\nL/s")},
             {{QStringLiteral("2"), QStringLiteral("7.5")}, {QStringLiteral("10"), QStringLiteral("11.25")}},
             QString(),
             {}});
        const QString pdf = m_dir.filePath(QStringLiteral("extra.pdf"));
        WriteCalcSheetPdf(sheet, pdf);
        const QString text = pdfPages(pdf).join(QLatin1Char(' ')).simplified();
        QVERIFY(text.contains(QStringLiteral("五、多重现期对比")));
        // The second row in one piece: both cells stand side by side on the same line.
        QVERIFY(text.contains(QStringLiteral("10 11.25")));
    }

    // Covers the two stages at which a sheet can be refused: building it, from a failed result or
    // an empty table, and writing it, to a path that cannot become a file.
    void refusals()
    {
        CalcResult failed;
        failed.status = CalcStatus::InputError;
        QVERIFY_THROWS_EXCEPTION(RlError, SimpleCalcSheet(m_info, CalcMode::RoofSingleOutlet, failed));
        QVERIFY_THROWS_EXCEPTION(RlError,
                                 DetailCalcSheet(m_info, SegmentTable(), {}, m_engine,
                                                 request("平城", CalcMode::OutdoorDetailed), {}, {}));

        // A failed write leaves the earlier file as it was.
        const CalcResult res =
            m_engine.MyCalcFuncMain(request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet));
        // This sheet is built from a successful calculation, so a throw below can only come from
        // the path.
        const CalcSheet sheet = SimpleCalcSheet(m_info, CalcMode::RoofSingleOutlet, res);
        // Nothing has created the folder "no", so the file has no place to go.
        QVERIFY_THROWS_EXCEPTION(RlError,
                                 WriteCalcSheetPdf(sheet, m_dir.filePath(QStringLiteral("no/such/x.pdf"))));
        // The path is an existing folder, which must not be replaced by a file.
        QVERIFY_THROWS_EXCEPTION(RlError, WriteCalcSheetPdf(sheet, m_dir.path()));
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("name");
        QTest::newRow("project") << "滨河路 雨水"
                                 << "滨河路 雨水 计算书.pdf";
        // A name of blanks counts as no name, so neither the blanks nor a separating space remain.
        QTest::newRow("none") << "  "
                              << "计算书.pdf";
        // Leading dots are dropped, and "/" and ":" turn into "_": "../a/b:c" becomes "_a_b_c",
        // which can no longer lead out of the chosen folder.
        QTest::newRow("path characters") << "../a/b:c"
                                         << "_a_b_c 计算书.pdf";
    }

    void proposedName()
    {
        QFETCH(QString, project);
        QFETCH(QString, name);
        QCOMPARE(CalcSheetProposedName(project), name);
    }

    // calc and detail write the same sheet with --pdf; the title block from the options.
    void cliPdf()
    {
        const QString csv = m_dir.filePath(QStringLiteral("line.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n"
                               "30,0.01,3,0.65,测试塑料管,10\n40,0.02,3,0.65,测试塑料管,10\n")
                    .toUtf8());
        // Closing flushes the buffered text; the program started below would otherwise read an
        // empty or partial file.
        f.close();
        const QStringList title = {QStringLiteral("--project"),  QStringLiteral("北环路"),
                                   QStringLiteral("--designer"), QStringLiteral("赵工"),
                                   QStringLiteral("--checker"),  QStringLiteral("钱工"),
                                   QStringLiteral("--date"),     QStringLiteral("2026-12-01")};
        // Kept apart from the title options so that the later runs can leave those out.
        const QStringList city = {QStringLiteral("--province"), QStringLiteral("测试省"),
                                  QStringLiteral("--city"),     QStringLiteral("平城"),
                                  QStringLiteral("--material"), QStringLiteral("测试塑料管")};
        int code = -1;
        const QString calcPdf = m_dir.filePath(QStringLiteral("calc.pdf"));
        QString err = cli(QStringList{QStringLiteral("calc"), QStringLiteral("--mode"), QStringLiteral("3"),
                                      QStringLiteral("--pdf"), calcPdf} +
                              city + title,
                          &code);
        QVERIFY2(code == 0, qPrintable(err));
        QString text = pdfPages(calcPdf).join(QLatin1Char(' ')).simplified();
        for (const QString &e :
             {QStringLiteral("工程名称 北环路"), QStringLiteral("设计 赵工"), QStringLiteral("校对 钱工"),
              QStringLiteral("2026-12-01"), QStringLiteral("[管道计算(充满度1.0)]")})
            QVERIFY2(text.contains(e), qPrintable(e));

        const QString detailPdf = m_dir.filePath(QStringLiteral("line.pdf"));
        // Run without the title options, which is what lets the date check below see the default.
        err =
            cli(QStringList{QStringLiteral("detail"), csv, QStringLiteral("--pdf"), detailPdf} + city, &code);
        QVERIFY2(code == 0, qPrintable(err));
        text = pdfPages(detailPdf).join(QLatin1Char(' ')).simplified();
        // 30 m and 40 m from the two CSV rows, written with two decimals.
        QVERIFY(text.contains(QStringLiteral("管段总长度：70.00 m")));
        // Without --date the sheet is dated today.
        QVERIFY(text.contains(QDate::currentDate().toString(Qt::ISODate)));

        // A folder is no file name: refused before anything is calculated.
        cli(QStringList{QStringLiteral("calc"), QStringLiteral("--pdf"), m_dir.path()} + city, &code);
        // The exact code matters: a crash or time-out would give -1, and a mere "not 0" would
        // accept that as a refusal.
        QCOMPARE(code, 2);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc file has
// to be included below it; without that the program does not link.
QTEST_MAIN(TestCalcSheet)
#include "test_calcsheet.moc"
