// Elevations along a storm-sewer line: the hand-calculated line, the cover finding, the
// elevation columns in the table, its file and the CSV reader.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "detail/DetailCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/Elevations.h"
#include "detail/SegmentCsv.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace C = SegmentColumn;

namespace
{

// Expected and actual values are compared as text of three decimals, the form the table cells use,
// so a difference in the last bits of a double does not fail a test.
QString fixed3(double x)
{
    return FloatToFixedStr(3, x);
}

// Manning's flow of a circular pipe filled to the central angle theta, written from the segment
// geometry: A = D²(θ − sin θ)/8, wetted perimeter Dθ/2.
double flowAtAngle(double dM, double theta, double slopePermille, double n)
{
    // At theta = 2π the sine term vanishes and this gives πD²/4, the full pipe, which is how
    // waterDepthEdges gets the full-flow capacity.
    const double a = dM * dM * (theta - std::sin(theta)) / 8;
    const double p = dM * theta / 2;
    // The slope comes in per mille, so 2.5 becomes 0.0025 before the root. n must not be zero, and
    // theta must be above zero because a / p divides by the wetted perimeter.
    return a * std::pow(a / p, 2.0 / 3) * std::sqrt(slopePermille / 1000) / n;
}

// The depth (m) at which a pipe carries q, by halving the angle: the flow rises with the angle
// up to about 0.93 of the diameter, where every flow of these tests is reached.
double handWaterDepth(double dM, double slopePermille, double n, double q)
{
    // The search assumes that q is reached inside this bracket. A larger q would drive lo up to
    // 5.2 and return about 0.93 D without any sign of failure.
    double lo = 0, hi = 5.2; // 5.2 rad: h/D = (1 − cos 2.6)/2 ≈ 0.93
    // The fixed count needs no tolerance: 5.2 halved some 55 times is already at the resolution of
    // a double, and the remaining rounds change nothing that matters.
    for (int k = 0; k < 200; ++k) {
        // The conditional below selects a variable, not a value: mid replaces lo when the pipe
        // carries too little at that angle and hi otherwise, so the wanted angle stays between
        // them.
        const double mid = (lo + hi) / 2;
        (flowAtAngle(dM, mid, slopePermille, n) < q ? lo : hi) = mid;
    }
    const double theta = (lo + hi) / 2;
    // Turns the central angle into a depth: theta = π gives cos(π/2) = 0 and so D/2, the half-full
    // pipe.
    return dM / 2 * (1 - std::cos(theta / 2));
}

// The four-segment line of the hand calculation: d400, d500, d500, then a plastic pipe of 400
// inside and 450 outside (a step down, so crown matching would lift its invert).
std::vector<SegmentLevelInput> fourSegments()
{
    //        length slope‰  D    outer   Q m³/s  n      ground below
    return {
        {50, 3.0, 400, 400, 0.090, 0.013, 100.20},
        {60, 2.5, 500, 500, 0.150, 0.013, 100.05},
        {45, 2.0, 500, 500, 0.160, 0.013, 99.90},
        {40, 4.0, 400, 450, 0.165, 0.010, 99.00},
    };
}

// Holds the hand-calculated inverts of one segment in metres. Crowns, depths and covers are
// derived from these two, so a change to the line needs new figures only here and in the grounds.
struct Expected {
    double upInvert, downInvert;
};

// Appends a row through acceptEntry, so the texts pass the same checks and formatting as a dialog
// entry. An empty ground leaves that segment without a ground elevation.
void addSegment(SegmentTable &t, const QString &length, const QString &area, const QString &material,
                const QString &slope, const QString &ground)
{
    SegmentEntry e;
    e.length = length;
    e.lengthUnit = QStringLiteral("m");
    e.area = area;
    e.areaUnit = QStringLiteral("ha");
    e.returnPeriod = QStringLiteral("3");
    e.runoff = QStringLiteral("0.6");
    e.material = material;
    e.slope = slope;
    e.groundElevation = ground;
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but the
    // calling function goes on with a table that lacks the row.
    QVERIFY(t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
}

// Returns an empty array when the file cannot be opened. A caller comparing two files must first
// check that one of them is not empty, or two unreadable files would count as equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// Runs the same small sewer lines through the level functions, the detailed calculation, the data
// file, the CSV reader, the command line and the workbook. The tests share one engine and one
// temporary directory, while each builds its own tables. Where a slot has a partner ending in
// _data, Qt Test calls it once for each row of that partner.
class TestElevations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase and used by each calculation made in this process. It must hold an
    // open catalogue and a selected city before calculatedLine is called.
    std::unique_ptr<StormCalcEngine> m_engine;

    // Builds the inputs that the calculations share. The two btn_ values are taken from the traits
    // of the same mode, so they stay consistent with r.mode, and the province and city must be the
    // ones selected in initTestCase.
    CalcRequest request() const
    {
        const CalcModeTraits &m = TraitsOf(CalcMode::OutdoorDetailed);
        CalcRequest r;
        r.mode = CalcMode::OutdoorDetailed;
        r.fields.EditStormTime = QStringLiteral("10");
        r.fields.EditHengGuanPoDu = QStringLiteral("3.0");
        r.btn_StormTime = m.btn_StormTime;
        r.btn_HengGuanPoDu = m.btn_HengGuanPoDu;
        r.province = QStringLiteral("测试省");
        r.city = QStringLiteral("测试市");
        r.formulaIndex = 0;
        r.pipeMaterial = QStringLiteral("混凝土管");
        return r;
    }

  private Q_SLOTS:
    // Qt Test runs this before the tests and skips them all if a check here fails, so the tests
    // may use m_engine without testing it for null.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_engine = std::make_unique<StormCalcEngine>();
        const CatalogueOpenResult opened = OpenFixtureCopy(*m_engine, kDetailDb, m_dir);
        QVERIFY2(opened.ok(), qPrintable(opened.message));
        m_engine->SelectCity(QStringLiteral("测试省"), QStringLiteral("测试市"));
    }
    // Releases the engine while m_dir still exists. The directory is removed later, when the test
    // object is destroyed.
    void cleanupTestCase() { m_engine.reset(); }

