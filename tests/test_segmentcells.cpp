// The segment table's cells held as numbers: the text of every cell, and the number read back
// from it, must be what the text alone always gave; copies of a table stay apart.
#include "common/NumberText.h"
#include "detail/SegmentTable.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Writes cells through setNumber, setGeneral and setCell and checks that the table gives back the
// same text, and the same verdict on whether it is a number, as formatting and parsing that text
// apart from the table. Qt Test runs a slot once for each row its "_data" partner adds, and every
// test builds its own table, so no state passes between them. The last test fills a table through
// acceptEntry, copies it, then moves, deletes and inserts rows to show that the copy keeps its
// contents.
class TestSegmentCells : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void numbersWriteTheTextTheyAlwaysWrote_data();
    void numbersWriteTheTextTheyAlwaysWrote();
    void generalFormReadsBackAsItsText();
    void typedTextsStayByteForByte_data();
    void typedTextsStayByteForByte();
    void copiesStayApart();
};

void TestSegmentCells::numbersWriteTheTextTheyAlwaysWrote_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    // The double nearest to 2.675 lies slightly below it, so the last digit depends on how
    // FloatToFixedStr rounds. No row states an expected text; the cell only has to agree with that
    // function.
    QTest::newRow("half up") << 2 << 2.675;
    QTest::newRow("negative truncated") << 2 << -0.29;
    // Smaller than one unit of the third decimal, so the digits may all be zero while the value is
    // still negative.
    QTest::newRow("negative hair") << 3 << -0.0004;
    QTest::newRow("negative three") << 3 << -1.2395;
    QTest::newRow("zero decimals") << 0 << 12.5;
    QTest::newRow("small") << 3 << 0.0049999;
    QTest::newRow("long") << 2 << 123456789.125;
    QTest::newRow("four decimals") << 4 << 1.0 / 3;
    // Times 1000 this is about 4503599627370496.6, just past 2^52 = 4503599627370496, from where
    // on a double has no room for a fraction.
    QTest::newRow("beyond 2^52 scaled") << 3 << 4503599627370.4966;
    // Scaled by 100 it is still a finite double but far outside any 64-bit integer.
    QTest::newRow("huge") << 2 << 1.7e300;
    QTest::newRow("infinite") << 2 << std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << 1 << std::numeric_limits<double>::quiet_NaN();
}

void TestSegmentCells::numbersWriteTheTextTheyAlwaysWrote()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    SegmentTable t;
    t.setRowCount(3);
    // Row 2 is the last one of the three, and two different columns must treat the same value
    // alike.
    for (int column : {int(SegmentColumn::Fall), int(SegmentColumn::DownCover)}) {
        t.setNumber(2, column, std::uint8_t(decimals), value);
        const QString text = FloatToFixedStr(std::uint8_t(decimals), value);
        QCOMPARE(t.cell(2, column), text);
        double expected = 0, read = 0;
        const bool isNumber = ParseNumber(text, &expected);
        // The return value must match even when the text is no number; read is compared only after
        // a success.
        QCOMPARE(t.number(2, column, read), isNumber);
        if (isNumber)
            QCOMPARE(read, expected); // exactly the value the text reads as
    }
}

void TestSegmentCells::generalFormReadsBackAsItsText()
{
    SegmentTable t;
    t.setRowCount(2);
    const double x = 0.1 + 0.2; // written "0.3", which reads as another double than x
    t.setGeneral(1, SegmentColumn::CalcDiameter, x);
    QCOMPARE(t.cell(1, SegmentColumn::CalcDiameter), FormatGeneral(x));
    double read = 0;
    QVERIFY(t.number(1, SegmentColumn::CalcDiameter, read));
    QCOMPARE(read, 0.3);
    // The prefix becomes part of the text, so "DN300" no longer reads as a number although 300 was
    // passed in.
    t.setGeneral(1, SegmentColumn::DesignDiameter, 300, QStringLiteral("DN"));
    QCOMPARE(t.cell(1, SegmentColumn::DesignDiameter), QStringLiteral("DN300"));
    QVERIFY(!t.number(1, SegmentColumn::DesignDiameter, read));
}

