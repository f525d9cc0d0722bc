// The clipboard text of segments: pasted lines read into entries (header or none, the columns it
// names, defaults for blank cells) or refused at a line and column; copied rows paste back as the
// same inputs; entering the entries is all or nothing.
#include "detail/SegmentClipboard.h"
#include "detail/SegmentCsv.h"

#include <QtTest>

namespace C = SegmentColumn;

namespace
{
PasteDefaults defaults(const QString &slope = QStringLiteral("4"))
{
    return {QStringLiteral("混凝土管"), slope, {QStringLiteral("混凝土管"), QStringLiteral("钢管")}};
}

// An entry as "line|length|area|P|ψ|material|slope|ground".
QString described(const PastedSegment &p)
{
    const SegmentEntry &e = p.entry;
    return QStringList{
        QString::number(p.line), e.length, e.area, e.returnPeriod, e.runoff, e.material, e.slope,
        e.groundElevation}
        .join(QLatin1Char('|'));
}
} // namespace

class TestSegmentClipboard : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void headerMapping_data();
    void headerMapping();
    void readsPastedLines_data();
    void readsPastedLines();
    void copiedRowsPasteBack();
    void enteringIsAllOrNothing();
};

// The one header mapping of pastes and CSV files: where each pasted column is (length, own area,
// P, ψ, material, slope, ground), by the header alone or by its spellings too.
void TestSegmentClipboard::headerMapping_data()
{
    QTest::addColumn<QString>("header"); // fields separated by ","
    QTest::addColumn<bool>("spellings");
    QTest::addColumn<QVector<int>>("at");
    const QString copied =
        QStringLiteral("管段编号,管段长度m,本段面积ha,转输面积ha,重现期Y,径流系数,平均径流系数,"
                       "管道材质,管道坡度‰,管道坡降m,上端地面标高m,下端地面标高m");
    QTest::newRow("copied, exact") << copied << false << QVector<int>{1, 2, 4, 5, 7, 8, 11};
    QTest::newRow("copied, spellings") << copied << true << QVector<int>{1, 2, 4, 5, 7, 8, 11};
    const QString spelt =
        QStringLiteral("管道坡度（千分之）,重现期/年,管段 长度(米),本段面积HA,径流系数,管道材质,地面标高");
    QTest::newRow("spelt, exact") << spelt << false << QVector<int>{-1, -1, -1, 4, 5, -1, -1};
    QTest::newRow("spelt, spellings") << spelt << true << QVector<int>{2, 3, 1, 4, 5, 0, 6};
    // Another unit is another column; the ground's own name comes before its other name.
    QTest::newRow("other units, both names")
        << QStringLiteral("管段长度km,本段面积m2,重现期Y,径流系数,管道材质,管道坡度%,地面标高m,下端地面标高")
        << true << QVector<int>{-1, -1, 2, 3, 4, -1, 7};
}

void TestSegmentClipboard::headerMapping()
{
    QFETCH(QString, header);
    QFETCH(bool, spellings);
    QFETCH(QVector<int>, at);
    QCOMPARE(FindPasteColumns(header.split(QLatin1Char(',')),
                              spellings ? HeaderSpelling::Spellings : HeaderSpelling::Exact),
             at);
}