    // ---- the line by hand ----

    void crownMatchedLine()
    {
        // Start: ground 100.500, depth 1.600, so the first invert is 98.900.
        // 1: 98.900 − 50 × 0.003 = 98.750
        // 2: crowns level: 98.750 + 0.400 − 0.500 = 98.650; − 60 × 0.0025 = 98.500
        // 3: same diameter: 98.500; − 45 × 0.002 = 98.410
        // 4: crowns level would give 98.410 + 0.500 − 0.400 = 98.510, above the outlet of 3:
        //    held at 98.410; − 40 × 0.004 = 98.250
        const Expected inverts[] = {{98.900, 98.750}, {98.650, 98.500}, {98.500, 98.410}, {98.410, 98.250}};
        // The same four segments serve both connection rules, so the two results differ through
        // the rule alone.
        const auto segs = fourSegments();
        const auto levels = CalcLineLevels(100.5, 1.6, PipeConnection::Crown, segs);
        QCOMPARE(levels.size(), size_t(4));
        // Five grounds for four segments: entry k is the upstream end of segment k and entry k + 1
        // its downstream end, so neighbours share the ground at their joint.
        const double grounds[] = {100.5, 100.2, 100.05, 99.9, 99.0};
        for (size_t k = 0; k < 4; ++k) {
            const SegmentLevels &l = levels[k];
            // Millimetres to metres. The inside diameter places the crown and the outside diameter
            // the top for the cover; they differ only in the last segment, 0.400 against 0.450.
            const double d = segs[k].diameter / 1000, outer = segs[k].outerDiameter / 1000;
            QCOMPARE(fixed3(l.upGround), fixed3(grounds[k]));
            QCOMPARE(fixed3(l.downGround), fixed3(grounds[k + 1]));
            QCOMPARE(fixed3(l.upInvert), fixed3(inverts[k].upInvert));
            QCOMPARE(fixed3(l.downInvert), fixed3(inverts[k].downInvert));
            QCOMPARE(fixed3(l.upCrown), fixed3(inverts[k].upInvert + d));
            QCOMPARE(fixed3(l.downCrown), fixed3(inverts[k].downInvert + d));
            QCOMPARE(fixed3(l.upDepth), fixed3(grounds[k] - inverts[k].upInvert));
            QCOMPARE(fixed3(l.downDepth), fixed3(grounds[k + 1] - inverts[k].downInvert));
            QCOMPARE(fixed3(l.upCover), fixed3(grounds[k] - inverts[k].upInvert - outer));
            QCOMPARE(fixed3(l.downCover), fixed3(grounds[k + 1] - inverts[k].downInvert - outer));
            // Only the last joint is held. At the second joint the crowns put the invert 0.100
            // below the outlet, and at the third the equal diameters put it exactly level, which
            // must not count as held.
            QCOMPARE(l.heldToAbove, k == 3);
        }
        // Spot figures: segment 2's upstream cover 100.200 − 98.650 − 0.500 = 1.050; segment 4's
        // downstream cover 99.000 − 98.250 − 0.450 = 0.300 (to the outside of the wall).
        QCOMPARE(fixed3(levels[1].upCover), QStringLiteral("1.050"));
        QCOMPARE(fixed3(levels[3].downCover), QStringLiteral("0.300"));
    }

    // Computes the expected line from handWaterDepth and compares it with CalcLineLevels, so the
    // expected depths do not come from the function under test.
    void waterSurfaceMatchedLine()
    {
        const auto segs = fourSegments();
        double h[4];
        for (int k = 0; k < 4; ++k)
            h[k] = handWaterDepth(segs[k].diameter / 1000, segs[k].slope, segs[k].roughness, segs[k].flow);
        // Water surfaces level at each joint, never an invert above the outlet feeding it.
        double up[4], down[4];
        up[0] = 100.5 - 1.6;
        down[0] = up[0] - 50 * 0.003;
        // Length times slope for each segment, in metres: 60 × 2.5 / 1000 = 0.150 and 45 × 2.0 /
        // 1000 = 0.090. They must be changed together with fourSegments.
        const double falls[] = {0.150, 0.150, 0.090, 0.160};
        for (int k = 1; k < 4; ++k) {
            // A deeper flow in the lower pipe pushes its invert down by the difference in depth. A
            // shallower one would raise it, and there the minimum holds it at the outlet above.
            up[k] = std::min(down[k - 1] + h[k - 1] - h[k], down[k - 1]);
            down[k] = up[k] - falls[k];
        }
        // The depths grow with the flow down the d500s: segment 3 starts below segment 2's outlet.
        QVERIFY(h[2] > h[1]);
        // Makes sure that this joint takes the unheld branch. If it were held, the water depths
        // would have no influence on the invert being compared there.
        QVERIFY(up[2] < down[1]);

        const auto levels = CalcLineLevels(100.5, 1.6, PipeConnection::WaterSurface, segs);
        for (int k = 0; k < 4; ++k) {
            // The depth is compared to the millimetre, so the calculation need not use the same
            // iteration as the hand search.
            QCOMPARE(fixed3(levels[size_t(k)].waterDepth), fixed3(h[k]));
            QCOMPARE(fixed3(levels[size_t(k)].upInvert), fixed3(up[k]));
            QCOMPARE(fixed3(levels[size_t(k)].downInvert), fixed3(down[k]));
            QCOMPARE(fixed3(levels[size_t(k)].upCrown), fixed3(up[k] + segs[size_t(k)].diameter / 1000));
        }
        // Not the crown-matched figures: the rule changes the result.
        QVERIFY(fixed3(levels[2].upInvert) != QStringLiteral("98.500"));
    }

