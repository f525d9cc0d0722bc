// Segment networks: links between segments, the calculation down a tree, and the links in the
// segment data file and the CSV.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/TextFile.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentClipboard.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"
#include "output/CalcSheet.h"
#include "output/XlsxExport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace C = SegmentColumn;

namespace
{

// s holds length in m, area in ha, runoff coefficient and slope in ‰, in that order; the return
// period and material are the same for all rows. A failed QVERIFY here returns only from this
// helper, so the calling test goes on but is marked as failed.
void addSegment(SegmentTable &t, const QStringList &s)
{
    SegmentEntry e;
    e.length = s.at(0);
    e.lengthUnit = QStringLiteral("m");
    e.area = s.at(1);
    e.areaUnit = QStringLiteral("ha");
    e.returnPeriod = QStringLiteral("2");
    e.runoff = s.at(2);
    e.material = QStringLiteral("混凝土管");
    e.slope = s.at(3);
    QVERIFY(t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
}

// Two branches of two segments (rows 1-2 and 3-4) join the main line of three (rows 5-7) at
// row 5. Branch 1-2 is long and flat, so its arrival governs row 5's time although row 4 is the
// row above it.
SegmentTable yNetwork()
{
    SegmentTable t;
    const QList<QStringList> rows = {{"120", "0.6", "0.7", "2"},   {"150", "0.4", "0.6", "2"},
                                     {"30", "0.8", "0.5", "6"},    {"40", "0.5", "0.8", "6"},
                                     {"70", "0.9", "0.65", "2.5"}, {"45", "0.3", "0.55", "2.5"},
                                     {"55", "0.7", "0.6", "2"}};
    for (const QStringList &r : rows)
        addSegment(t, r);
    // Rows without a call keep the default link to the next row. Row 5 is also the row after row
    // 4, so only the link of row 2 makes this table differ from a plain line.
    t.setDownstream(2, 5);
    t.setDownstream(4, 5);
    return t;
}

// The column order has to match the expected rows in yNetworkByHand. Cells are compared as text,
// so the number of decimals is checked as well.
QStringList rowResults(const SegmentTable &t, int r)
{
    QStringList out;
    for (int c :
         {C::TransferredArea, C::ConfluenceTime, C::PipeTime, C::Intensity, C::MeanRunoff, C::UnitFlow,
          C::DesignFlow, C::DesignDiameter, C::CalcDiameter, C::Velocity, C::Capacity, C::Fall})
        out << t.cell(r, c);
    return out;
}

} // namespace

// The tests share one engine and one temporary directory, but each builds its own table, so a link
// changed in one test does not reach the next.
class TestNetwork : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StormCalcEngine> m_engine;

    // The storm time of 10 is the t1 that head segments start with, seen as 10.000 in their
    // confluence time. Province and city are the pair selected on the engine in initTestCase.
    CalcRequest request() const
    {
        const CalcModeTraits &m = TraitsOf(CalcMode::OutdoorDetailed);
        CalcRequest r;
        r.mode = CalcMode::OutdoorDetailed;
        r.fields.EditStormTime = QStringLiteral("10");
        r.fields.EditHengGuanPoDu = QStringLiteral("3.0");
        // Both button values come from the traits of the mode, so the request stays in step with
        // the mode it names.
        r.btn_StormTime = m.btn_StormTime;
        r.btn_HengGuanPoDu = m.btn_HengGuanPoDu;
        r.province = QStringLiteral("测试省");
        r.city = QStringLiteral("测试市");
        r.pipeMaterial = QStringLiteral("混凝土管");
        return r;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_engine = std::make_unique<StormCalcEngine>();
        const CatalogueOpenResult opened = OpenFixtureCopy(*m_engine, kDetailDb, m_dir);
        QVERIFY2(opened.ok(), qPrintable(opened.message));
        m_engine->SelectCity(QStringLiteral("测试省"), QStringLiteral("测试市"));
    }
    // The engine is released while m_dir still exists; the directory is removed only when the test
    // object is destroyed.
    void cleanupTestCase() { m_engine.reset(); }