void TestSegmentCells::typedTextsStayByteForByte_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Many of these texts would change if only their value were kept: "030" would come back as 30,
    // "1e1" as 10.
    QTest::newRow("leading zero") << 1 << int(SegmentColumn::Length) << "030";
    QTest::newRow("exponent") << 1 << int(SegmentColumn::Length) << "1e1";
    QTest::newRow("trailing zero") << 1 << int(SegmentColumn::OwnArea) << "12.50";
    QTest::newRow("trailing point") << 1 << int(SegmentColumn::Slope) << "4.";
    QTest::newRow("plus") << 1 << int(SegmentColumn::ReturnPeriod) << "+5";
    QTest::newRow("minus zero") << 1 << int(SegmentColumn::DownGround) << "-0";
    QTest::newRow("minus zero decimals") << 1 << int(SegmentColumn::DownCover) << "-0.000";
    QTest::newRow("leading point") << 1 << int(SegmentColumn::Runoff) << ".650";
    QTest::newRow("blanks") << 1 << int(SegmentColumn::ReturnPeriod) << "  3 ";
    QTest::newRow("word") << 1 << int(SegmentColumn::DesignFlow) << "abc";
    QTest::newRow("empty") << 1 << int(SegmentColumn::Runoff) << "";
    // The table itself numbers row 2 "2-3", so this text equals the automatic one, while the next
    // row types the number belonging to row 1.
    QTest::newRow("own number") << 2 << int(SegmentColumn::Number) << "2-3";
    QTest::newRow("another's number") << 2 << int(SegmentColumn::Number) << "1-2";
    // Thirty digits are more than a double or a 64-bit integer can hold, so the text cannot be
    // rebuilt from a number.
    QTest::newRow("long digits") << 1 << int(SegmentColumn::Length) << "123456789012345678901234567890";
}

void TestSegmentCells::typedTextsStayByteForByte()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    SegmentTable t;
    t.setRowCount(3);
    t.setCell(row, column, text);
    QCOMPARE(t.cell(row, column), text);
    double expected = 0, read = 0;
    const bool isNumber = ParseNumber(text, &expected);
    QCOMPARE(t.number(row, column, read), isNumber);
    if (isNumber)
        QCOMPARE(read, expected);
    // Only the "empty" row is blank; "  3 " keeps its spaces in the cell but still counts as
    // filled.
    QCOMPARE(t.isBlank(row, column), text.trimmed().isEmpty());
}

void TestSegmentCells::copiesStayApart()
{
    SegmentTable t;
    for (const char *length : {"10", "20", "30", "40"}) {
        SegmentEntry e;
        e.length = QString::fromLatin1(length);
        e.material = QStringLiteral("钢筋混凝土管");
        QVERIFY(t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
    }
    t.setCell(3, SegmentColumn::Number, QStringLiteral("A-3")); // a name of the user's own
    const SegmentTable kept = t;                                // as an undo step keeps it
    QVERIFY(t.sameRowCells(2, kept, 2));

    // Captures t by reference, so each call reads the table as it stands then. Row 0 is left out:
    // four entries make a rowCount of 5.
    auto column = [&t](int c) {
        QStringList cells;
        for (int r = 1; r < t.rowCount(); ++r)
            cells << t.cell(r, c);
        return cells;
    };
    // Cells move, the number column stays where it is.
    QCOMPARE(t.moveRowUp(3), 2);
    // Lengths go from 10, 20, 30, 40 to 10, 30, 20, 40 by the move, then lose the 10. The numbers
    // lose their last one instead, so "A-3" stays at row 3.
    QVERIFY(t.deleteRow(1));
    QCOMPARE(column(SegmentColumn::Length), (QStringList{"30.00", "20.00", "40.00"}));
    QCOMPARE(column(SegmentColumn::Number), (QStringList{"1-2", "2-3", "A-3"}));
    // An insertion numbers the rows from there on.
    SegmentEntry e;
    e.length = QStringLiteral("55");
    // The new entry becomes row 2, and renumbering from there replaces "A-3" with "3-4".
    QVERIFY(t.acceptEntry(SegmentEntryMode::Insert, 2, e).accepted());
    QCOMPARE(column(SegmentColumn::Length), (QStringList{"30.00", "55.00", "20.00", "40.00"}));
    QCOMPARE(column(SegmentColumn::Number), (QStringList{"1-2", "2-3", "3-4", "4-5"}));

    // The kept copy is the table as it was.
    QCOMPARE(kept.rowCount(), 5);
    QCOMPARE(kept.cell(3, SegmentColumn::Number), QStringLiteral("A-3"));
    QCOMPARE(kept.cell(3, SegmentColumn::Length), QStringLiteral("30.00"));
    QCOMPARE(kept.cell(2, SegmentColumn::Length), QStringLiteral("20.00"));
    // Row 2 now holds 55.00 in t and 20.00 in the copy, whereas row 0 was touched by none of the
    // steps.
    QVERIFY(!t.sameRowCells(2, kept, 2));
    QVERIFY(t.sameRowCells(0, kept, 0));
}

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestSegmentCells)
#include "test_segmentcells.moc"