    void waterDepthEdges()
    {
        // Starts at an impossible depth, so a call that returned true without writing its result
        // would fail the comparison with zero.
        double depth = -1;
        // The arguments are the diameter in mm, the slope in per mille, the roughness, the flow in
        // m³/s and the resulting depth in m. No flow is a valid input and gives a depth of zero,
        // not a refusal.
        QVERIFY(DesignWaterDepth(500, 2.5, 0.013, 0, depth));
        QCOMPARE(depth, 0.0);
        // Beyond what the pipe carries at any depth: full.
        QVERIFY(DesignWaterDepth(500, 2.5, 0.013, 10, depth));
        // The full pipe carries 0.1963 × 0.125^(2/3) × 0.05 / 0.013 ≈ 0.189 m³/s, so 10 m³/s is
        // far out of reach. The depth stops at the diameter of 0.5 m and the call still returns
        // true.
        QCOMPARE(depth, 0.5);
        // At the full-flow capacity the rising branch gives about 0.82 D, not the full pipe.
        const double full = flowAtAngle(0.5, 2 * std::numbers::pi, 2.5, 0.013);
        // The flow of a circular pipe peaks a little below the crown and then falls back, so about
        // 0.189 m³/s is met twice: near 0.82 D and at the full pipe. The lower depth is the one
        // expected.
        QVERIFY(DesignWaterDepth(500, 2.5, 0.013, full, depth));
        QVERIFY2(depth > 0.80 * 0.5 && depth < 0.83 * 0.5, qPrintable(QString::number(depth)));
        // The roughness is a divisor in Manning's formula, so zero is refused by returning false.
        QVERIFY(!DesignWaterDepth(500, 2.5, 0, 0.1, depth)); // no roughness: no hydraulics
    }

    // The segments and messages of a row belong together index by index, and findings are expected
    // in segment order.
    void shallowCover_data()
    {
        QTest::addColumn<double>("minCover");
        QTest::addColumn<QList<int>>("segments");
        QTest::addColumn<QStringList>("messages");
        // Segment 4 ends at 0.300 m; segment 1 starts at 100.500 − 98.900 − 0.400 = 1.200 and
        // ends at 100.200 − 98.750 − 0.400 = 1.050.
        QTest::newRow("under a road")
            << 0.7 << QList<int>{4}
            << QStringList{QStringLiteral("管段\"4\"下端覆土0.300 m，小于最小覆土0.700 m")};
        // A cover equal to the limit is accepted. The 0.300 results from subtracting doubles,
        // 99.000 − 98.250 − 0.450, so the comparison must not turn their rounding noise into a
        // finding.
        QTest::newRow("at the limit") << 0.3 << QList<int>{} << QStringList{};
        // Each segment gives one finding, for its shallower end. Segment 3 has 1.050 above and
        // 0.990 below, so the lower end is named; segment 2 has 1.050 at both ends, and the tie
        // goes to the upper end.
        QTest::newRow("deep rule") << 1.1 << QList<int>{1, 2, 3, 4}
                                   << QStringList{
                                          QStringLiteral("管段\"1\"下端覆土1.050 m，小于最小覆土1.100 m"),
                                          QStringLiteral("管段\"2\"上端覆土1.050 m，小于最小覆土1.100 m"),
                                          QStringLiteral("管段\"3\"下端覆土0.990 m，小于最小覆土1.100 m"),
                                          QStringLiteral("管段\"4\"下端覆土0.300 m，小于最小覆土1.100 m")};
    }
    void shallowCover()
    {
        QFETCH(double, minCover);
        QFETCH(QList<int>, segments);
        QFETCH(QStringList, messages);
        const auto levels = CalcLineLevels(100.5, 1.6, PipeConnection::Crown, fourSegments());
        // The texts are the labels quoted in the messages, one per segment in the same order. The
        // segment number in a finding is counted from 1, independent of the label.
        const DesignCheckFindings found = ShallowCoverFindings(levels, {"1", "2", "3", "4"}, minCover);
        // Checked before the loop, since found is indexed by the expected segments and a shorter
        // result would be read past its end.
        QCOMPARE(int(found.size()), segments.size());
        for (int k = 0; k < segments.size(); ++k) {
            const DesignCheckFinding &f = found[size_t(k)];
            QCOMPARE(f.segment, segments.at(k));
            QCOMPARE(f.message, messages.at(k));
            QCOMPARE(f.rule, QStringLiteral("覆土不足"));
            QVERIFY(f.clause.startsWith(QLatin1String("GB 50014-2021")));
            QCOMPARE(f.limit, minCover);
            QVERIFY(f.value < f.limit);
            // Too little cover is reported as a full finding and not as a mere warning.
            QVERIFY(!f.warning);
        }
    }

    // ---- the table ----