void TestSegmentClipboard::readsPastedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slope"); // the default slope's text
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("line"); // of the error; 0: none
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    QTest::newRow("no header, defaults for blanks")
        << "40\t0.25\t3\t0.65\t\t5\n55.5\t0.4\t2\t0.9\t钢管\t\n"
        << "4" << QStringList{"1|40|0.25|3|0.65|混凝土管|5|", "2|55.5|0.4|2|0.9|钢管|4|"} << 0 << -1 << "";
    QTest::newRow("header naming the columns in another order, with the ground")
        << "管道坡度‰\t下端地面标高m\t管段长度m\t本段面积ha\t重现期Y\t径流系数\t管道材质\r\n"
           " 3 \t4.5\t30\t0.1\t5\t0.6\t钢管\r\n"
        << "4" << QStringList{"2|30|0.1|5|0.6|钢管|3|4.5"} << 0 << -1 << "";
    // Other words or spellings name nothing: the line is skipped and the columns read in order.
    QTest::newRow("header of other words")
        << "长度\t面积\t重现期\t径流系数\t材质\t坡度\n40\t0.25\t3\t0.65\t\t5\n"
        << "4" << QStringList{"2|40|0.25|3|0.65|混凝土管|5|"} << 0 << -1 << "";
    QTest::newRow("units in brackets")
        << "管段长度(m)\t本段面积(ha)\t重现期(a)\t径流系数\t管道材质\t管道坡度(‰)\n40\t0.25\t3\t0.65\t\t5\n"
        << "4" << QStringList{"2|40|0.25|3|0.65|混凝土管|5|"} << 0 << -1 << "";
    QTest::newRow("blank lines and lone CRs count as lines")
        << "\n\n40\t0.25\t3\t0.65\t\t5\r\r30\t0.1\t2\t0.5\t钢管\t2\n\n"
        << "4" << QStringList{"3|40|0.25|3|0.65|混凝土管|5|", "5|30|0.1|2|0.5|钢管|2|"} << 0 << -1 << "";
    QTest::newRow("only a header") << "管段长度m\t本段面积ha\t重现期Y\t径流系数\t管道材质\t管道坡度‰\n"
                                   << "4" << QStringList{} << 0 << -1 << "";
    QTest::newRow("thousands separator")
        << "1,000\t0.25\t3\t0.65\t\t5\n"
        << "4" << QStringList{} << 1 << int(C::Length) << "第1行 管段长度m：1,000 不是数值";
    QTest::newRow("unit in a cell") << "40\t0.25ha\t3\t0.65\t\t5\n"
                                    << "4" << QStringList{} << 1 << int(C::OwnArea)
                                    << "第1行 本段面积ha：0.25ha 不是数值";
    QTest::newRow("blank area after a header")
        << "管段长度m\t本段面积ha\t重现期Y\t径流系数\t管道材质\t管道坡度‰\n1\t1\t3\t0.6\t\t\n2\t\t3\t0."
           "6\t\t\n"
        << "4" << QStringList{} << 3 << int(C::OwnArea) << "第3行 本段面积ha：（空） 不是数值";
    QTest::newRow("runoff on the second line")
        << "40\t0.25\t3\t0.65\n30\t0.1\t3\tabc\n"
        << "4" << QStringList{} << 2 << int(C::Runoff) << "第2行 径流系数：abc 不是数值";
    QTest::newRow("blank slope takes a default that is no number")
        << "40\t0.25\t3\t0.65\t\t\n"
        << "abc" << QStringList{} << 1 << int(C::Slope) << "第1行 管道坡度‰：abc 不是数值";
    QTest::newRow("unknown material")
        << "40\t0.25\t3\t0.65\t铝管\t3\n"
        << "4" << QStringList{} << 1 << int(C::Material) << "第1行 管道材质：铝管 不在管材列表中";
}

void TestSegmentClipboard::readsPastedLines()
{
    QFETCH(QString, text);
    QFETCH(QString, slope);
    QFETCH(QStringList, entries);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);
    const PastedSegments read = ReadPastedSegments(text, defaults(slope));
    QStringList got;
    for (const PastedSegment &p : read.entries) {
        got << described(p);
        QCOMPARE(p.entry.lengthUnit, QStringLiteral("m"));
        QCOMPARE(p.entry.areaUnit, QStringLiteral("ha"));
    }
    QCOMPARE(got, entries);
    QCOMPARE(read.error.isSet(), line > 0);
    QCOMPARE(read.error.message, message);
    if (line > 0) {
        QCOMPARE(read.error.line, line);
        QCOMPARE(read.error.column, column);
    }
}

