// The segment table, the segment data file and the detailed calculation.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

#include "BuildSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace C = SegmentColumn;

namespace
{

// The entered texts of one segment, before rounding; addSegment reads the length as metres and the
// area as hectares.
struct Seg {
    QString length, area, period, runoff, material, slope;
};

// Appends through the same entry check the dialog's values pass. A failed QVERIFY here returns
// from this helper alone: the test is marked as failed but its body goes on.
void addSegment(SegmentTable &t, const Seg &s)
{
    SegmentEntry e;
    e.length = s.length;
    e.lengthUnit = QStringLiteral("m");
    e.area = s.area;
    e.areaUnit = QStringLiteral("ha");
    e.returnPeriod = s.period;
    e.runoff = s.runoff;
    e.material = s.material;
    e.slope = s.slope;
    QVERIFY(t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
}

// One column from top to bottom without the header in row 0. For an empty table it returns one
// blank text, because such a table keeps a blank row 1.
QStringList column(const SegmentTable &t, int c)
{
    QStringList out;
    for (int r = 1; r < t.rowCount(); ++r)
        out << t.cell(r, c);
    return out;
}

// Full-pipe Manning hydraulics: velocity (m/s) of a circular pipe of d mm at slope ‰.
double fullVelocity(double dMm, double slopePermille, double n)
{
    // A full circular pipe has the hydraulic radius d/4, and ‰ becomes m/m by dividing by 1000.
    // For d = 300, 4 ‰ and n = 0.013: 0.075^(2/3) · √0.004 / 0.013 ≈ 0.865 m/s.
    const double d = dMm / 1000;
    return std::pow(d / 4, 2.0 / 3) * std::sqrt(slopePermille / 1000) / n;
}

// Reads a cell back as a number. A text that is no number gives 0 and a warning, so the comparison
// that follows fails with a hint in the log.
double num(const QString &s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        qWarning() << "not a number:" << s;
    return v;
}

} // namespace

// The engine and its city are set up once and shared; each test builds its own tables, so no test
// depends on the rows of another.
class TestDetail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StormCalcEngine> m_engine;

    // A complete request for the detailed mode. The tests vary t1, the default slope and the
    // choice between nominal and inner diameter; the rest stays the same.
    CalcRequest request(const QString &t1 = QStringLiteral("10"),
                        const QString &slope = QStringLiteral("3.0"), bool inner = false) const
    {
        const CalcModeTraits &m = TraitsOf(CalcMode::OutdoorDetailed);
        CalcRequest r;
        r.mode = CalcMode::OutdoorDetailed;
        r.fields.EditStormTime = t1;
        r.fields.EditHengGuanPoDu = slope;
        // The two button values come from the mode's traits, so the request agrees with the mode
        // it names.
        r.btn_StormTime = m.btn_StormTime;
        r.btn_HengGuanPoDu = m.btn_HengGuanPoDu;
        r.chk_CalcByInner = inner;
        r.province = QStringLiteral("测试省");
        r.city = QStringLiteral("测试市");
        r.formulaIndex = 0;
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
        // Selected once for the calculation tests, whose requests name the same province and city.
        m_engine->SelectCity(QStringLiteral("测试省"), QStringLiteral("测试市"));
    }
    // Releases the engine while m_dir still exists; the directory is removed later, when the test
    // object is destroyed.
    void cleanupTestCase() { m_engine.reset(); }

    // ---- the table ----