    void rowOperationsCarryGroundElevations()
    {
        // Follows one table through add, move, delete, insert and modify. The ground must travel
        // with its row each time, so the checks build on each other and their order matters.
        SegmentTable t;
        QVERIFY(!t.hasElevations());
        addSegment(t, "30", "1", "混凝土管", "3", "10.1");
        addSegment(t, "30", "1", "混凝土管", "3", "");
        addSegment(t, "30", "1", "混凝土管", "3", "10.3");
        // Two of the three rows with a ground are enough, and no line start has been set: the
        // table counts as having elevations as soon as grounds are present.
        QVERIFY(t.hasElevations());
        // Reads the table anew on each call, because it captures t by reference. Row 0 holds the
        // headers, so the segments begin at 1.
        auto grounds = [&t] {
            QStringList g;
            for (int r = 1; r < t.rowCount(); ++r)
                g << t.cell(r, C::DownGround);
            return g;
        };
        // The accepted entry is stored with three decimals, so 10.1 reads back as 10.100, while an
        // empty ground stays empty and does not become 0.000.
        QCOMPARE(grounds(), (QStringList{"10.100", "", "10.300"}));
        // The return value is the new place of the moved row, here 2.
        QCOMPARE(t.moveRowDown(1), 2);
        QCOMPARE(grounds(), (QStringList{"", "10.100", "10.300"}));
        QVERIFY(t.deleteRow(3));
        QCOMPARE(grounds(), (QStringList{"", "10.100"}));
        SegmentEntry e;
        e.groundElevation = QStringLiteral("9.5");
        // Insert puts the new row at the given index and shifts the old row 1 and those after it
        // down by one.
        QCOMPARE(t.acceptEntry(SegmentEntryMode::Insert, 1, e).row, 1);
        QCOMPARE(grounds(), (QStringList{"9.500", "", "10.100"}));
        // Modifying shows the ground and writes back what the dialog holds.
        SegmentEntry m;
        // Row 3 is the row that began as row 1, with ground 10.100, after the move and the
        // insertion.
        QVERIFY(t.entryForModify(3, m));
        QCOMPARE(m.groundElevation, QStringLiteral("10.100"));
        m.groundElevation = QStringLiteral("abc");
        QCOMPARE(t.acceptEntry(SegmentEntryMode::Modify, 3, m).failedField, SegmentField::GroundElevation);
        QCOMPARE(grounds(), (QStringList{"9.500", "", "10.100"})); // a refused entry changes nothing
        m.groundElevation.clear();
        QVERIFY(t.acceptEntry(SegmentEntryMode::Modify, 3, m).accepted());
        // The entry read from row 3 is written to row 1 as well. That overwrites its other fields
        // too, which does not matter here: the point is that the last ground is gone.
        QVERIFY(t.acceptEntry(SegmentEntryMode::Modify, 1, m).accepted());
        QVERIFY(!t.hasElevations());
        // The header row names the elevation columns; the 19 data columns stay as they were.
        QCOMPARE(t.rowCells(0).size(), 19);
        QCOMPARE(t.cell(0, C::DownGround), QStringLiteral("下端地面标高m"));
        QCOMPARE(t.cell(0, C::DownDepth), QStringLiteral("下端埋深m"));
    }

    // ---- in the detailed calculation ----

    // A line of concrete and plastic pipes; the plastic pipe's catalogue pairs (outside, inside)
    // are 300/270, 400/360, 500/450, 600/540.
    SegmentTable calculatedLine(PipeConnection connection, DetailCalcOutcome &outcome, double minCover = 0.7,
                                const QString &lastGround = QStringLiteral("49.6"))
    {
        // Ground 50 and depth 2 put the first invert at 48.000. The outcome goes back through the
        // reference and is not checked here, so callers test its status before they use the table.
        SegmentTable t;
        addSegment(t, "40", "0.8", "混凝土管", "3", "49.9");
        addSegment(t, "55", "1.2", "塑料管", "2.5", "49.8");
        addSegment(t, "30", "0.5", "混凝土管", "3", lastGround);
        // The rows and the line start must be in the table before the calculation, which takes
        // them from there and writes its results into the same table.
        t.setLineElevation({QStringLiteral("50"), QStringLiteral("2"), connection});
        DetailTotals totals;
        outcome = MyCalcFuncDetail(t, totals, *m_engine, request(), withMinCover(minCover));
        return t;
    }

    static DesignCheckSettings withMinCover(double minCover)
    {
        // The other settings keep their defaults, so findings of other rules may turn up in the
        // same outcome. That is why the tests filter with coverFindings.
        DesignCheckSettings s;
        s.minCover = minCover;
        return s;
    }

    // The cover findings among the design checks of a calculation.
    static DesignCheckFindings coverFindings(const DetailCalcOutcome &outcome)
    {
        // Keeps the findings in the order in which the calculation lists them.
        DesignCheckFindings found;
        for (const DesignCheckFinding &f : outcome.checks)
            if (f.rule == QStringLiteral("覆土不足"))
                found.push_back(f);
        return found;
    }