    void yNetworkByHand()
    {
        SegmentTable t = yNetwork();
        // One link that skips a row is enough: row 2 flows into row 5 instead of row 3.
        QVERIFY(t.hasLinks());
        DetailTotals totals;
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Ok));
        // By hand, q = 2001(1 + 0.811 lg P)/(t + 8)^0.711 at P = 2, n = 0.013 full pipes:
        // T = Σ(A + T) of the segments flowing in; ψ̄ = (ψA + Σ ψ̄u(Au + Tu))/(A + T); t = t1 at a
        // head, else the largest t + t2 flowing in (row 5: 12.326 + 2.574 from row 2, not
        // 10.389 + 0.448 from row 4).
        const QList<QStringList> expected = {
            {"0.0000", "10.000", "2.326", "318.87", "0.700", "223.21", "133.93", "d500", "500", "0.86",
             "168.866", "0.240"},
            {"0.6000", "12.326", "2.574", "292.48", "0.660", "193.03", "193.03", "d600", "600", "0.97",
             "274.594", "0.300"},
            {"0.0000", "10.000", "0.389", "318.87", "0.500", "159.44", "127.55", "d400", "400", "1.28",
             "161.315", "0.180"},
            {"0.8000", "10.389", "0.448", "314.06", "0.615", "193.15", "251.09", "d500", "500", "1.49",
             "292.484", "0.240"},
            {"2.3000", "14.900", "0.887", "268.70", "0.639", "171.70", "549.44", "d800", "800", "1.32",
             "661.175", "0.175"},
            {"3.2000", "15.787", "0.570", "261.54", "0.631", "165.03", "577.61", "d800", "800", "1.32",
             "661.175", "0.113"},
            {"3.5000", "16.357", "0.671", "257.17", "0.626", "160.99", "676.16", "d1000", "1000", "1.37",
             "1072.231", "0.110"},
        };
        // The other columns follow from these. Row 1: 120 m at 0.86 m/s takes 2.326 min, 318.87 ×
        // 0.700 = 223.21 per ha, times 0.6 ha gives 133.93, and 2‰ over 120 m falls 0.240 m. Row 2
        // mixes its runoff as (0.6 × 0.4 + 0.7 × 0.6) / 1.0 = 0.660. Table rows count from 1 and
        // the list from 0, hence r - 1.
        for (int r = 1; r <= 7; ++r)
            QCOMPARE(rowResults(t, r), expected.at(r - 1));
        // Every segment counted once.
        QCOMPARE(totals.totalArea, QStringLiteral("4.2000"));
        // The lengths of both branches and the main line together: 120 + 150 + 30 + 40 + 70 + 45 +
        // 55.
        QCOMPARE(totals.totalPipeLength, QStringLiteral("510.00"));
        // The junction's time comes from the first branch; a head segment has none governing.
        QCOMPARE(out.governingUpstream, (std::vector<int>{0, 1, 0, 3, 2, 5, 6}));
        // The line rules compare a segment with what flows into it: the head of the second branch
        // (d400 under the first branch's d600 in the table) steps down from nothing.
        for (const DesignCheckFinding &f : out.checks)
            QVERIFY2(
                !(f.segment == 3 && (f.ruleId == DesignRule::StepDown || f.ruleId == DesignRule::FlowDrop)),
                qPrintable(f.message));
    }

    // Elevations go down one line: over a tree they are refused with a message, nothing computed.
    void elevationsOverANetworkRefused()
    {
        SegmentTable t = yNetwork();
        // A single ground level in one row is enough for the table to count as having elevations.
        t.setCell(5, SegmentColumn::DownGround, QStringLiteral("12.5"));
        QVERIFY(t.hasElevations());
        DetailTotals totals;
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Error));
        QVERIFY2(out.message.contains(QStringLiteral("管网暂不能计算管道标高")), qPrintable(out.message));
    }

    void severalOutletsAreIndependentTrees()
    {
        // Row 2 is an outlet: rows 3.. form a tree of their own, starting again at t1 with nothing
        // carried over.
        SegmentTable t = yNetwork();
        // This cuts the link from row 2 to row 5, so the long branch no longer reaches the main
        // line.
        t.setDownstream(2, SegmentLink::Outlet);
        DetailTotals totals;
        QCOMPARE(int(MyCalcFuncDetail(t, totals, *m_engine, request()).status), int(DetailCalcStatus::Ok));
        // Only the second branch arrives now: 0.8 + 0.5 = 1.3 ha, where the joined network had
        // 2.3.
        QCOMPARE(t.cell(5, C::TransferredArea), QStringLiteral("1.3000"));
        // With the slower branch gone, row 4 sets the time: 10.389 + 0.448 = 10.837 instead of
        // 14.900.
        QCOMPARE(t.cell(5, C::ConfluenceTime), QStringLiteral("10.837"));
        // 1.0 leaves at row 2 and 3.2 at row 7.
        QCOMPARE(totals.totalArea, QStringLiteral("4.2000"));
    }

    void linksEqualToTheLineAreNoNetwork()
    {
        SegmentTable line = yNetwork();
        // These links name what a line does anyway: rows 2 and 4 go to the row below and the last
        // row leaves the network. Written out or left at the default, they must count as the same.
        line.setDownstream(2, 3);
        line.setDownstream(4, 5);
        line.setDownstream(7, SegmentLink::Outlet);
        QVERIFY(!line.hasLinks());
        const QString path = m_dir.filePath(QStringLiteral("line.txt"));
        // The file of a plain line carries no links line, so it looks the same as one from a table
        // where no link was ever set.
        SaveDetailData(line, path);
        QVERIFY(!ReadTextFile(path).lines.join('\n').contains(SegmentLinkHeader()));
    }

    // Insert, delete and move keep the network: links follow the rows that move, what flowed into
    // a deleted segment flows into its downstream one, a new segment flows into the one below it.
    void editsKeepTheLinks_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<int>>("into"); // per row the row it flows into, 0 for none
        QTest::newRow("none") << QString() << QList<int>{2, 5, 4, 5, 6, 7, 0};
        // Row 1 flowed into the deleted row and inherits its target, old row 5, which has moved up
        // to 4.
        QTest::newRow("delete a branch segment") << "delete 2" << QList<int>{4, 3, 4, 5, 6, 0};
        // Both branches lose their target and pass to old row 6, which takes the place of the
        // junction as row 5.
        QTest::newRow("delete the junction") << "delete 5" << QList<int>{2, 5, 4, 5, 6, 0};
        // Row 6 flowed into the deleted outlet and has nothing below it, so it becomes the outlet.
        QTest::newRow("delete the outlet") << "delete 7" << QList<int>{2, 5, 4, 5, 6, 0};
        // The new row 5 flows into the old junction, now row 6. Row 4 flows into the row below it
        // and so runs into the new segment, while the link of row 2 follows the junction to 6.
        QTest::newRow("insert at the junction") << "insert 5" << QList<int>{2, 6, 4, 5, 6, 7, 8, 0};
        // All rows move down by one and the links with them: the branch end, now row 3, flows into
        // 6.
        QTest::newRow("insert at the top") << "insert 1" << QList<int>{2, 3, 6, 5, 6, 7, 8, 0};
        // Rows 2 and 3 change places. Row 1 follows its old target to row 3, and the head, now in
        // row 2, still flows into row 4.
        QTest::newRow("move a branch head up") << "up 3" << QList<int>{3, 4, 5, 5, 6, 7, 0};
        // The old row 6 ends up in row 7 and still flows into the outlet, now above it in row 6.
        // The edit keeps such an upward link; the "above" case of linkErrorsNameTheRow shows that
        // the calculation refuses one.
        QTest::newRow("move the outlet's row up") << "up 7" << QList<int>{2, 5, 4, 5, 7, 0, 6};
    }
    void editsKeepTheLinks()
    {
        QFETCH(QString, edit);
        QFETCH(QList<int>, into);
        SegmentTable t = yNetwork();
        // For the empty edit this gives 0 and none of the branches below runs, so the network is
        // checked as built.
        const int row = edit.section(QLatin1Char(' '), 1).toInt();
        if (edit.startsWith(QLatin1String("delete"))) {
            QVERIFY(t.deleteRow(row));
        } else if (edit.startsWith(QLatin1String("insert"))) {
            SegmentEntry e;
            e.length = QStringLiteral("10");
            e.lengthUnit = QStringLiteral("m");
            e.area = QStringLiteral("0.1");
            e.areaUnit = QStringLiteral("ha");
            e.returnPeriod = QStringLiteral("2");
            e.runoff = QStringLiteral("0.6");
            e.material = QStringLiteral("混凝土管");
            e.slope = QStringLiteral("2");
            // The new segment takes the given row number, and the segment that was there moves
            // down by one.
            QVERIFY(t.acceptEntry(SegmentEntryMode::Insert, row, e).accepted());
        } else if (edit.startsWith(QLatin1String("up"))) {
            QCOMPARE(t.moveRowUp(row), row - 1);
        }
        QList<int> seen;
        // Row 0 holds the headings, so a table of seven segments has eight rows.
        const int n = t.rowCount() - 1;
        for (int r = 1; r <= n; ++r) {
            const int link = t.downstream(r);
            // Brings the stored link to the form of the expected list: the default becomes the row
            // below, or 0 in the last row, and an outlet also becomes 0.
            seen << (link == SegmentLink::Next ? (r < n ? r + 1 : 0) : std::max(link, 0));
        }
        QCOMPARE(seen, into);
    }

    void linkErrorsNameTheRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("link");
        QTest::addColumn<QString>("message");
        // Messages name a segment by its row and the next number, so row 3 is "3-4".
        QTest::newRow("itself") << 3 << 3 << QStringLiteral("第3行管段\"3-4\"汇入它自己，请检查汇入管段！");
        // Row 2 exists but lies above row 4. Segments are calculated from top to bottom, so a
        // target has to come after everything that flows into it.
        QTest::newRow("above")
            << 4 << 2
            << QStringLiteral("第4行管段\"4-5\"汇入上方第2行的管段\"2-3\"：管段须排在它汇入的管段之上！");
        QTest::newRow("missing") << 6 << 9
                                 << QStringLiteral("第6行管段\"6-7\"汇入的第9行管段不存在，请检查汇入管段！");
    }
    void linkErrorsNameTheRow()
    {
        QFETCH(int, row);
        QFETCH(int, link);
        QFETCH(QString, message);
        SegmentTable t = yNetwork();
        // Only one link of a valid network is spoiled, so the error can come from no other row.
        t.setDownstream(row, link);
        DetailTotals totals;
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Error));
        QCOMPARE(out.message, message);
        // The row reported is the one that holds the bad link, not the row it points to.
        QCOMPARE(out.failedRow, row);
        // Refused before anything is written.
        QVERIFY(t.cell(1, C::MeanRunoff).isEmpty());
    }

    void parseLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("link");
        QTest::newRow("empty") << "" << true << SegmentLink::Next;
        QTest::newRow("outlet") << "出口" << true << SegmentLink::Outlet;
        QTest::newRow("zero") << "0" << true << SegmentLink::Outlet;
        QTest::newRow("row") << " 5 " << true << 5;
        // A segment may be given by its number instead of its row: "5-6" stands for row 5. The
        // second part must be one more than the first, which is why "5-7" below is refused.
        QTest::newRow("number") << "5-6" << true << 5;
        QTest::newRow("not a plain number") << "5-7" << false << 0;
        QTest::newRow("text") << "abc" << false << 0;
        QTest::newRow("negative") << "-2" << false << 0;
    }
    void parseLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, link);
        int got = 0;
        QCOMPARE(ParseSegmentLink(text, got), ok);
        // After a refusal the value of the link is left open, so it is compared only on success.
        if (ok)
            QCOMPARE(got, link);
    }

    void dataFileRoundTripAndOldFormat()
    {
        SegmentTable t = yNetwork();
        // Set explicitly so that the links line has an outlet to write. Left at the default, the
        // last row would have an empty field there.
        t.setDownstream(7, SegmentLink::Outlet);
        DetailTotals totals;
        QCOMPARE(int(MyCalcFuncDetail(t, totals, *m_engine, request()).status), int(DetailCalcStatus::Ok));
        const QString path = m_dir.filePath(QStringLiteral("tree.txt"));
        SaveDetailData(t, path);
        const QStringList lines = ReadTextFile(path).lines;
        // The 19 columns as ever, then the links (row 4 flows into the next row: no link).
        QCOMPARE(lines.size(), 21);
        // Field k after the heading belongs to row k: row 2 holds 5, row 7 the outlet, and the
        // empty fields mean the next row.
        QCOMPARE(lines.at(20), QStringLiteral("汇入管段,,5,,,,,出口"));
        SegmentTable loaded;
        LoadDetailData(loaded, path);
        for (int r = 0; r < t.rowCount(); ++r)
            QCOMPARE(loaded.rowCells(r), t.rowCells(r));
        // The stored links are compared here, not the resolved ones, so an explicit outlet must
        // come back as an outlet and not as the default.
        for (int r = 1; r < t.rowCount(); ++r)
            QCOMPARE(loaded.downstream(r), t.downstream(r));

        // The same file without its links line (as older versions wrote it) is a line again, and
        // replaces the links of the table it is loaded into.
        QStringList old = lines.mid(0, 20);
        const QString oldPath = m_dir.filePath(QStringLiteral("old.txt"));
        WriteTextFile(oldPath, old);
        // loaded still has the links of the tree at this point, so the check below fails if
        // loading leaves the old ones in place.
        LoadDetailData(loaded, oldPath);
        QVERIFY(!loaded.hasLinks());
        QCOMPARE(loaded.rowCells(7), t.rowCells(7));

        // A link that reads as none refuses the file.
        old << QStringLiteral("汇入管段,,x");
        const QString badPath = m_dir.filePath(QStringLiteral("bad.txt"));
        WriteTextFile(badPath, old);
        // The cells of this file are those accepted just above; the "x" in the links line is the
        // only reason to refuse it.
        QVERIFY_THROWS_EXCEPTION(RlError, LoadDetailData(loaded, badPath));
    }

    void csvColumn()
    {
        // Mixes the accepted spellings: a row number in row 2, a segment number in row 4, the
        // outlet word in row 7, and empty cells for the next row.
        const QByteArray csv = "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰,汇入管段\n"
                               "120,0.6,2,0.7,混凝土管,2,\n"
                               "150,0.4,2,0.6,混凝土管,2,5\n"
                               "30,0.8,2,0.5,混凝土管,6,\n"
                               "40,0.5,2,0.8,混凝土管,6,5-6\n"
                               "70,0.9,2,0.65,混凝土管,2.5,\n"
                               "45,0.3,2,0.55,混凝土管,2.5,\n"
                               "55,0.7,2,0.6,混凝土管,2,出口\n";
        SegmentTable fromCsv;
        LoadSegmentCsvBytes(fromCsv, csv, QStringLiteral("y.csv"), {QStringLiteral("混凝土管")}, {}, {});
        SegmentTable byHand = yNetwork();
        QCOMPARE(fromCsv.segmentCount(), 7);
        for (int r = 1; r <= 7; ++r) {
            QCOMPARE(fromCsv.rowCells(r), byHand.rowCells(r));
            // SegmentNetwork resolves the links to target rows. That makes the outlet written in
            // the CSV and the default link of the last row in yNetwork equal, both being 0.
            QCOMPARE(SegmentNetwork(fromCsv).downstream(r), SegmentNetwork(byHand).downstream(r));
        }
    }

    void csvLinkErrorsNameTheLine_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("message");
        QTest::newRow("itself") << "2" << QStringLiteral("第3行：第2段汇入它自己，请检查汇入管段！");
        QTest::newRow("above") << "1"
                               << QStringLiteral("第3行：第2段汇入上方的第1段，管段须排在它汇入的管段之上！");
        // The CSV has three segments, so 4 is the first target that does not exist.
        QTest::newRow("missing") << "4" << QStringLiteral("第3行：第2段汇入的第4段不存在，请检查汇入管段！");
        QTest::newRow("no link") << "2-4" << QStringLiteral("第3行：汇入管段“2-4”有误，请检查！");
    }
    void csvLinkErrorsNameTheLine()
    {
        QFETCH(QString, link);
        QFETCH(QString, message);
        // The link under test sits in the middle segment, with one above to point back to and one
        // below, so each kind of bad link can be formed.
        const QByteArray csv = "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰,汇入管段\n"
                               "30,0.6,2,0.7,混凝土管,2,\n"
                               "30,0.6,2,0.7,混凝土管,2," +
                               link.toUtf8() +
                               "\n"
                               "30,0.6,2,0.7,混凝土管,2,\n";
        SegmentTable t;
        try {
            LoadSegmentCsvBytes(t, csv, QStringLiteral("y.csv"), {QStringLiteral("混凝土管")}, {}, {});
            // Reached only when the load did not throw; without it an accepted bad link would pass
            // unnoticed.
            QFAIL("accepted");
        } catch (const RlError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.line(), 3);
        }
    }

    void pasteColumn()
    {
        // Pasted under a table of one segment: the text's data row k is the table's row k + 1.
        const QString text =
            QStringLiteral("管段长度m\t本段面积ha\t重现期Y\t径流系数\t管道材质\t管道坡度‰\t汇入管段\n"
                           "30\t0.5\t2\t0.7\t混凝土管\t2\t3\n"
                           "30\t0.5\t2\t0.7\t混凝土管\t2\t出口\n"
                           "30\t0.5\t2\t0.7\t混凝土管\t2\t\n");
        // The defaults give the material, the return period and the list of known materials. The
        // pasted text fills in all of these columns itself.
        const PasteDefaults defaults{
            QStringLiteral("混凝土管"), QStringLiteral("2"), {QStringLiteral("混凝土管")}};
        // Reading and adding are separate steps: this one turns the text into entries, and
        // AddPastedSegments then puts them into a table and checks where their links lead.
        const PastedSegments pasted = ReadPastedSegments(text, defaults);
        QVERIFY(!pasted.error.isSet());
        SegmentTable t;
        addSegment(t, {"30", "0.5", "0.7", "2"});
        int last = 0;
        QVERIFY(!AddPastedSegments(t, pasted.entries, last).isSet());
        // last receives the row of the last segment added: one already there plus three pasted.
        QCOMPARE(last, 4);
        const SegmentNetwork net(t);
        // The 3 in the first pasted row means the third pasted row, which is table row 4. The
        // segment already in the table now flows into the first pasted one, row 2, and the pasted
        // outlet in row 3 keeps it from running on into row 4.
        QCOMPARE((QList<int>{net.downstream(1), net.downstream(2), net.downstream(3), net.downstream(4)}),
                 (QList<int>{2, 4, 0, 0}));

        // A link to its own row is refused with its line, the table unchanged.
        QString above = text;
        // The first data row now points to itself. The tabs and the newline in the pattern keep
        // the change to the link cell.
        above.replace(QStringLiteral("\t3\n"), QStringLiteral("\t1\n"));
        SegmentTable one;
        addSegment(one, {"30", "0.5", "0.7", "2"});
        const SegmentTextError error =
            AddPastedSegments(one, ReadPastedSegments(above, defaults).entries, last);
        // The line counts the heading of the pasted text, while the message numbers the pasted
        // segments from 1, not the rows of the table.
        QCOMPARE(error.line, 2);
        QCOMPARE(error.message, QStringLiteral("第2行：第1段汇入它自己，请检查汇入管段！"));
        // The paste is all or nothing: the two valid rows of the text are not added either.
        QCOMPARE(one.segmentCount(), 1);
        // A link that cannot be read at all is already refused while reading, before any table is
        // involved. QString(text) makes a copy, because replace() changes the string it is called
        // on.
        QVERIFY(
            ReadPastedSegments(QString(text).replace(QStringLiteral("出口"), QStringLiteral("x")), defaults)
                .error.isSet());
    }

    void workbookColumn()
    {
        // The column after the segment columns (T) names where each segment flows; a line has none.
        auto columnT = [this](const SegmentTable &t, const QString &name) {
            // Exports the table and reads the column back with openpyxl: the heading in sheet row
            // 13 and seven segments in rows 14 to 20, joined by "|". An empty cell prints as None.
            DetailExportInfo info;
            // One entry per segment; the text itself does not matter, since only column T is read
            // back.
            info.segmentFormulas = QStringList(t.segmentCount(), QStringLiteral("q"));
            const QString path = ExportDetailXlsx(t, info, m_dir.filePath(name));
            const ProgramRun r = RunProgram(
                Python(),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\n"
                                "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                "print('|'.join(str(ws.cell(r, 20).value) for r in range(13, 21)))"),
                 path});
            return r.out.trimmed();
        };
        SegmentTable tree = yNetwork();
        DetailTotals totals;
        QCOMPARE(int(MyCalcFuncDetail(tree, totals, *m_engine, request()).status), int(DetailCalcStatus::Ok));
        QCOMPARE(columnT(tree, QStringLiteral("tree.xlsx")),
                 QStringLiteral("汇入管段|2-3|5-6|4-5|5-6|6-7|7-8|出口"));
        // The calculated cells stay as they were and only the links change, so the column depends
        // on the links alone.
        tree.setDownstream(2, 3);
        tree.setDownstream(4, 5);
        // The heading must be gone too, not just the values below it.
        QCOMPARE(columnT(tree, QStringLiteral("line.xlsx")),
                 QStringLiteral("None|None|None|None|None|None|None|None"));
    }

    void sheetColumn()
    {
        SegmentTable tree = yNetwork();
        DetailTotals totals;
        const DetailCalcOutcome out = MyCalcFuncDetail(tree, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Ok));
        // The sheet takes the formulas and checks from the calculation, but where the segments
        // flow comes from the table.
        const CalcSheet sheet = DetailCalcSheet({}, tree, totals, *m_engine, request(), out.segmentFormulas,
                                                out.usedFormulas, out.checks);
        QCOMPARE(sheet.segmentDownstream,
                 (QStringList{"2-3", "5-6", "4-5", "5-6", "6-7", "7-8", SegmentOutletText()}));
        // Back to a line without calculating again: the list must be empty, not filled with the
        // next segment of each row.
        tree.setDownstream(2, 3);
        tree.setDownstream(4, 5);
        QVERIFY(DetailCalcSheet({}, tree, totals, *m_engine, request(), out.segmentFormulas, out.usedFormulas,
                                out.checks)
                    .segmentDownstream.isEmpty());
    }

    void batchRows()
    {
        // Two heads joining at row 3, which is the outlet.
        const QByteArray request =
            R"({"command":"detail","id":1,"province":"测试省","city":"测试市","material":"混凝土管","rows":)"
            R"([[30,0.5,2,0.7,null,2,3],[30,0.5,2,0.7,null,2,null],[30,0.5,2,0.7,null,2,"出口"]]})";
        RunOptions options;
        // The request travels as one line on standard input, which the "-" argument below stands
        // for.
        options.input = request + "\n";
        const ProgramRun r =
            RunCli({QStringLiteral("batch"), QStringLiteral("-"), QStringLiteral("--catalogue"), kDetailDb},
                   options);
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.raw.trimmed()).object();
        // Each entry is the row a segment flows into, counted from 1, with 0 for the outlet. The
        // null link of row 2 comes back resolved as 3.
        QCOMPARE(o.value(QStringLiteral("downstream")).toArray(), (QJsonArray{3, 3, 0}));
        // at(2) is the third segment, as the JSON array counts from 0. Both heads bring it 0.5 ha,
        // which makes 1.0000.
        QCOMPARE(o.value(QStringLiteral("rows")).toArray().at(2).toArray().at(C::TransferredArea).toString(),
                 QStringLiteral("1.0000"));
    }

    void commandLine()
    {
        const QString csv = m_dir.filePath(QStringLiteral("y.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰,汇入管段\n"
                "120,0.6,2,0.7,混凝土管,2,\n150,0.4,2,0.6,混凝土管,2,5\n30,0.8,2,0.5,混凝土管,6,\n"
                "40,0.5,2,0.8,混凝土管,6,\n70,0.9,2,0.65,混凝土管,2.5,\n45,0.3,2,0.55,混凝土管,2.5,\n"
                "55,0.7,2,0.6,混凝土管,2,\n");
        // The data has to be on disk before the program, a separate process, reads the file.
        f.close();
        const QStringList args = {QStringLiteral("detail"),      csv,
                                  QStringLiteral("--province"),  QStringLiteral("测试省"),
                                  QStringLiteral("--city"),      QStringLiteral("测试市"),
                                  QStringLiteral("--catalogue"), kDetailDb,
                                  QStringLiteral("--material"),  QStringLiteral("混凝土管")};
        const ProgramRun json = RunCli(args + QStringList{QStringLiteral("--json")});
        QCOMPARE(json.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.raw).object();
        // Row 4 has no link in this CSV, yet the output names row 5: the list gives resolved
        // targets, not the text of the cells.
        QCOMPARE(o.value(QStringLiteral("downstream")).toArray(), (QJsonArray{2, 5, 4, 5, 6, 7, 0}));
        // The same 14.900 as for row 5 in yNetworkByHand, so the command line takes the longer
        // branch as well.
        QCOMPARE(o.value(QStringLiteral("rows")).toArray().at(4).toArray().at(C::ConfluenceTime).toString(),
                 QStringLiteral("14.900"));
        const ProgramRun text = RunCli(args);
        QCOMPARE(text.code, 0);
        // The newlines on both sides make this a match of the whole line. Row 2 has only one
        // segment flowing in, so its line does not name one that controls the time.
        QVERIFY2(text.out.contains(QStringLiteral("\n  2-3 汇入 5-6\n")), qPrintable(text.out));
        // Two segments meet here, so the line also says which one sets the time: 2-3, not its
        // neighbour 4-5.
        QVERIFY(text.out.contains(QStringLiteral("\n  5-6 汇入 6-7；汇流时间由 2-3 控制\n")));
        QVERIFY(text.out.contains(QStringLiteral("\n  7-8 汇入 出口\n")));

        // A line has neither.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Opening with WriteOnly has emptied the file, so nothing of the tree remains. The 3 in
        // row 2 and the 0 in the last row are written out but describe a plain line.
        f.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰,汇入管段\n"
                "120,0.6,2,0.7,混凝土管,2,\n150,0.4,2,0.6,混凝土管,2,3\n30,0.8,2,0.5,混凝土管,6,0\n");
        f.close();
        const ProgramRun line = RunCli(args + QStringList{QStringLiteral("--json")});
        QCOMPARE(line.code, 0);
        // The key is left out altogether, not written as an empty array.
        QVERIFY(!QJsonDocument::fromJson(line.raw).object().contains(QStringLiteral("downstream")));
        QVERIFY(!RunCli(args).out.contains(QStringLiteral("管网：")));
    }
};

// These tests open no window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestNetwork)
#include "test_network.moc"