    void entryNumberForms_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("lengthUnit");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("areaUnit");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("runoff");
        QTest::addColumn<QString>("slope");
        QTest::addColumn<QStringList>("cells"); // columns 1, 2, 4, 8, 15
        // 0.5 km is stored as 500.00 m and 1000 m² as 0.1000 ha: the cells hold metres and
        // hectares whatever unit was entered. Decimals are 2 for length, 4 for area, 3 for runoff
        // and 1 for period and slope.
        QTest::newRow("km and m2") << "0.5"
                                   << "km"
                                   << "1000"
                                   << "m2"
                                   << "3"
                                   << "0.65"
                                   << "10" << QStringList{"500.00", "0.1000", "3.0", "0.650", "10.0"};
        // The leading zero is accepted and is gone from the cell.
        QTest::newRow("m and ha") << "030"
                                  << "m"
                                  << "2.5"
                                  << "ha"
                                  << "2"
                                  << "0.6"
                                  << "3" << QStringList{"30.00", "2.5000", "2.0", "0.600", "3.0"};
        // Exact binary halves: rounded up, not to even.
        QTest::newRow("half up") << "12.125"
                                 << "m"
                                 << "1.03125"
                                 << "ha"
                                 << "2.25"
                                 << "0.0625"
                                 << "2.25" << QStringList{"12.13", "1.0313", "2.3", "0.063", "2.3"};
    }
    // Rounding half to even would give 12.12, 1.0312, 2.2, 0.062 and 2.2 for the last row, so that
    // row tells the two ways of rounding apart.
    void entryNumberForms()
    {
        QFETCH(QString, length);
        QFETCH(QString, lengthUnit);
        QFETCH(QString, area);
        QFETCH(QString, areaUnit);
        QFETCH(QString, period);
        QFETCH(QString, runoff);
        QFETCH(QString, slope);
        QFETCH(QStringList, cells);
        SegmentTable t;
        SegmentEntry e{length, lengthUnit, area, areaUnit, period, runoff, QStringLiteral("混凝土管"), slope};
        const SegmentEntryResult r = t.acceptEntry(SegmentEntryMode::Add, -1, e);
        QVERIFY(r.accepted());
        // The first segment fills the blank row 1 of the fresh table, so the row count stays at 2.
        QCOMPARE(r.row, 1);
        QCOMPARE(t.rowCount(), 2);
        // A segment's number is made from its row: row k is "k-(k+1)".
        QCOMPARE(t.cell(1, C::Number), QStringLiteral("1-2"));
        QCOMPARE((QStringList{t.cell(1, C::Length), t.cell(1, C::OwnArea), t.cell(1, C::ReturnPeriod),
                              t.cell(1, C::Runoff), t.cell(1, C::Slope)}),
                 cells);
        QCOMPARE(t.cell(1, C::Material), QStringLiteral("混凝土管"));
        // The checked fields are rewritten in general form, as the dialog shows them.
        QCOMPARE(e.length, FormatGeneral(length.toDouble()));
    }

    void addAppendsAndFreshTableIsEmpty()
    {
        SegmentTable t;
        QVERIFY(t.isEmpty());
        // The header plus one blank row. An empty table and a table with one segment both have two
        // rows, so isEmpty has to tell them apart, not the count.
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.rowCells(0), SegmentTable::headers());
        QCOMPARE(SegmentTable::headers().size(), 19);
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "3"});
        QVERIFY(!t.isEmpty());
        addSegment(t, {"40", "2", "3", "0.5", "混凝土管", "3"});
        QCOMPARE(column(t, C::Number), (QStringList{"1-2", "2-3"}));
        QCOMPARE(column(t, C::Length), (QStringList{"30.00", "40.00"}));
    }

    void badFieldLeavesTableUnchanged_data()
    {
        QTest::addColumn<int>("field"); // 0 length, 1 area, 2 runoff, 3 slope, 4 return period
        QTest::addColumn<QString>("message");
        QTest::newRow("length") << 0 << "出错：[管段长度]数值有误，请检查！";
        QTest::newRow("area") << 1 << "出错：[汇水面积]数值有误，请检查！";
        QTest::newRow("runoff") << 2 << "出错：[径流系数]数值有误，请检查！";
        QTest::newRow("slope") << 3 << "出错：[管段坡度]数值有误，请检查！";
        QTest::newRow("return period") << 4 << "出错：[重现期]数值有误，请检查！";
    }
    void badFieldLeavesTableUnchanged()
    {
        QFETCH(int, field);
        QFETCH(QString, message);
        SegmentTable t;
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "3"});
        addSegment(t, {"40", "2", "3", "0.5", "混凝土管", "3"});
        const SegmentTable before = t;
        // The same bad text is tried in the three modes. Row 1 exists, so Modify and Insert have a
        // valid target and the refusal can come from the field alone.
        for (SegmentEntryMode mode :
             {SegmentEntryMode::Add, SegmentEntryMode::Modify, SegmentEntryMode::Insert}) {
            SegmentEntry e;
            e.material = QStringLiteral("混凝土管");
            // The order follows the numbers of the "field" column in the data above; changing one
            // means changing the other.
            QString *texts[] = {&e.length, &e.area, &e.runoff, &e.slope, &e.returnPeriod};
            *texts[field] = field == 4 ? QStringLiteral("1..2") : QStringLiteral("abc");
            const SegmentEntryResult r = t.acceptEntry(mode, 1, e);
            QVERIFY(!r.accepted());
            // The message must name the spoilt field, although the others keep their defaults.
            QCOMPARE(SegmentFieldMessage(r.failedField), message);
            // Row by row, header included: a refused entry must not leave part of its values or a
            // new row behind.
            for (int row = 0; row < before.rowCount(); ++row)
                QCOMPARE(t.rowCells(row), before.rowCells(row));
            QCOMPARE(t.rowCount(), before.rowCount());
        }
    }

    void insertShiftsSegmentsDown()
    {
        SegmentTable t;
        // Lengths 10 to 40 and periods 1 to 4 mark the segments, so a shift can be followed in
        // several columns at once.
        for (int k = 1; k <= 4; ++k)
            addSegment(
                t, {QString::number(10 * k), "1", QString::number(k), "0.5", "混凝土管", QString::number(k)});
        t.setCell(3, C::Intensity, QStringLiteral("123.45")); // a result moves with its segment
        SegmentEntry e{"99", "m", "2", "ha", "7", "0.8", "塑料管", "5"};
        // The new segment takes row 2 and the old rows 2 to 4 become 3 to 5.
        const SegmentEntryResult r = t.acceptEntry(SegmentEntryMode::Insert, 2, e);
        QVERIFY(r.accepted());
        QCOMPARE(r.row, 2);
        // The numbers are made anew from the positions, while lengths, periods, materials and
        // results travel with their segments.
        QCOMPARE(column(t, C::Number), (QStringList{"1-2", "2-3", "3-4", "4-5", "5-6"}));
        QCOMPARE(column(t, C::Length), (QStringList{"10.00", "99.00", "20.00", "30.00", "40.00"}));
        QCOMPARE(column(t, C::ReturnPeriod), (QStringList{"1.0", "7.0", "2.0", "3.0", "4.0"}));
        QCOMPARE(column(t, C::Material),
                 (QStringList{"混凝土管", "塑料管", "混凝土管", "混凝土管", "混凝土管"}));
        QCOMPARE(column(t, C::Intensity), (QStringList{"", "", "", "123.45", ""}));
        // Without a selected segment, or on an empty table, inserting appends.
        SegmentTable empty;
        // Row 1 of an empty table is a blank placeholder and not a segment, so the entry fills it
        // and the table still has two rows.
        QCOMPARE(empty.acceptEntry(SegmentEntryMode::Insert, 1, e).row, 1);
        QCOMPARE(empty.rowCount(), 2);
        // Row 0 is the header, which counts as no selection; after five segments the appended one
        // gets row 6.
        QCOMPARE(t.acceptEntry(SegmentEntryMode::Insert, 0, e).row, 6);
    }

    void modifyRewritesSelectedRow()
    {
        SegmentTable t;
        addSegment(t, {"30", "1.5", "3", "0.9", "混凝土管", "3"});
        addSegment(t, {"40", "2", "3", "0.5", "外来管", "3"});
        t.setCell(2, C::Intensity, QStringLiteral("200.00"));

        SegmentEntry shown;
        shown.lengthUnit = QStringLiteral("km");
        shown.areaUnit = QStringLiteral("m2");
        // The units set beforehand decide how the row is shown: 30 m in km is 0.03 and 1.5 ha in
        // m² is 15000, in general form. In the table's own units, further down, the cell texts
        // come back with their trailing zeros.
        QVERIFY(t.entryForModify(1, shown));
        QCOMPARE(shown.length, QStringLiteral("0.03"));
        QCOMPARE(shown.area, QStringLiteral("15000"));
        QCOMPARE(shown.returnPeriod, QStringLiteral("3.0"));
        QCOMPARE(shown.slope, QStringLiteral("3.0"));
        shown.lengthUnit = QStringLiteral("m");
        shown.areaUnit = QStringLiteral("ha");
        QVERIFY(t.entryForModify(1, shown));
        QCOMPARE(shown.length, QStringLiteral("30.00"));
        QCOMPARE(shown.area, QStringLiteral("1.5000"));

        // A material the list does not hold stays when no other is chosen; results are cleared.
        SegmentEntry e{"45", "m", "2", "ha", "5", "0.6", QString(), "4"};
        QCOMPARE(t.acceptEntry(SegmentEntryMode::Modify, 2, e).row, 2);
        // The entry rewrites length, area and period but leaves the segment's number alone.
        QCOMPARE(t.rowCells(2).mid(0, 5), (QStringList{"2-3", "45.00", "2.0000", "", "5.0"}));
        QCOMPARE(t.cell(2, C::Material), QStringLiteral("外来管"));
        // The old intensity belonged to the old values, so it must not survive the change.
        QCOMPARE(t.cell(2, C::Intensity), QString());
        // No segment selected: nothing changes.
        QVERIFY(!t.acceptEntry(SegmentEntryMode::Modify, 0, e).accepted());
        // An empty table has no segment to show, although row 1 exists.
        QVERIFY(!SegmentTable().entryForModify(1, shown));
    }

    void deleteAndMoveKeepNumbersPositional()
    {
        SegmentTable t;
        for (int k = 1; k <= 3; ++k)
            addSegment(t, {QString::number(10 * k), "1", QString::number(k), QString::number(0.1 * k),
                           "混凝土管", "3"});
        // A result on the last segment, to see that it moves along with it.
        t.setCell(3, C::Velocity, QStringLiteral("1.23"));

        // Moving past either end does nothing and returns -1; otherwise the return value is the
        // row the segment now has, which lets a caller keep it selected.
        QCOMPARE(t.moveRowUp(1), -1);
        QCOMPARE(t.moveRowDown(3), -1);
        QCOMPARE(t.moveRowUp(3), 2);
        // Numbers belong to positions: after the move they still run in order while the lengths
        // have changed places.
        QCOMPARE(column(t, C::Number), (QStringList{"1-2", "2-3", "3-4"}));
        QCOMPARE(column(t, C::Length), (QStringList{"10.00", "30.00", "20.00"}));
        QCOMPARE(column(t, C::Velocity), (QStringList{"", "1.23", ""}));
        QCOMPARE(t.moveRowDown(1), 2);
        QCOMPARE(column(t, C::Length), (QStringList{"30.00", "10.00", "20.00"}));

        // Removes the 10 m segment, which stood in row 2 after the moves; the row below closes up
        // and is renumbered.
        QVERIFY(t.deleteRow(2));
        QCOMPARE(column(t, C::Number), (QStringList{"1-2", "2-3"}));
        QCOMPARE(column(t, C::Length), (QStringList{"30.00", "20.00"}));
        QCOMPARE(column(t, C::Runoff), (QStringList{"0.300", "0.200"}));
        // Row 0 is the header and row 3 lies past the end after the deletion.
        QVERIFY(!t.deleteRow(0));
        QVERIFY(!t.deleteRow(3));

        // The only segment: the table goes back to its fresh empty form.
        QVERIFY(t.deleteRow(1));
        QVERIFY(t.deleteRow(1));
        QVERIFY(t.isEmpty());
        QCOMPARE(t.rowCount(), 2);
        // The blank row left behind cannot be deleted in its turn, so the table keeps its two
        // rows.
        QVERIFY(!t.deleteRow(1));

        addSegment(t, {"5", "1", "1", "0.5", "混凝土管", "3"});
        addSegment(t, {"6", "1", "1", "0.5", "混凝土管", "3"});
        t.clearAll();
        QVERIFY(t.isEmpty());
        // One blank text for each of the 19 columns, the form a fresh table has.
        QCOMPARE(t.rowCells(1), QStringList(19, QString()));
        // Numbering starts again from 1 and the entry goes into the blank row.
        addSegment(t, {"7", "1", "1", "0.5", "混凝土管", "3"});
        QCOMPARE(column(t, C::Number), QStringList{"1-2"});
    }

    // ---- the segment data file ----

    void splitLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << "管段长度m,30.00,45.50" << QStringList{"管段长度m", "30.00", "45.50"};
        QTest::newRow("empty between") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("empty last") << "a,b," << QStringList{"a", "b", ""};
        // Inside quotes a doubled quote stands for one, and commas and blanks are kept as text.
        QTest::newRow("quoted") << "\"x \"\"y\"\", z\",w" << QStringList{"x \"y\", z", "w"};
        QTest::newRow("blanks around") << "  a , b\t" << QStringList{"a", "b"};
        // A blank separates items just as a comma does, so a text holding one must be quoted when
        // it is written.
        QTest::newRow("space splits") << "a b,c" << QStringList{"a", "b", "c"};
        // A quote that is not closed runs to the end of the line, taking the comma with it.
        QTest::newRow("unclosed quote") << "a,\"b,c" << QStringList{"a", "b,c"};
        // An empty line gives no items at all, not one empty item.
        QTest::newRow("empty line") << "" << QStringList{};
    }
    void splitLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, items);
        QCOMPARE(SplitDetailLine(line), items);
    }

    void saveLoadRoundTrip()
    {
        SegmentTable t;
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "3"});
        addSegment(t, {"40", "2", "3", "0.5", "混凝土管", "3"});
        addSegment(t, {"50", "0.5", "2", "0.6", "混凝土管", "2"});
        // These materials need quoting on the way out: the first for its blank and comma, the
        // second for its own quotes. The diameter below is a result, so results are covered by the
        // round trip too.
        t.setCell(1, C::Material, QStringLiteral("钢筋 混凝土,管")); // a space and a comma
        t.setCell(2, C::Material, QStringLiteral("\"引号\"管"));
        t.setCell(1, C::DesignDiameter, QStringLiteral("d300"));
        QTemporaryDir dir;
        // The extension typed by the user is replaced: abc.dat becomes abc.txt.
        const QString path = dir.filePath(DetailDataFileName(QStringLiteral("abc.dat")));
        QVERIFY(path.endsWith(QLatin1String("/abc.txt")));
        SaveDetailData(t, path);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray expectedStart =
            ToGbk(DetailDataFileHeader()) + "\r\n" + ToGbk(QStringLiteral("管段编号,1-2,2-3,3-4\r\n"));
        QVERIFY(bytes.startsWith(expectedStart)); // GBK, no BOM, CR LF
        QVERIFY(bytes.endsWith("\r\n"));
        // The file holds the table turned on its side: one header line and then one line for each
        // of the 19 columns, starting with the column's name and followed by one item per segment.
        // That makes 20 line ends.
        QCOMPARE(bytes.count("\r\n"), 20);
        QVERIFY(bytes.contains(
            ToGbk(QStringLiteral("管道材质,\"钢筋 混凝土,管\",\"\"\"引号\"\"管\",混凝土管\r\n"))));
        // Three segments without an intensity give three empty items, so the empty places are kept
        // and the columns stay aligned.
        QVERIFY(bytes.contains(ToGbk(QStringLiteral("暴雨强度L/s.ha,,,\r\n"))));
        // The first line ends with the site name from the build settings, and loading compares it;
        // a file written with another name is refused.
        QVERIFY(DetailDataFileHeader().endsWith(QString::fromUtf8(RAINLEDGER_SITE_NAME)));

        SegmentTable loaded;
        LoadDetailData(loaded, path);
        // Row 0 and three segments. The comparison includes the header row, which loading must
        // leave intact.
        QCOMPARE(loaded.rowCount(), 4);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(loaded.rowCells(r), t.rowCells(r));
    }

    // The line's conditions go on one line after the columns: the columns' bytes are those of a
    // file without it, the line names no column (a reader that knows none of it skips it), and
    // reading gives back the conditions and the same table.
    void lineContextRoundTrip()
    {
        SegmentTable t;
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "3"});
        addSegment(t, {"40", "2", "5", "0.5", "混凝土管", "2"});
        // Each field gets a value of its own, so two fields swapped in writing or reading would
        // show.
        DetailLineContext context;
        context.province = QStringLiteral("广东");
        context.city = QStringLiteral("广州（中心城区）");
        context.formulaTitle = QStringLiteral("2022 中心城区 P=1年, \"试\""); // blanks, "=", comma, quotes
        context.formulaId = QStringLiteral("28");
        context.repeatYear = QStringLiteral("3");
        context.t1 = QStringLiteral("12.5");
        context.material = QStringLiteral("球墨铸铁管(水泥砂浆内衬)");
        context.slope = QStringLiteral("2.0");
        context.calcByInner = true;
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        const QString kept = dir.filePath(QStringLiteral("kept.txt"));
        SaveDetailData(t, plain);
        SaveDetailData(t, kept, TextEncoding::Gbk, context);

        // An item is "label=value" and is quoted as a whole when the value needs it, label
        // included; quotes inside are doubled.
        const QByteArray contextLine =
            ToGbk(QStringLiteral("管线计算条件,省份=广东,城市=广州（中心城区）,\"公式=2022 中心城区 P=1年, "
                                 "\"\"试\"\"\",公式编号=28,"
                                 "默认重现期=3,地面集水t1=12.5,默认管道材质=球墨铸铁管(水泥砂浆内衬),"
                                 "默认坡度=2.0,按内径计算=是\r\n"));
        // Byte for byte: giving the context must add one line at the end and change nothing before
        // it.
        QCOMPARE(ReadAll(kept), ReadAll(plain) + contextLine);
        // The label looked up as a column heading gives a negative index, which is how the line is
        // told from a column.
        QVERIFY(SegmentColumnByHeader(SplitDetailLine(FromGbk(contextLine).trimmed()).first()) < 0);

        SegmentTable loaded;
        std::optional<DetailLineContext> read;
        LoadDetailData(loaded, kept, nullptr, &read);
        QVERIFY(read.has_value());
        QCOMPARE(*read, context);
        QCOMPARE(loaded.rowCount(), t.rowCount());
        for (int r = 0; r < t.rowCount(); ++r)
            QCOMPARE(loaded.rowCells(r), t.rowCells(r));

        // A file without the line gives none, also where a context was given before; items of
        // another program's making are passed over, a missing one stays empty.
        LoadDetailData(loaded, plain, nullptr, &read);
        QVERIFY(!read.has_value());
        QStringList lines = ReadTextFile(plain, 1 << 20).lines;
        // An unknown label, an item without "=" and a "否" are mixed with one known item; the
        // expected context below differs from an empty one in the city alone.
        lines << QStringLiteral("管线计算条件,城市=北京,颜色=红,无等号,按内径计算=否");
        LoadDetailLines(loaded, lines, &read);
        QVERIFY(read.has_value());
        DetailLineContext partial;
        partial.city = QStringLiteral("北京");
        QCOMPARE(*read, partial);
    }

    void loadOtherOrderAndForeignLines()
    {
        // Columns in reverse order, a line naming no column, a blank line, LF line ends and a
        // UTF-8 BOM: the same table as the file written by the program.
        SegmentTable t;
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "2"});
        addSegment(t, {"40", "2", "3", "0.5", "PE<&>管", "3"});
        // Set directly, as a blank slope is a valid cell; it has to come back blank and not as a
        // number.
        t.setCell(2, C::Slope, QString());
        QStringList lines{DetailDataFileHeader(), QStringLiteral("备注,随便,写的"), QString()};
        // Runs over the columns backwards. Each line starts with the cell of row 0, the column's
        // heading, and that heading is what places the line on loading, not its position in the
        // file.
        for (int c = C::Count - 1; c >= 0; --c) {
            QStringList items;
            for (int r = 0; r < t.rowCount(); ++r)
                items << t.cell(r, c);
            lines << JoinDetailLine(items);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" + lines.join(QLatin1Char('\n')).toUtf8() + "\n");
        f.close();

        SegmentTable loaded;
        // Three old segments against two in the file: if loading overwrote rows without dropping
        // the rest, the row count would be 4 and not 3.
        addSegment(loaded, {"1", "1", "1", "0.1", "混凝土管", "1"});
        addSegment(loaded, {"1", "1", "1", "0.1", "混凝土管", "1"});
        addSegment(loaded, {"1", "1", "1", "0.1", "混凝土管", "1"});
        // Loading into a table with segments asks first; into an empty one it does not.
        QVERIFY(LoadWouldReplaceSegments(loaded));
        QVERIFY(!LoadWouldReplaceSegments(SegmentTable()));
        LoadDetailData(loaded, path);
        QCOMPARE(loaded.rowCount(), t.rowCount());
        for (int r = 0; r < t.rowCount(); ++r)
            QCOMPARE(loaded.rowCells(r), t.rowCells(r));
    }

    void loadRejectsForeignHeader_data()
    {
        QTest::addColumn<QByteArray>("firstLine");
        // The first line must match exactly; one blank at its end is enough for a refusal.
        QTest::newRow("trailing space") << ToGbk(DetailDataFileHeader() + QLatin1Char(' '));
        QTest::newRow("other site") << ToGbk(QStringLiteral("室外详细计算文件，版本号1.00，example.org"));
        QTest::newRow("empty file") << QByteArray();
    }
    void loadRejectsForeignHeader()
    {
        QFETCH(QByteArray, firstLine);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A good data line follows the bad first line, so a loader that read on would put 99.00
        // into the table.
        if (!firstLine.isEmpty())
            f.write(firstLine + "\r\n" + ToGbk(QStringLiteral("管段长度m,99.00\r\n")));
        f.close();
        SegmentTable t;
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "3"});
        try {
            LoadDetailData(t, path);
            QFAIL("accepted a file that is no segment data file");
        } catch (const RlError &e) {
            QCOMPARE(e.message(), QStringLiteral("该文件不是室外详细计算数据文件！！"));
        }
        // The table given to a refused load keeps its earlier segment.
        QCOMPARE(t.cell(1, C::Length), QStringLiteral("30.00"));
    }

    void saveRefusesEmptyTableAndKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.txt"));
        SegmentTable t;
        addSegment(t, {"30", "1", "3", "0.9", "混凝土管", "3"});
        SaveDetailData(t, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        // Closed before the next saves, as an open file can keep Windows from replacing it.
        f.close();
        // An empty table is refused although the path is valid, so an existing file is not
        // overwritten with nothing.
        QVERIFY_THROWS_EXCEPTION(RlError, SaveDetailData(SegmentTable(), path));
        // A text GBK cannot hold is refused; the earlier file stays as it was.
        t.setCell(1, C::Material, QStringLiteral("管\U0001F600"));
        QVERIFY_THROWS_EXCEPTION(RlError, SaveDetailData(t, path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One comparison covers both refusals: neither the empty table nor the text that cannot be
        // encoded may touch the bytes on disk.
        QCOMPARE(f.readAll(), before);
    }

    // ---- the calculation ----

    void oneSegment()
    {
        // One segment with nothing upstream, so each result can be worked out from the entered
        // values: no transferred area, its own coefficient as the mean, and t1 as its confluence
        // time.
        SegmentTable t;
        addSegment(t, {"50", "0.8", "2", "0.65", "混凝土管", "4"});
        DetailTotals totals;
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request(QStringLiteral("12")));
        QCOMPARE(int(out.status), int(DetailCalcStatus::Ok));
        QCOMPARE(totals.totalPipeLength, QStringLiteral("50.00"));
        QCOMPARE(totals.totalArea, QStringLiteral("0.8000"));
        QCOMPARE(t.cell(1, C::TransferredArea), QStringLiteral("0.0000"));
        QCOMPARE(t.cell(1, C::MeanRunoff), QStringLiteral("0.650"));
        QCOMPARE(t.cell(1, C::ConfluenceTime), QStringLiteral("12.000"));
        // Intensity for P = 2 at t = 12 min, in L/(s·ha). The coefficient gives the unit flow and
        // the area then gives the design flow in L/s.
        const double q = PlainQ(2, 12);
        QCOMPARE(t.cell(1, C::Intensity), FloatToFixedStr(2, q));
        QCOMPARE(t.cell(1, C::UnitFlow), FloatToFixedStr(2, 0.65 * q));
        const double flowLs = 0.65 * q * 0.8;
        QCOMPARE(t.cell(1, C::DesignFlow), FloatToFixedStr(2, flowLs));
        // The smallest concrete pipe carrying the flow full at 4 per mille.
        double chosen = 0;
        // Goes through the sizes in ascending order and stops at the first that carries the flow.
        // Area π·d²/4 with d in mm needs the 4e6 to give m², and the flow is divided by 1000 to
        // get m³/s.
        for (double d : {300, 400, 500, 600, 800, 1000, 1200}) {
            const double v = fullVelocity(d, 4, 0.013);
            if (v * M_PI * d * d / 4e6 >= flowLs / 1000) {
                chosen = d;
                break;
            }
        }
        QVERIFY(chosen > 0);
        const double v = fullVelocity(chosen, 4, 0.013);
        // The design diameter carries the prefix of its material; the calculation diameter is the
        // bare number. Without inner diameters both have the same size.
        QCOMPARE(t.cell(1, C::DesignDiameter), QStringLiteral("d") + FormatGeneral(chosen));
        QCOMPARE(t.cell(1, C::CalcDiameter), FormatGeneral(chosen));
        QCOMPARE(t.cell(1, C::Velocity), FloatToFixedStr(2, v));
        QCOMPARE(t.cell(1, C::Capacity), FloatToFixedStr(3, v * M_PI * chosen * chosen / 4e6 * 1000));
        // The time in the pipe is length over velocity in minutes: 50 m / v / 60.
        QCOMPARE(t.cell(1, C::PipeTime), FloatToFixedStr(3, 50 / v / 60));
        // The fall is 50 m · 4 ‰ = 0.200 m.
        QCOMPARE(t.cell(1, C::Fall), QStringLiteral("0.200"));
        QVERIFY(out.record);
        QCOMPARE(out.record->A_重现期, 2.0);
    }

    void twoSegmentsCarryAreaCoefficientAndTime()
    {
        SegmentTable t;
        // Different areas, coefficients and slopes, so a value taken from the wrong segment
        // changes the result.
        addSegment(t, {"40", "1", "3", "0.9", "混凝土管", "2.5"});
        addSegment(t, {"60", "0.5", "3", "0.5", "混凝土管", "9"});
        t.setCell(2, C::Slope, QStringLiteral(" ")); // blank slope: the default
        DetailTotals totals;
        const DetailCalcOutcome out =
            MyCalcFuncDetail(t, totals, *m_engine, request(QStringLiteral("10"), QStringLiteral("2.25")));
        QCOMPARE(int(out.status), int(DetailCalcStatus::Ok));
        QCOMPARE(column(t, C::TransferredArea), (QStringList{"0.0000", "1.0000"}));
        // Weighted by area: (0.9 · 1 + 0.5 · 0.5) / 1.5 = 0.7667, shown as 0.767. The first
        // segment has nothing to mix with and keeps 0.900.
        QCOMPARE(column(t, C::MeanRunoff), (QStringList{"0.900", "0.767"}));
        QCOMPARE(totals.totalArea, QStringLiteral("1.5000"));
        QCOMPARE(totals.totalPipeLength, QStringLiteral("100.00"));
        // The default slope is written to one decimal before the fall is computed from it.
        QCOMPARE(column(t, C::Slope), (QStringList{"2.5", "2.3"}));
        // 60 · 2.3 / 1000 = 0.138; computed from the unrounded 2.25 it would be 0.135.
        QCOMPARE(column(t, C::Fall), (QStringList{"0.100", "0.138"}));
        // Segment 2's confluence time is the sum of segment 1's rounded cells.
        const double t2 = num(t.cell(1, C::ConfluenceTime)) + num(t.cell(1, C::PipeTime));
        QCOMPARE(t.cell(2, C::ConfluenceTime), FloatToFixedStr(3, t2));
        QVERIFY(num(t.cell(2, C::ConfluenceTime)) > 10);
        const double q2 = PlainQ(3, num(t.cell(2, C::ConfluenceTime)));
        QCOMPARE(t.cell(2, C::Intensity), FloatToFixedStr(2, q2));
        // The flow uses the mean coefficient as rounded in its cell, 0.767, and the whole 1.5 ha
        // that drains through the segment, not its own 0.5 ha.
        QCOMPARE(t.cell(2, C::DesignFlow), FloatToFixedStr(2, 0.767 * q2 * 1.5));
    }

    void innerDiameters()
    {
        SegmentTable t;
        addSegment(t, {"30", "0.3", "3", "0.7", "塑料管", "5"});
        DetailTotals totals;
        QCOMPARE(int(MyCalcFuncDetail(t, totals, *m_engine,
                                      request(QStringLiteral("10"), QStringLiteral("3"), true))
                         .status),
                 int(DetailCalcStatus::Ok));
        const QString nominal = t.cell(1, C::DesignDiameter);
        const QString inner = t.cell(1, C::CalcDiameter);
        QVERIFY(nominal.startsWith(QLatin1String("De")));
        // Nominal and inner sizes stand at the same index in the two lists; the inner size here is
        // nine tenths of the nominal, for example 180 for 200.
        const QStringList nominals{"200", "300", "400", "500", "600"},
            inners{"180", "270", "360", "450", "540"};
        const int k = int(nominals.indexOf(nominal.mid(2)));
        // Must hold before k is used as an index; indexOf returns -1 for a size not listed.
        QVERIFY(k >= 0);
        QCOMPARE(inner, inners.at(k));
        // Velocity and capacity are worked out from the inner diameter with n = 0.009, while the
        // design diameter goes on showing the nominal size.
        const double v = fullVelocity(inners.at(k).toDouble(), 5, 0.009);
        QCOMPARE(t.cell(1, C::Velocity), FloatToFixedStr(2, v));
        const double d = inners.at(k).toDouble();
        QCOMPARE(t.cell(1, C::Capacity), FloatToFixedStr(3, v * M_PI * d * d / 4e6 * 1000));

        // By nominal diameter the same segment shows the nominal size in both columns.
        QCOMPARE(int(MyCalcFuncDetail(t, totals, *m_engine, request()).status), int(DetailCalcStatus::Ok));
        QCOMPARE(t.cell(1, C::CalcDiameter), t.cell(1, C::DesignDiameter).mid(2));
    }

    // A run that stops part of the way leaves three kinds of rows: new results above the failure,
    // a mixture in the failing row, and earlier results below it. The earlier run and the snapshot
    // make these distinguishable.
    void failureAtSegmentThreeOfFive()
    {
        SegmentTable t;
        for (int k = 1; k <= 5; ++k)
            addSegment(t, {"50", "0.6", "3", "0.7", "混凝土管", "3"});
        DetailTotals totals;
        QCOMPARE(int(MyCalcFuncDetail(t, totals, *m_engine, request(QStringLiteral("5"))).status),
                 int(DetailCalcStatus::Ok));
        const SegmentTable earlier = t;

        // A material too small for segment 3's flow, and a longer t1 so new results differ.
        t.setCell(3, C::Material, QStringLiteral("小管"));
        // A changed length in row 2 shows in the total and in the falls, which are expected for
        // the whole table despite the stop at row 3.
        t.setCell(2, C::Length, QStringLiteral("80.00"));
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request(QStringLiteral("15")));
        QCOMPARE(int(out.status), int(DetailCalcStatus::SegmentTooBig));
        QCOMPARE(out.failedRow, 3);
        QCOMPARE(out.boxText(),
                 QStringLiteral("管段\"3-4\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"));
        // 4 · 50 + 80 = 280: rows 4 and 5 are counted although they are not calculated.
        QCOMPARE(totals.totalPipeLength, QStringLiteral("280.00"));
        // The falls cover the five rows, 80 · 3 / 1000 = 0.240 for the changed one, so a new fall
        // can stand beside older results after a stop.
        QCOMPARE(column(t, C::Fall), (QStringList{"0.150", "0.240", "0.150", "0.150", "0.150"}));
        QCOMPARE(t.cell(1, C::ConfluenceTime), QStringLiteral("15.000"));
        // Rows 1 and 2 have new results throughout; row 3 new flows, old pipe.
        for (int r = 1; r <= 3; ++r)
            QVERIFY(t.cell(r, C::Intensity) != earlier.cell(r, C::Intensity));
        // Row 3 has a new confluence time because it follows from row 2, which was completed; the
        // intensity below must agree with that new time.
        QVERIFY(t.cell(3, C::ConfluenceTime) != earlier.cell(3, C::ConfluenceTime));
        QCOMPARE(t.cell(3, C::Intensity), FloatToFixedStr(2, PlainQ(3, num(t.cell(3, C::ConfluenceTime)))));
        // These cells depend on the chosen pipe. None was found for row 3, so the earlier values
        // stay.
        for (int c : {C::PipeTime, C::DesignDiameter, C::CalcDiameter, C::Velocity, C::Capacity})
            QCOMPARE(t.cell(3, c), earlier.cell(3, c));
        // Rows 4 and 5 keep the earlier run's results, confluence time included.
        for (int r = 4; r <= 5; ++r)
            for (int c : {C::ConfluenceTime, C::PipeTime, C::Intensity, C::UnitFlow, C::DesignFlow,
                          C::DesignDiameter, C::CalcDiameter, C::Velocity, C::Capacity})
                QCOMPARE(t.cell(r, c), earlier.cell(r, c));
    }

    void badInputsStop_data()
    {
        QTest::addColumn<QString>("t1");
        QTest::addColumn<QString>("slope");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("t1") << "1..0"
                            << "3"
                            << "EditStormTime"
                            << "出错：[地面集水t1(分钟)]数值有误，请检查！";
        // The blank default slope is refused even though the segment in the test has a slope of
        // its own and would not need it.
        QTest::newRow("slope") << "10"
                               << ""
                               << "EditHengGuanPoDu"
                               << "出错：[默认坡度(‰)：]数值有误，请检查！";
    }
    void badInputsStop()
    {
        QFETCH(QString, t1);
        QFETCH(QString, slope);
        QFETCH(QString, field);
        QFETCH(QString, balloon);
        SegmentTable t;
        addSegment(t, {"50", "0.6", "3", "0.7", "混凝土管", "3"});
        const SegmentTable before = t;
        // Filled with a marker, so that a write to the totals before the inputs are checked would
        // show.
        DetailTotals totals{QStringLiteral("old"), QStringLiteral("old")};
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request(t1, slope));
        QCOMPARE(int(out.status), int(DetailCalcStatus::InputError));
        // The field is optional in the outcome; without one the name compares as an empty text and
        // the test fails with a readable difference.
        QCOMPARE(out.errorField ? InputFieldName(*out.errorField) : QString(), field);
        QCOMPARE(out.balloonText, balloon);
        QCOMPARE(t.rowCells(1), before.rowCells(1));
        QCOMPARE(totals.totalPipeLength, QStringLiteral("old"));
    }

    void cellErrorsKeepWhatWasWritten()
    {
        SegmentTable t;
        addSegment(t, {"50", "0.6", "3", "0.7", "混凝土管", "3"});
        // An own area of 0 is accepted here, since 0.6 ha arrive from the segment above and the
        // mean coefficient can still be formed.
        addSegment(t, {"50", "0", "3", "0.7", "混凝土管", "3"});
        addSegment(t, {"50", "0.6", "3", "0.7", "混凝土管", "3"});
        // setCell does not check what it is given, so it can plant a text that acceptEntry would
        // refuse.
        t.setCell(3, C::ReturnPeriod, QStringLiteral("三年"));
        DetailTotals totals;
        DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Error));
        QCOMPARE(out.failedRow, 3);
        QCOMPARE(out.failedColumn, int(C::ReturnPeriod));
        QVERIFY2(out.boxText().startsWith(QStringLiteral("出错：管段\"3-4\"")), qPrintable(out.boxText()));
        QVERIFY(!t.cell(2, C::Capacity).isEmpty()); // rows above the bad cell were calculated
        // The row with the unreadable period must not get an intensity.
        QVERIFY(t.cell(3, C::Intensity).isEmpty());

        // Own and transferred area both 0: the mean coefficient cannot be formed.
        SegmentTable z;
        addSegment(z, {"50", "0", "3", "0.7", "混凝土管", "3"});
        addSegment(z, {"50", "0", "3", "0.7", "混凝土管", "3"});
        out = MyCalcFuncDetail(z, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Error));
        // The stop is expected in row 2, the first row with a segment above it, and is reported on
        // its own area.
        QCOMPARE(out.failedRow, 2);
        QCOMPARE(out.failedColumn, int(C::OwnArea));
        // 50 · 3 / 1000 = 0.150: the fall is present even in the failing row, as it does not
        // depend on the areas.
        QCOMPARE(z.cell(2, C::Fall), QStringLiteral("0.150"));

        SegmentTable empty;
        // A table without segments has a status of its own and is not reported as an error.
        QCOMPARE(int(MyCalcFuncDetail(empty, totals, *m_engine, request()).status),
                 int(DetailCalcStatus::Empty));
    }

    // Values beyond the range of a double (a hand-edited file) stop the calculation with a
    // message instead of writing "INF" into a total or a cell.
    void overflowNeverReachesACell_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("slope");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // 1e308 is still a finite double, but two such lengths make 2e308, past the largest value
        // of about 1.8e308.
        QTest::newRow("total length") << "1e308"
                                      << "3" << 1 << int(C::Length);
        // The lengths sum to 2e306, which fits, so the total passes. The product with the slope is
        // of the order of 1e603 after the division by 1000, and the fall is what overflows.
        QTest::newRow("fall") << "1e306"
                              << "1e300" << 1 << int(C::Fall);
    }
    void overflowNeverReachesACell()
    {
        QFETCH(QString, length);
        QFETCH(QString, slope);
        QFETCH(int, row);
        QFETCH(int, column);
        SegmentTable t;
        addSegment(t, {"50", "0.6", "3", "0.7", "混凝土管", "3"});
        addSegment(t, {"50", "0.6", "3", "0.7", "混凝土管", "3"});
        // The rows are entered with ordinary values first and then overwritten cell by cell, which
        // goes round the entry check as an edited file would.
        for (int r = 1; r <= 2; ++r) {
            t.setCell(r, C::Length, length);
            t.setCell(r, C::Slope, slope);
        }
        DetailTotals totals;
        const DetailCalcOutcome out = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(int(out.status), int(DetailCalcStatus::Error));
        QVERIFY2(out.boxText().contains(QStringLiteral("超出数值范围")), qPrintable(out.boxText()));
        QCOMPARE(out.failedRow, row);
        QCOMPARE(out.failedColumn, column);
        QVERIFY(!totals.totalPipeLength.contains(QStringLiteral("INF"), Qt::CaseInsensitive));
        // Looks through the cells of both rows and not just the failing one, so an infinite or
        // undefined value written before the stop is found too.
        for (int r = 1; r < t.rowCount(); ++r)
            for (const QString &cell : t.rowCells(r))
                QVERIFY2(!cell.contains(QStringLiteral("INF"), Qt::CaseInsensitive) &&
                             !cell.contains(QStringLiteral("NAN"), Qt::CaseInsensitive),
                         qPrintable(cell));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDetail)
#include "test_detail.moc"