    // Rebuilds the elevations from the diameters, lengths and slopes that the table itself shows,
    // so the test does not depend on which sizes the catalogue gives.
    void calculationWritesElevations()
    {
        DetailCalcOutcome outcome;
        const SegmentTable t = calculatedLine(PipeConnection::Crown, outcome);
        QCOMPARE(outcome.status, DetailCalcStatus::Ok);
        // QCOMPARE cannot be used in a lambda that returns a value, since it leaves with a plain
        // return. A cell that is no number therefore logs a warning and gives 0, which makes the
        // comparisons that follow fail.
        auto num = [&t](int r, int c) {
            double v = 0;
            if (!ParseNumber(t.cell(r, c), &v))
                qWarning() << "not a number" << r << c << t.cell(r, c);
            return v;
        };
        const QMap<QString, double> plasticInner{
            {"De300", 270}, {"De400", 360}, {"De500", 450}, {"De600", 540}};
        // QMap::value returns 0 for an unknown key, so without this check an unexpected size would
        // be calculated with an inside diameter of zero.
        QVERIFY2(plasticInner.contains(t.cell(2, C::DesignDiameter)),
                 qPrintable(t.cell(2, C::DesignDiameter)));
        QCOMPARE(t.cell(1, C::UpGround), QStringLiteral("50.000"));
        QCOMPARE(t.cell(1, C::UpInvert), QStringLiteral("48.000"));
        // aboveInner is read only from the second row on, after the first row has set it, so its
        // starting value has no effect.
        double invert = 48.0, aboveInner = 0;
        for (int r = 1; r <= 3; ++r) {
            const bool plastic = r == 2;
            // For the plastic pipe this is the outside diameter and for concrete the inside one.
            // De400 therefore gives nominal 0.400 and inner 0.360, while a concrete 400 gives
            // 0.400 for both.
            const double nominal = num(r, C::CalcDiameter) / 1000;
            const double inner = plastic ? plasticInner.value(t.cell(r, C::DesignDiameter)) / 1000 : nominal;
            if (r > 1) {
                QCOMPARE(t.cell(r, C::UpGround), t.cell(r - 1, C::DownGround));
                // Crowns level, unless that would lift the invert above the outlet feeding it.
                const double crownInvert = invert + aboveInner - inner;
                // A concrete 400 followed by a De500 with 450 inside drops the invert by 0.050.
                // Followed by a De400 with 360 inside, level crowns would lift it by 0.040, so it
                // stays at the outlet.
                invert = std::min(crownInvert, invert);
                QCOMPARE(t.cell(r, C::UpInvert), fixed3(invert));
            }
            const double up = invert;
            // The upstream invert was saved first, because this line turns invert into the
            // downstream one: row 1 gives 48.000 − 40 × 3 / 1000 = 47.880. The value is carried on
            // unrounded, so rounding does not add up along the line.
            invert -= num(r, C::Length) * num(r, C::Slope) / 1000;
            QCOMPARE(t.cell(r, C::DownInvert), fixed3(invert));
            QCOMPARE(t.cell(r, C::UpCrown), fixed3(up + inner));
            QCOMPARE(t.cell(r, C::DownCrown), fixed3(invert + inner));
            QCOMPARE(t.cell(r, C::UpDepth), fixed3(num(r, C::UpGround) - up));
            QCOMPARE(t.cell(r, C::DownDepth), fixed3(num(r, C::DownGround) - invert));
            // The cover reaches the outside of the plastic pipe's wall.
            QCOMPARE(t.cell(r, C::UpCover), fixed3(num(r, C::UpGround) - up - nominal));
            QCOMPARE(t.cell(r, C::DownCover), fixed3(num(r, C::DownGround) - invert - nominal));
            aboveInner = inner;
        }
        QVERIFY(coverFindings(outcome).empty());
    }

    void calculationFindsShallowCoverAndStopsAtMissingGround()
    {
        DetailCalcOutcome outcome;
        // The lower last ground takes one metre off the downstream cover of segment 3. No other
        // end uses that ground, so exactly one finding is expected.
        SegmentTable t = calculatedLine(PipeConnection::WaterSurface, outcome, 0.7, QStringLiteral("48.6"));
        QCOMPARE(outcome.status, DetailCalcStatus::Ok);
        const DesignCheckFindings cover = coverFindings(outcome);
        QCOMPARE(int(cover.size()), 1);
        QCOMPARE(cover[0].segment, 3);
        // The finding carries the cover as a number and the table as text; both must show the same
        // figure to the millimetre.
        QCOMPARE(FloatToFixedStr(3, cover[0].value), t.cell(3, C::DownCover));
        // In the calculation the message names segment 3 by the label 3-4, while the finding's
        // segment number remains 3.
        QVERIFY(cover[0].message.contains(QLatin1String("3-4")));
        // One list with the design checks' findings, in segment order: a minimum velocity no
        // pipe reaches adds a finding to every segment.
        {
            DesignCheckSettings strict = withMinCover(0.7);
            strict.minVelocity = 20;
            DetailTotals totals;
            const DetailCalcOutcome all = MyCalcFuncDetail(t, totals, *m_engine, request(), strict);
            QCOMPARE(all.status, DetailCalcStatus::Ok);
            QVector<int> slow;
            for (const DesignCheckFinding &f : all.checks)
                if (f.rule == QStringLiteral("流速过小"))
                    slow << f.segment;
            // Comparing the whole list proves that each segment is reported once and in order,
            // with no finding doubled.
            QCOMPARE(slow, (QVector<int>{1, 2, 3}));
            QCOMPARE(int(coverFindings(all).size()), 1);
            // Equal neighbours pass this check, which is needed because segment 3 has both a
            // velocity and a cover finding.
            QVERIFY(std::is_sorted(all.checks.begin(), all.checks.end(),
                                   [](const DesignCheckFinding &a, const DesignCheckFinding &b) {
                                       return a.segment < b.segment;
                                   }));
        }

        // A segment without its ground: the pipes are sized, the elevations refused at that cell.
        t.setCell(2, C::DownGround, QString());
        DetailTotals totals;
        // The table still holds the results of the run before, so this also tests what a repeated
        // calculation does with old values.
        outcome = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(outcome.status, DetailCalcStatus::Error);
        // Row and column point to the empty cell itself. The error concerns the elevations alone:
        // the design diameters are written all the same, so an Error status does not mean an
        // untouched table.
        QCOMPARE(outcome.failedRow, 2);
        QCOMPARE(outcome.failedColumn, C::DownGround);
        QVERIFY(!t.cell(3, C::DesignDiameter).isEmpty());
        // Row 1 has its own ground and could have been calculated, yet its elevations are empty
        // too: one missing ground blanks the levels of the line.
        QVERIFY(t.cell(1, C::UpInvert).isEmpty()); // no stale elevations from the run before

        // The ground is put back first, so that the start depth, which is not a number here, is
        // the only cause left for the error.
        t.setCell(2, C::DownGround, QStringLiteral("49.800"));
        t.setLineElevation({QStringLiteral("50"), QStringLiteral("深"), PipeConnection::Crown});
        outcome = MyCalcFuncDetail(t, totals, *m_engine, request());
        QCOMPARE(outcome.status, DetailCalcStatus::Error);
        QVERIFY2(outcome.message.contains(QStringLiteral("起点埋深")), qPrintable(outcome.message));

        // Without elevations nothing of them is written or checked.
        SegmentTable plain;
        addSegment(plain, "40", "0.8", "混凝土管", "3", "");
        // A required cover of 5 m would fail for a line laid at depths like the ones above, so an
        // empty list shows that the cover check was not applied.
        outcome = MyCalcFuncDetail(plain, totals, *m_engine, request(), withMinCover(5.0));
        QCOMPARE(outcome.status, DetailCalcStatus::Ok);
        QVERIFY(coverFindings(outcome).empty());
        // The columns from Count up to AllCount are the elevation columns; those below Count are
        // the 19 data columns.
        for (int c = C::Count; c < C::AllCount; ++c)
            QVERIFY(plain.cell(1, c).isEmpty());
    }