// The program's own copy (every column, results and elevations included) pastes back as the
// inputs it came from.
void TestSegmentClipboard::copiedRowsPasteBack()
{
    SegmentTable table;
    SegmentEntry a;
    a.area = QStringLiteral("0.25");
    a.areaUnit = QStringLiteral("ha");
    a.material = QStringLiteral("钢管");
    a.groundElevation = QStringLiteral("4.5");
    SegmentEntry b = a;
    b.length = QStringLiteral("55.5");
    b.material = QStringLiteral("混凝土管");
    b.groundElevation = QStringLiteral("4.25");
    QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, a).accepted());
    QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, b).accepted());
    table.setNumber(2, C::DesignFlow, 2, 12.345); // a result goes along but is not read back
    const QString copied = SegmentsAsText(table, {});
    QVERIFY(copied.startsWith(SegmentTable::allHeaders().join(QLatin1Char('\t')) + QLatin1Char('\n')));

    const PastedSegments read = ReadPastedSegments(copied, defaults());
    QVERIFY(!read.error.isSet());
    QStringList got;
    for (const PastedSegment &p : read.entries)
        got << described(p);
    QCOMPARE(got, (QStringList{"2|30.00|0.2500|3.0|0.650|钢管|10.0|4.500",
                               "3|55.50|0.2500|3.0|0.650|混凝土管|10.0|4.250"}));

    // Selected rows alone, in table order; a line without elevations copies none.
    SegmentTable plain;
    SegmentEntry c = a;
    c.groundElevation.clear();
    QVERIFY(plain.acceptEntry(SegmentEntryMode::Add, -1, c).accepted());
    QVERIFY(plain.acceptEntry(SegmentEntryMode::Add, -1, c).accepted());
    const QStringList lines = SegmentsAsText(plain, {2}).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3); // header, row 2, and the final line end
    QCOMPARE(lines.at(0), SegmentTable::headers().join(QLatin1Char('\t')));
    QCOMPARE(lines.at(1), plain.rowCells(2).join(QLatin1Char('\t')));
}

// A refused entry leaves the table as it was and names its line and column; else every entry
// is added at the end.
void TestSegmentClipboard::enteringIsAllOrNothing()
{
    SegmentTable table;
    SegmentEntry first;
    QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, first).accepted());
    const QStringList before = table.rowCells(1);

    PastedSegments read = ReadPastedSegments(
        QStringLiteral("管段长度m\t本段面积ha\t重现期Y\t径流系数\t管道材质\t管道坡度‰\t下端地面标高m\n"
                       "40\t0.25\t3\t0.65\t\t5\t4.5\n"
                       "30\t0.1\t2\t0.5\t\t2\t高\n"),
        defaults());
    QVERIFY(!read.error.isSet());
    int last = -1;
    SegmentTextError refused = AddPastedSegments(table, read.entries, last);
    QCOMPARE(refused.message, QStringLiteral("第3行 [地面标高]数值有误，请检查！"));
    QCOMPARE(refused.line, 3);
    QCOMPARE(refused.column, int(C::DownGround));
    QCOMPARE(table.segmentCount(), 1);
    QCOMPARE(table.rowCells(1), before);
    QVERIFY(!table.hasElevations());
    QCOMPARE(last, -1);

    read.entries.removeLast();
    refused = AddPastedSegments(table, read.entries, last);
    QVERIFY(!refused.isSet());
    QCOMPARE(table.segmentCount(), 2);
    QCOMPARE(last, 2);
    QCOMPARE(table.cell(2, C::Length), QStringLiteral("40.00"));
    QCOMPARE(table.cell(2, C::DownGround), QStringLiteral("4.500"));
}

QTEST_GUILESS_MAIN(TestSegmentClipboard)
#include "test_segmentclipboard.moc"