    // ---- the file and the CSV reader ----

    void fileWithoutElevationsIsUnchanged()
    {
        // Loading and saving a file without elevations must give the same bytes, so such files do
        // not gain extra columns or a start line.
        const QString fixture = QStringLiteral(RL_FIXTURES "/detail/segments_without_elevations.txt");
        SegmentTable t;
        LoadDetailData(t, fixture);
        QCOMPARE(t.segmentCount(), 3);
        QVERIFY(!t.hasElevations());
        const QString path = m_dir.filePath(QStringLiteral("again.txt"));
        SaveDetailData(t, path);
        const QByteArray before = fileBytes(fixture);
        // fileBytes returns nothing for an unreadable file, and without this check two failures
        // would compare as equal.
        QVERIFY(!before.isEmpty());
        QCOMPARE(fileBytes(path), before);
    }

    void fileWithElevationsRoundTrips()
    {
        DetailCalcOutcome outcome;
        SegmentTable t = calculatedLine(PipeConnection::WaterSurface, outcome);
        QCOMPARE(outcome.status, DetailCalcStatus::Ok);
        // setCell stores the text as it is, without the number check of acceptEntry, which is what
        // allows a comma into this cell. It is set after the calculation, so the levels are
        // already written.
        t.setCell(2, C::DownGround, QStringLiteral("49,2")); // a comma is quoted, never a new item
        const QString path = m_dir.filePath(QStringLiteral("levels.txt"));
        SaveDetailData(t, path);

        // The 19 column lines come first, as ever; then the elevation columns and the line's start.
        const QStringList lines = ReadTextFile(path, 1 << 20).lines;
        // One leading line, 19 data columns, 10 elevation columns and the line start make 31. Each
        // column is a line of its own, so column c stands at index c + 1.
        QCOMPARE(lines.size(), 1 + 19 + 10 + 1);
        for (int c = 0; c < C::AllCount; ++c)
            QCOMPARE(SplitDetailLine(lines.at(c + 1)).first(), SegmentTable::allHeaders().at(c));
        // The start is saved as it was entered, 50 and 2, without the three decimals of the table
        // cells.
        QCOMPARE(lines.last(), QStringLiteral("管线标高设置,50,2,水面平接"));

        SegmentTable loaded;
        LoadDetailData(loaded, path);
        QCOMPARE(loaded.rowCount(), t.rowCount());
        QCOMPARE(loaded.lineElevation(), t.lineElevation());
        // Row 0 is included, so the headers must survive as well as the values, the quoted comma
        // among them.
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < C::AllCount; ++c)
                QCOMPARE(loaded.cell(r, c), t.cell(r, c));

        // The line's conditions come after the line's start, which reads back as before.
        DetailLineContext context;
        context.city = QStringLiteral("北京");
        SaveDetailData(t, path, TextEncoding::Gbk, context);
        const QStringList withContext = ReadTextFile(path, 1 << 20).lines;
        // Saving with a context may only append: the lines written before must come back
        // unchanged, followed by exactly one more.
        QCOMPARE(withContext.mid(0, lines.size()), lines);
        QCOMPARE(withContext.size(), lines.size() + 1);
        std::optional<DetailLineContext> read;
        // The table is loaded over its earlier content, and the context comes back through the
        // optional, which keeps a file without a context distinguishable from an empty one.
        LoadDetailData(loaded, path, nullptr, &read);
        QCOMPARE(loaded.lineElevation(), t.lineElevation());
        QCOMPARE(read, std::optional<DetailLineContext>(context));

        // A file of another table loaded over it leaves no start behind.
        LoadDetailData(loaded, QStringLiteral(RL_FIXTURES "/detail/segments_without_elevations.txt"));
        // The fixture has no start line, so loading must clear the old start and not just replace
        // the rows.
        QVERIFY(!loaded.hasElevations());
    }

    void csvGroundColumn_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("grounds");
        QTest::addColumn<QString>("error");
        // Has no line end, so that a row below can append a column or put one in front before
        // closing the header line.
        const QByteArray head = "管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰";
        QTest::newRow("no column") << head + "\n30,1,3,0.6,,3\n" << QStringList{""} << QString();
        // The second data row ends with a comma, which is an empty ground and no error. The first
        // becomes 12.300, formatted like a dialog entry.
        QTest::newRow("downstream ground") << head + ",下端地面标高m\n30,1,3,0.6,,3,12.3\n40,1,3,0.6,,3,\n"
                                           << QStringList{"12.300", ""} << QString();
        // The column is found by its header and not by its position, so the grounds may come
        // first.
        QTest::newRow("short name, any place") << QByteArray("地面标高m,") + head + "\n11.05,30,1,3,0.6,,3\n"
                                               << QStringList{"11.050"} << QString();
        QTest::newRow("not a number")
            << head + ",地面标高m\n30,1,3,0.6,,3,12.3\n30,1,3,0.6,,3,x\n"
            << QStringList{} << QStringLiteral("第3行：[地面标高]数值有误，请检查！");
    }
    void csvGroundColumn()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, grounds);
        QFETCH(QString, error);
        SegmentTable t;
        try {
            // Bad input is reported by throwing RlError, so the check after this call is reached
            // only if the whole file was accepted.
            LoadSegmentCsvBytes(t, csv, QStringLiteral("a.csv"), {QStringLiteral("混凝土管")},
                                QStringLiteral("混凝土管"), QStringLiteral("3"));
            QVERIFY2(error.isEmpty(), "a bad ground elevation was accepted");
        } catch (const RlError &e) {
            // Also covers an unexpected exception: in the rows that should load, error is empty
            // and the comparison fails and shows the message.
            QCOMPARE(e.message(), error);
            return;
        }
        QStringList got;
        for (int r = 1; r < t.rowCount(); ++r)
            got << t.cell(r, C::DownGround);
        QCOMPARE(got, grounds);
    }

    // ---- the command line ----

    void commandLine_data()
    {
        // Exit code 0 is a finished calculation, 1 a line that cannot be calculated and 2 an
        // option value that is refused. For the failures stderr must name the field or option
        // concerned.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("water, 0.6 m") << QStringList{"--start-ground", "50",    "--start-depth", "2",
                                                     "--connection",   "water", "--min-cover",   "0.6"}
                                      << 0 << QString();
        QTest::newRow("crown by default")
            << QStringList{"--start-ground", "50", "--start-depth", "2"} << 0 << QString();
        // The CSV used below carries grounds, so the elevations are asked for and a missing start
        // is an error and not a reason to leave them out.
        QTest::newRow("no start") << QStringList{} << 1 << QStringLiteral("[起点地面标高]");
        QTest::newRow("bad rule") << QStringList{"--start-ground", "50", "--start-depth", "2",
                                                 "--connection",   "up"}
                                  << 2 << QStringLiteral("--connection");
        QTest::newRow("bad depth") << QStringList{"--start-ground", "50", "--start-depth", "x"} << 2
                                   << QStringLiteral("--start-depth");
    }
    void commandLine()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrHas);
        // The file is written anew for each data row. Its segments must match those of
        // calculatedLine, including the last ground of 48.6 passed there, because both results are
        // compared cell by cell.
        const QString csv = m_dir.filePath(QStringLiteral("line.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰,下端地面标高m\n"
                "40,0.8,3,0.6,混凝土管,3,49.9\n55,1.2,3,0.6,塑料管,2.5,49.8\n30,0.5,3,0.6,混凝土管,3,48.6\n");
        // Closing writes out the buffer; without it the program started next might read an
        // incomplete file.
        f.close();
        QProcess p;
        p.start(kCli, QStringList{"detail", csv, "--catalogue", kDetailDb, "--province", "测试省", "--city",
                                  "测试市", "--material", "混凝土管", "--user-file",
                                  m_dir.filePath(QStringLiteral("user.txt")), "--json"} +
                          options);
        // Also returns false when the program could not be started, so the exit code is read only
        // after a real run.
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        if (exitCode != 0) {
            QVERIFY2(err.contains(stderrHas), qPrintable(err));
            return;
        }
        // The same line calculated here: the JSON carries its elevations and its findings.
        const int rule = int(options.indexOf(QStringLiteral("--connection")));
        // The option's presence is enough to tell the rule: the one row that passes another value
        // than water expects exit code 2 and has already returned. Without the option the program
        // must use crowns level.
        const PipeConnection connection = rule >= 0 ? PipeConnection::WaterSurface : PipeConnection::Crown;
        // 0.7 is the minimum cover expected from the program when the option is not given.
        const double minCover = options.contains(QStringLiteral("--min-cover")) ? 0.6 : 0.7;
        DetailCalcOutcome outcome;
        const SegmentTable t = calculatedLine(connection, outcome, minCover, QStringLiteral("48.6"));
        QCOMPARE(outcome.status, DetailCalcStatus::Ok);

        const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        const QJsonObject e = o.value(QStringLiteral("elevations")).toObject();
        QCOMPARE(e.value(QStringLiteral("connection")).toString(),
                 rule >= 0 ? QStringLiteral("water") : QStringLiteral("crown"));
        QCOMPARE(e.value(QStringLiteral("header")).toVariant().toStringList(),
                 SegmentTable::elevationHeaders());
        const QJsonArray rows = e.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 3);
        // The JSON array counts from 0 and the table's segments from 1, because row 0 holds the
        // headers.
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(rows.at(r - 1).toVariant().toStringList(), t.elevationCells(r));
        // The cover findings in the one "checks" array, with the design checks' findings.
        const QJsonArray checks = o.value(QStringLiteral("checks")).toArray();
        QCOMPARE(checks.size(), int(outcome.checks.size()));
        const DesignCheckFindings cover = coverFindings(outcome);
        // Needed before cover[0] is read, here and in the loop below.
        QVERIFY(!cover.empty());
        // If no finding has the rule, c stays empty and its segment reads as 0, so the comparison
        // with 3 fails.
        QJsonObject c;
        for (const QJsonValue &v : checks)
            if (v.toObject().value(QStringLiteral("rule")).toString() == cover[0].rule) {
                c = v.toObject();
                break;
            }
        QCOMPARE(c.value(QStringLiteral("segment")).toInt(), 3);
        QCOMPARE(c.value(QStringLiteral("limit")).toDouble(), minCover);
        QCOMPARE(c.value(QStringLiteral("message")).toString(), cover[0].message);
    }

    // ---- the workbook ----

    // "校核" follows the last column written (S, or AC with the elevations), and the print area
    // reaches it.
    void workbookPutsChecksAfterLastColumn()
    {
        DesignCheckSettings strict = withMinCover(0.7);
        // Puts text into the check column on each segment row, so its place can be tested in the
        // table without elevations too, where no cover finding exists.
        strict.minVelocity = 20; // a finding on every segment
        SegmentTable t;
        addSegment(t, "40", "0.8", "混凝土管", "3", "49.9");
        addSegment(t, "55", "1.2", "塑料管", "2.5", "49.8");
        addSegment(t, "30", "0.5", "混凝土管", "3", "48.6");
        SegmentTable plain;
        addSegment(plain, "40", "0.8", "混凝土管", "3", "");
        addSegment(plain, "55", "1.2", "塑料管", "2.5", "");
        addSegment(plain, "30", "0.5", "混凝土管", "3", "");
        t.setLineElevation({QStringLiteral("50"), QStringLiteral("2"), PipeConnection::WaterSurface});
        // Both tables have the same pipes and go through the same steps. They differ only in the
        // grounds and the line start, so the shift of the check column comes from the elevations.
        for (SegmentTable *table : {&t, &plain}) {
            const bool levels = table == &t;
            DetailTotals totals;
            const DetailCalcOutcome outcome = MyCalcFuncDetail(*table, totals, *m_engine, request(), strict);
            QCOMPARE(outcome.status, DetailCalcStatus::Ok);
            QCOMPARE(!coverFindings(outcome).empty(), levels); // segment 3's cover is shallow
            DetailExportInfo info;
            info.province = QStringLiteral("测试省");
            info.city = QStringLiteral("测试市");
            // Passing the findings is what brings the check column into the workbook; the test
            // below leaves them out and its print area ends one column earlier.
            info.checks = outcome.checks;
            const QString path = m_dir.filePath(QStringLiteral("checked.xlsx"));
            ExportDetailXlsx(*table, info, path);
            QProcess p;
            p.start(Python(), {QStringLiteral(RL_FIXTURES "/detail/read_xlsx.py"), path});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
            // 19 columns end at S and 29 at AC, so the check column is T or AD. The three segments
            // fill rows 14 to 16, below the header in row 13.
            QVERIFY2(o.value(QStringLiteral("printArea"))
                         .toString()
                         .endsWith(levels ? QStringLiteral("$AD$16") : QStringLiteral("$T$16")),
                     qPrintable(o.value(QStringLiteral("printArea")).toString()));
            const QJsonObject cells = o.value(QStringLiteral("columnsTandAD")).toObject();
            // Each row in this object is an array holding the cell of column T first and that of
            // AD second.
            const int at = levels ? 1 : 0;
            QCOMPARE(cells.value(QStringLiteral("13")).toArray().at(at).toString(), QStringLiteral("校核"));
            for (int r = 14; r <= 16; ++r) {
                const QString text = cells.value(QString::number(r)).toArray().at(at).toString();
                QVERIFY2(text.contains(QStringLiteral("流速过小")), qPrintable(text));
                // Row 16 is segment 3, the only one with too little cover, and only in the table
                // with elevations.
                QCOMPARE(text.contains(QStringLiteral("覆土不足")), levels && r == 16);
            }
            if (levels) // T holds the first elevation column
                QVERIFY(cells.value(QStringLiteral("14")).toArray().at(0).toString() !=
                            QStringLiteral("校核") &&
                        !cells.value(QStringLiteral("14")).toArray().at(0).isNull());
        }
    }

    void workbookCarriesElevationsOnlyWhenGiven()
    {
        DetailCalcOutcome outcome;
        const SegmentTable t = calculatedLine(PipeConnection::Crown, outcome);
        QCOMPARE(outcome.status, DetailCalcStatus::Ok);
        // A copy keeps the calculated diameters and flows, so the two workbooks differ in the
        // elevations alone. Both the line start and the cells must be cleared to make it a table
        // without elevations.
        SegmentTable plain = t;
        plain.setLineElevation({});
        for (int r = 1; r < plain.rowCount(); ++r)
            for (int c = C::Count; c < C::AllCount; ++c)
                plain.setCell(r, c, QString());
        QVERIFY(!plain.hasElevations());

        DetailExportInfo info;
        info.province = QStringLiteral("测试省");
        info.city = QStringLiteral("测试市");
        // The type is spelled out because &t points to a const table and &plain does not, so a
        // braced list alone would not yield one common type.
        for (const SegmentTable *table : std::initializer_list<const SegmentTable *>{&t, &plain}) {
            const QString path = m_dir.filePath(QStringLiteral("levels.xlsx"));
            ExportDetailXlsx(*table, info, path);
            QProcess p;
            p.start(Python(), {QStringLiteral(RL_FIXTURES "/detail/read_xlsx.py"), path});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
            const bool levels = table == &t;
            QCOMPARE(o.value(QStringLiteral("printArea"))
                         .toString()
                         .endsWith(levels ? QStringLiteral("$AC$16") : QStringLiteral("$S$16")),
                     true);
            // The reader gives the cells of the ten elevation columns, counted from 0, so column c
            // of the table is found at c − Count.
            const QJsonArray header = o.value(QStringLiteral("elevationHeader")).toArray();
            const QJsonObject rows = o.value(QStringLiteral("elevationRows")).toObject();
            for (int c = C::Count; c < C::AllCount; ++c) {
                const int k = c - C::Count;
                // Without elevations the header cell is null and toString gives an empty text,
                // which compares equal to QString().
                QCOMPARE(header.at(k).toString(), levels ? SegmentTable::allHeaders().at(c) : QString());
                for (int r = 1; r <= 3; ++r) {
                    // Segment 1 stands on sheet row 14, hence the offset of 13.
                    const QJsonValue v = rows.value(QString::number(r + 13)).toArray().at(k);
                    if (levels)
                        QCOMPARE(FloatToFixedStr(3, v.toDouble()), t.cell(r, c));
                    else
                        QVERIFY(v.isNull());
                }
            }
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestElevations)
#include "test_elevations.moc"
