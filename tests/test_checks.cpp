// The design checks: the condition-range reader on the catalogue's forms, and lines of segments
// built to breach one rule each, run through the detailed calculation.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/DesignChecks.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "common/ZipFolder.h"
#include "detail/CheckColumns.h"
#include "detail/DetailCalc.h"
#include "detail/SegmentTable.h"
#include "output/XlsxExport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace C = SegmentColumn;

namespace
{

// Every field stays as text because the segment entry takes text. Lengths are in metres, areas in
// hectares and slopes in ‰, as in the hand calculations further down.
struct Seg {
    QString length, area, period, material, slope;
};

// "length,area,period,material,slope" per segment, segments joined by ";".
QList<Seg> segs(const QString &text)
{
    // All five fields of a segment must be present, since they are read by position, and spaces
    // are not trimmed. "100,1,3,混凝土管,5;100,1,3,混凝土管,5" gives two equal segments of 100 m, 1 ha, P
    // = 3 and 5‰.
    QList<Seg> out;
    for (const QString &s : text.split(QLatin1Char(';'))) {
        const QStringList f = s.split(QLatin1Char(','));
        out.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return out;
}

// Writes a parsed range as one string, so that a single comparison covers all four bounds and
// their strictness, and a failing row prints both ranges readably.
QString rangeText(const std::optional<ConditionRange> &r)
{
    if (!r)
        return QStringLiteral("none");
    // A missing bound becomes an empty string, which keeps an open side visible: a range with only
    // T≤180 prints as "P[,] T[,≤180]". The signs go through fromUtf8 because ≥ and ≤ take several
    // bytes.
    auto b = [](const std::optional<ConditionRange::Bound> &x, const char *strict, const char *inclusive) {
        return x ? QString::fromUtf8(x->strict ? strict : inclusive) + QString::number(x->value) : QString();
    };
    return QStringLiteral("P[%1,%2] T[%3,%4]")
        .arg(b(r->pMin, ">", "≥"), b(r->pMax, "<", "≤"), b(r->tMin, ">", "≥"), b(r->tMax, "<", "≤"));
}

} // namespace

// The tests share one engine, opened on the checks catalogue before the first of them, while each
// test fills its own segment tables because the calculation writes its results into them. The
// helpers form a chain: segs() turns a compact text into segments, table() enters them, and calc()
// runs the detailed calculation and returns the findings. cli() takes the other way in, through
// the command-line program. Slots ending in _data supply the rows for the slot of the same name.
class TestChecks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase(), so calc() must not be called before that slot has run.
    std::unique_ptr<StormCalcEngine> m_engine;

    // Only the storm time varies between tests; the rest is fixed so that the expected numbers
    // hold. Return period, area, material and slope come from the table's segments instead.
    CalcRequest request(const QString &t1) const
    {
        CalcRequest r = RequestForMode(CalcMode::OutdoorDetailed, {});
        r.fields.EditStormTime = t1;
        r.fields.EditHengGuanPoDu = QStringLiteral("5");
        r.province = QStringLiteral("校核省");
        r.city = QStringLiteral("校核市");
        r.formulaIndex = 0;
        return r;
    }

    // Segments go in through acceptEntry, so a fixture has to pass the same acceptance as any
    // other entry. A refusal aborts the whole run: QVERIFY cannot be used here, because it leaves
    // the function without a value and this one must return a table.
    static SegmentTable table(const QList<Seg> &line)
    {
        SegmentTable t;
        for (const Seg &s : line) {
            SegmentEntry e;
            e.length = s.length;
            e.area = s.area;
            e.areaUnit = QStringLiteral("ha");
            e.returnPeriod = s.period;
            // All expected flows rest on this coefficient. With P = 3 and t = 10 the formula gives
            // 2001 × 1.387 / 18^0.711 ≈ 355 L/s per hectare, so 1 ha carries about 231 L/s and 2.5
            // ha the 577.65 L/s of the flow-drop row.
            e.runoff = QStringLiteral("0.65");
            e.material = s.material;
            e.slope = s.slope;
            if (!t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted())
                qFatal("fixture segment refused");
        }
        return t;
    }

    // The table is passed by reference because callers read diameters and velocities back from its
    // cells afterwards. The totals are dropped, and leaving out the settings means the default
    // limits.
    DetailCalcOutcome calc(SegmentTable &t, const QString &t1, const DesignCheckSettings &s = {})
    {
        DetailTotals totals;
        return MyCalcFuncDetail(t, totals, *m_engine, request(t1), s);
    }

    // Runs the program with the same catalogue, province and city as the in-process tests, so both
    // are held to the same formula. The user file named here is one that no test writes. The exit
    // code comes back through the reference and the standard output as the result.
    QString cli(QStringList args, int &code)
    {
        args << QStringLiteral("--catalogue") << kChecksDb << QStringLiteral("--user-file")
             << m_dir.filePath(QStringLiteral("none.txt")) << QStringLiteral("--province")
             << QStringLiteral("校核省") << QStringLiteral("--city") << QStringLiteral("校核市");
        const ProgramRun r = RunCli(args);
        code = r.code;
        return r.out;
    }

  private Q_SLOTS:
    // Qt Test runs this slot first, and a failure here skips all the tests. The catalogue has to
    // be open before a city can be selected from it, and the names must match those in request().
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_engine = std::make_unique<StormCalcEngine>();
        const CatalogueOpenResult opened = OpenFixtureCopy(*m_engine, kChecksDb, m_dir);
        QVERIFY2(opened.ok(), qPrintable(opened.message));
        m_engine->SelectCity(QStringLiteral("校核省"), QStringLiteral("校核市"));
    }
    // Runs after the last test, so the engine is released while the temporary directory still
    // exists.
    void cleanupTestCase() { m_engine.reset(); }

    void conditionRange_data()
    {
        // Column names and types must match the QFETCH lines of conditionRange(). The expected
        // text uses the notation of rangeText(), where nothing between bracket and comma means no
        // bound on that side.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("range");
        // The forms of the built-in catalogue.
        QTest::newRow("t only") << "T≤180"
                                << "P[,] T[,≤180]";
        QTest::newRow("t band") << "T>180|T≤1440"
                                << "P[,] T[>180,≤1440]";
        QTest::newRow("p band, t") << "P≥1|P<10|T≤180"
                                   << "P[≥1,<10] T[,≤180]";
        // An equals sign sets both bounds to the same inclusive value, so only P = 5 itself lies
        // in the range.
        QTest::newRow("single period") << "P=5|T≤180"
                                       << "P[≥5,≤5] T[,≤180]";
        QTest::newRow("four items") << "P≥2|P≤100|T≥5|T≤180"
                                    << "P[≥2,≤100] T[≥5,≤180]";
        QTest::newRow("lower case") << "p>2|t<120"
                                    << "P[>2,] T[,<120]";
        // A range written out with its unit.
        QTest::newRow("written range") << "P=2~100年"
                                       << "P[≥2,≤100] T[,]";
        // The separator here is the full-width ～, while the row above uses the plain ~; both have
        // to be read, as do the trailing units.
        QTest::newRow("written t range") << "T=5～180min"
                                         << "P[,] T[≥5,≤180]";
        // Nothing read means no range, never part of one.
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("unknown letter") << "X≤3"
                                        << "none";
        QTest::newRow("unknown operator") << "P≈5"
                                          << "none";
        QTest::newRow("no number") << "T≤abc"
                                   << "none";
        // P≥2 alone would parse, but T≤ has no number. Returning P[≥2,] would silently drop a
        // limit, so the result must be none.
        QTest::newRow("one bad item spoils all") << "P≥2|T≤"
                                                 << "none";
        // Taken literally this would be P≥100 and P≤2, which no return period can meet.
        QTest::newRow("reversed range") << "P=100~2"
                                        << "none";
    }
    void conditionRange()
    {
        QFETCH(QString, condition);
        QFETCH(QString, range);
        QCOMPARE(rangeText(ParseConditionRange(condition)), range);
    }

    // Every condition of the built-in catalogue reads as a range.
    void catalogueConditionsAllRead()
    {
        QFile f(QStringLiteral(RL_FIXTURES "/../../resources/catalogue/storm.tsv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The column is found by its heading, so the others may move. A missing heading gives -1
        // and fails the next line, as would a condition column in first place.
        const int column = lines.first().split(QLatin1Char('\t')).indexOf(QStringLiteral("condition"));
        QVERIFY(column > 0);
        int read = 0;
        for (const QString &line : lines.mid(1)) {
            // value() gives an empty string when a line has too few fields, so the blank line
            // after a final newline is skipped instead of being indexed out of range.
            const QString condition = line.split(QLatin1Char('\t')).value(column).trimmed();
            if (condition.isEmpty())
                continue;
            QVERIFY2(ParseConditionRange(condition), qPrintable(condition));
            ++read;
        }
        // Without this count the test would pass even if every line had been skipped.
        QVERIFY(read > 100);
    }

    void boundsAtTheEdge()
    {
        // The optional is dereferenced unchecked, so this condition must be one that parses.
        const ConditionRange r = *ParseConditionRange(QStringLiteral("P≥1|P<10|T>5|T≤180"));
        // Inclusive 1 is inside and strict 10 outside, with 9.99 and 0.5 testing just within and
        // below the band.
        QVERIFY(r.holdsP(1) && !r.holdsP(10) && r.holdsP(9.99) && !r.holdsP(0.5));
        // The strict side excludes 5 itself, the inclusive side keeps 180, and 180.01 shows that
        // no rounding tolerance is applied.
        QVERIFY(!r.holdsT(5) && r.holdsT(180) && !r.holdsT(180.01));
    }

    void pipeKinds()
    {
        QCOMPARE(PipeKindOf(QStringLiteral("钢管")), PipeKind::Metal);
        QCOMPARE(PipeKindOf(QStringLiteral("铸铁管")), PipeKind::Metal);
        QCOMPARE(PipeKindOf(QStringLiteral("塑料管")), PipeKind::Plastic);
        // 钢筋混凝土管 begins with the same character as 钢管 but is concrete, so looking for 钢 alone
        // would put it under the metal limits.
        QCOMPARE(PipeKindOf(QStringLiteral("钢筋混凝土管")), PipeKind::NonMetal);
        QCOMPARE(PipeKindOf(QStringLiteral("混凝土管")), PipeKind::NonMetal);
    }

    // Each rule shows a name of its own and marks a column the segment table has, or none.
    void everyRuleNamedAndPlaced()
    {
        QStringList names;
        // The cast relies on the rules being numbered from 0 without gaps up to kDesignRuleCount.
        for (int i = 0; i < kDesignRuleCount; ++i) {
            const QString name = DesignRuleName(DesignRule(i));
            // Names gathered so far are searched before the new one is added, so two rules sharing
            // a name fail at the second.
            QVERIFY2(!name.isEmpty() && !names.contains(name), qPrintable(QString::number(i)));
            names << name;
            const int column = SegmentColumnOfRule(DesignRule(i));
            QVERIFY2(column == -1 || (column >= 0 && column < C::AllCount), qPrintable(name));
        }
    }

    // Each line breaches exactly the rule it was built for. Expected values are hand calculations:
    // q = 2001(1+0.811 lg P)/(t+8)^0.711, Manning full flow, ψ = 0.65.
    void oneRuleEach_data()
    {
        // Segments count from 1; a row with segment 0 and an empty rule expects no finding at all.
        // Value is what the check measured and limit what it was held against, both in the unit of
        // the rule: m/s, ‰, number of sizes, L/s, years or minutes.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("warning");
        // Two concrete segments at 5‰: d500 at 1.36 m/s, then d800 at 1.86 m/s.
        QTest::newRow("none") << "100,1,3,混凝土管,5;100,1,3,混凝土管,5"
                              << "10" << 0 << "" << 0.0 << 0.0 << false;
        // DN400 steel at 100‰ runs 5.68 m/s: above the non-metal limit, within the metal one.
        QTest::newRow("metal within its limit") << "100,2,3,钢管,100"
                                                << "10" << 0 << "" << 0.0 << 0.0 << false;
        // d600 at 0.8‰ (116 L/s): 0.61 m/s. A slope below 3‰ on a pipe above the minimum
        // diameter is no breach.
        QTest::newRow("slow pipe") << "100,0.5,3,混凝土管,0.8"
                                   << "10" << 1 << "流速过小" << 0.61 << 0.75 << false;
        // d400 at 100‰ (462 L/s): 5.24 m/s.
        QTest::newRow("fast pipe") << "100,2,3,混凝土管,100"
                                   << "10" << 1 << "流速过大" << 5.24 << 5.0 << false;
        // De315 at 1.5‰ (46 L/s): 0.79 m/s, below the plastic pipe's 2‰.
        QTest::newRow("plastic slope") << "100,0.2,3,UPVC管,1.5"
                                       << "10" << 1 << "坡度过小" << 1.5 << 2.0 << false;
        // d1000 at 2‰, then d500 at 60‰: three sizes down (800, 600, 500) where two are allowed.
        QTest::newRow("diameter step-down") << "100,3,3,混凝土管,2;100,0.5,3,混凝土管,60"
                                            << "10" << 2 << "管径骤减" << 3.0 << 2.0 << false;
        // 300 m of d800 adds 2.7 min: the second segment's flow 525.31 < 577.65 L/s.
        QTest::newRow("flow drop") << "300,2.5,3,混凝土管,5;200,0.01,3,混凝土管,5"
                                   << "10" << 2 << "流量减小" << 525.31 << 577.65 << true;
        // The formula holds for P from 2 to 100, so P = 1 misses the lower bound and the limit
        // reported is 2.
        QTest::newRow("P outside the formula's range") << "100,1,1,混凝土管,5"
                                                       << "10" << 1 << "P超范围" << 1.0 << 2.0 << false;
        // A start time of 200 min is already past the formula's 180. At that duration 0.1 ha
        // yields only about 4 L/s.
        QTest::newRow("t outside the formula's range") << "100,0.1,3,混凝土管,5"
                                                       << "200" << 1 << "t超范围" << 200.0 << 180.0 << false;
    }
    void oneRuleEach()
    {
        QFETCH(QString, line);
        QFETCH(QString, t1);
        QFETCH(int, segment);
        QFETCH(QString, rule);
        QFETCH(double, value);
        QFETCH(double, limit);
        QFETCH(bool, warning);
        SegmentTable t = table(segs(line));
        const DetailCalcOutcome out = calc(t, t1);
        QCOMPARE(out.status, DetailCalcStatus::Ok);
        // All findings are collected before anything is asserted, so a failing row shows what was
        // flagged and not just a wrong count.
        QStringList found;
        for (const DesignCheckFinding &f : out.checks)
            found << QStringLiteral("%1 %2: %3").arg(f.segment).arg(f.rule, f.message);
        if (rule.isEmpty()) {
            QVERIFY2(out.checks.empty(), qPrintable(found.join(QLatin1Char('\n'))));
            return;
        }
        // Exactly one finding is required, so a line that also breaches a second rule fails here.
        // It also makes front() valid below.
        QVERIFY2(out.checks.size() == 1, qPrintable(found.join(QLatin1Char('\n'))));
        const DesignCheckFinding &f = out.checks.front();
        QCOMPARE(f.segment, segment);
        QCOMPARE(f.rule, rule);
        // Expected values are rounded to two decimals, hence the tolerance: 0.61 accepts anything
        // between 0.595 and 0.625.
        QVERIFY2(std::abs(f.value - value) < 0.015, qPrintable(QString::number(f.value)));
        QCOMPARE(f.limit, limit);
        QCOMPARE(f.warning, warning);
        QVERIFY(!f.clause.isEmpty());
        // The message names the segment and the numbers.
        QVERIFY2(f.message.startsWith(QStringLiteral("管段\"%1\"").arg(t.cell(segment, C::Number).trimmed())),
                 qPrintable(f.message));
        // The limit may appear in full or rounded to fewer decimals. For 577.65 either "577.65" or
        // a text containing "577" passes, and 5.0 is looked for as "5".
        QVERIFY2(f.message.contains(QString::number(limit)) ||
                     f.message.contains(QString::number(int(limit))),
                 qPrintable(f.message));
    }

    // Changed limits change what is flagged.
    void limitsAreSettings()
    {
        // This is the line of the "fast pipe" row, at 5.24 m/s in a d400 pipe.
        SegmentTable t = table(segs(QStringLiteral("100,2,3,混凝土管,100")));
        DesignCheckSettings s;
        // 5.24 m/s is over the default limit of 5.0 but under 6.0, so the finding disappears.
        s.maxVelocityNonMetal = 6.0;
        QVERIFY(calc(t, QStringLiteral("10"), s).checks.empty());
        // The raised velocity limit is still set, leaving the diameter as the only breach. The
        // pipe stays d400 and is reported against 500; the setting flags a small pipe and does not
        // enlarge it.
        s.minDiameter = 500;
        const DetailCalcOutcome out = calc(t, QStringLiteral("10"), s);
        QCOMPARE(out.checks.size(), size_t(1));
        QCOMPARE(out.checks[0].rule, QStringLiteral("管径过小"));
        QCOMPARE(out.checks[0].value, 400.0);
    }

    // The upstream diameter as the floor: only the segment that would step down changes, and
    // the findings say so for it.
    void upstreamFloor()
    {
        // The middle segment is steep at 20‰, so a smaller pipe is enough there: d1000, then d600,
        // then d1000 again.
        const QString line = QStringLiteral("100,3,3,混凝土管,2;100,0.3,3,混凝土管,20;100,2,3,混凝土管,5");
        SegmentTable plain = table(segs(line));
        const DetailCalcOutcome off = calc(plain, QStringLiteral("10"));
        QCOMPARE(off.status, DetailCalcStatus::Ok);
        QVERIFY(off.checks.empty()); // two sizes down where the slope steepens is allowed
        QCOMPARE(plain.cell(2, C::DesignDiameter), QStringLiteral("d600"));

        DesignCheckSettings s;
        s.floorUpstreamDiameter = true;
        // A fresh table is needed because the first run has written its results into the other
        // one, which is still compared below.
        SegmentTable floored = table(segs(line));
        const DetailCalcOutcome on = calc(floored, QStringLiteral("10"), s);
        QCOMPARE(on.status, DetailCalcStatus::Ok);
        const QStringList before{plain.cell(1, C::DesignDiameter), plain.cell(2, C::DesignDiameter),
                                 plain.cell(3, C::DesignDiameter)};
        const QStringList after{floored.cell(1, C::DesignDiameter), floored.cell(2, C::DesignDiameter),
                                floored.cell(3, C::DesignDiameter)};
        // The third segment needs d1000 by itself, so the floor leaves it alone and adds no
        // finding for it.
        QCOMPARE(before, (QStringList{"d1000", "d600", "d1000"}));
        QCOMPARE(after, (QStringList{"d1000", "d1000", "d1000"}));
        // The floored segment's hydraulics belong to the pipe it got: d1000 at 20‰ runs 4.32 m/s.
        QCOMPARE(floored.cell(2, C::Velocity), QStringLiteral("4.32"));
        // At 4.32 m/s the floored pipe stays under the 5.0 limit, so the note about taking the
        // upstream diameter is the only finding. Its message must give both the pipe used and the
        // one the flow alone called for.
        QCOMPARE(on.checks.size(), size_t(1));
        QCOMPARE(on.checks[0].segment, 2);
        QCOMPARE(on.checks[0].rule, QStringLiteral("管径取上游"));
        QVERIFY(on.checks[0].message.contains(QStringLiteral("d1000")) &&
                on.checks[0].message.contains(QStringLiteral("d600")));
    }

    // The CLI: "checks" of detail --json per segment, and of calc --json with the report's block.
    void cliChecks()
    {
        const QString csv = m_dir.filePath(QStringLiteral("line.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The same two segments as the "diameter step-down" row, so the program must report the
        // breach already known from the direct calculation.
        f.write("管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n"
                "100,3,3,0.65,混凝土管,2\n100,0.5,3,0.65,混凝土管,60\n");
        // Closing flushes the buffered text; the program is a separate process and would otherwise
        // find an incomplete file.
        f.close();
        int code = -1;
        // Output that is not valid JSON yields an empty object, so a broken run shows up as a
        // failed comparison below and not as a crash.
        const QJsonObject detail =
            QJsonDocument::fromJson(cli({QStringLiteral("detail"), csv, QStringLiteral("--material"),
                                         QStringLiteral("混凝土管"), QStringLiteral("--json")},
                                        code)
                                        .toUtf8())
                .object();
        QCOMPARE(code, 0);
        const QJsonArray checks = detail.value(QStringLiteral("checks")).toArray();
        QCOMPARE(checks.size(), 1);
        const QJsonObject c = checks.at(0).toObject();
        // keys() returns the names sorted, so the expected list has to be alphabetical whatever
        // order the program writes them in. A new key in the output fails this line.
        QCOMPARE(c.keys(), (QStringList{"clause", "limit", "message", "rule", "segment", "value"}));
        QCOMPARE(c.value(QStringLiteral("segment")).toInt(), 2);
        QCOMPARE(c.value(QStringLiteral("rule")).toString(), QStringLiteral("管径骤减"));
        QCOMPARE(c.value(QStringLiteral("clause")).toString(), QStringLiteral("GB 50014-2021 §5.2.11"));
        QCOMPARE(c.value(QStringLiteral("value")).toDouble(), 3.0);
        QCOMPARE(c.value(QStringLiteral("limit")).toDouble(), 2.0);
        QVERIFY(c.value(QStringLiteral("message")).toString().contains(QStringLiteral("d1000")));

        // Shared by the two runs that follow, which differ only in --P: 1 lies outside the
        // formula's range and 3 inside it.
        const QStringList mode3{QStringLiteral("calc"),     QStringLiteral("--mode"),
                                QStringLiteral("3"),        QStringLiteral("--material"),
                                QStringLiteral("混凝土管"), QStringLiteral("--slope"),
                                QStringLiteral("5")};
        // From here on this local object hides the member function calc() in this slot.
        const QJsonObject calc =
            QJsonDocument::fromJson(cli(mode3 + QStringList{"--P", "1", "--json"}, code).toUtf8()).object();
        QCOMPARE(code, 0);
        const QJsonArray calcChecks = calc.value(QStringLiteral("checks")).toArray();
        QCOMPARE(calcChecks.size(), 1);
        QCOMPARE(calcChecks.at(0).toObject().value(QStringLiteral("rule")).toString(),
                 QStringLiteral("P超范围"));
        // This mode has no segment table, and a finding that belongs to no segment carries 0.
        QCOMPARE(calcChecks.at(0).toObject().value(QStringLiteral("segment")).toInt(), 0);
        // Matching the end of the report fixes the block's place as well as its wording: after one
        // blank line, with CRLF line ends and a blank line to close.
        QVERIFY(calc.value(QStringLiteral("report"))
                    .toString()
                    .endsWith(QStringLiteral("\r\n\r\n[设计校核]\r\n  × 重现期P=1年超出公式的适用范围"
                                             "（P≥2|P≤100|T≥5|T≤180）（公式适用条件）\r\n\r\n")));
        // Within the range nothing is added: no array, no block.
        const QJsonObject clean =
            QJsonDocument::fromJson(cli(mode3 + QStringList{"--P", "3", "--json"}, code).toUtf8()).object();
        QCOMPARE(code, 0);
        QVERIFY(!clean.contains(QStringLiteral("checks")));
        QVERIFY(!clean.value(QStringLiteral("report")).toString().contains(QStringLiteral("[设计校核]")));
        // The report must stop at its last velocity line, so not even an extra blank line may be
        // added when there is nothing to report.
        QVERIFY(clean.value(QStringLiteral("report")).toString().endsWith(QStringLiteral("(m/s)\r\n\r\n")));
    }

    // The workbook of a breached line carries "校核" after the table's columns and the sheet
    // "校核结果", read back by an independent reader; a line without a breach is the workbook
    // it always was.
    void workbook()
    {
        SegmentTable t = table(segs(QStringLiteral("100,3,3,混凝土管,2;100,0.5,3,混凝土管,60")));
        const DetailCalcOutcome out = calc(t, QStringLiteral("10"));
        QCOMPARE(out.checks.size(), size_t(1));
        DetailExportInfo info;
        info.province = QStringLiteral("校核省");
        info.city = QStringLiteral("校核市");
        info.checks = out.checks;
        const QString path = m_dir.filePath(QStringLiteral("checks.xlsx"));
        {
            // The inner scope closes the file before Python opens it, so that the whole workbook
            // is on disk.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(BuildDetailXlsx(t, info));
        }
        QProcess py;
        // Needs Python 3 at this path with openpyxl installed. The script reads the heading in
        // T13, the two segments' check cells below it, S14 as the last of the table's own columns,
        // and every row of the findings sheet. A missing sheet raises an error and so a non-zero
        // exit code.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys,openpyxl\n"
                                 "wb=openpyxl.load_workbook(sys.argv[1])\n"
                                 "s=wb['Sheet1'];c=wb['校核结果']\n"
                                 "print(json.dumps({'sheets':wb.sheetnames,'head':s['T13'].value,"
                                 "'cells':[s['T14'].value,s['T15'].value],'s19':s['S14'].value,"
                                 "'list':[[x.value for x in r] for r in c.iter_rows()]}))"),
                  path});
        // Also false if Python could not be started, so the exit code is looked at only after a
        // real run.
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonObject wb = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        QCOMPARE(wb.value(QStringLiteral("sheets")).toVariant().toStringList(),
                 (QStringList{"Sheet1", "校核结果"}));
        QCOMPARE(wb.value(QStringLiteral("head")).toString(), QStringLiteral("校核"));
        // Row 14 is the first segment, which passes and gets the tick; row 15 is the second, which
        // shows the name of the rule it breaches.
        QCOMPARE(wb.value(QStringLiteral("cells")).toVariant().toStringList(),
                 (QStringList{"✓", "管径骤减"}));
        QVERIFY(wb.value(QStringLiteral("s19")).toDouble() > 0); // the table's own columns stay
        const QJsonArray list = wb.value(QStringLiteral("list")).toArray();
        // One heading row and one finding.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toArray().at(1).toString(), QStringLiteral("规则"));
        const QJsonArray row = list.at(1).toArray();
        QCOMPARE(row.at(0).toString(), QStringLiteral("2"));
        QCOMPARE(row.at(1).toString(), QStringLiteral("管径骤减"));
        QCOMPARE(row.at(2).toString(), QStringLiteral("GB 50014-2021 §5.2.11"));
        // The last cell read must equal the line DesignCheckLine() builds, so the sheet cannot
        // drift from that wording.
        QCOMPARE(row.at(5).toString(), DesignCheckLine(out.checks[0]));

        SegmentTable clean = table(segs(QStringLiteral("100,1,3,混凝土管,5;100,1,3,混凝土管,5")));
        DetailExportInfo cleanInfo = info;
        // Here the checks are present but empty, while below they are absent altogether. The two
        // states must give the same workbook.
        cleanInfo.checks = calc(clean, QStringLiteral("10")).checks;
        QVERIFY(cleanInfo.checks->empty());
        DetailExportInfo plain = info;
        // The copy still holds the breached line's findings, so they have to be cleared.
        plain.checks.reset();
        const QByteArray a = BuildDetailXlsx(clean, cleanInfo), b = BuildDetailXlsx(clean, plain);
        // The parts are compared unpacked, one by one. These are the places where an extra column
        // or sheet would leave a trace: the cells, the sheet list, its relations, the content
        // types and the shared texts.
        for (const char *part : {"xl/worksheets/sheet1.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                 "[Content_Types].xml", "xl/sharedStrings.xml"})
            QCOMPARE(ReadZipEntry(a, QString::fromLatin1(part)), ReadZipEntry(b, QString::fromLatin1(part)));
        // A missing entry must throw rather than come back empty, which proves that no second
        // sheet was written.
        QVERIFY_THROWS_EXCEPTION(RlError, ReadZipEntry(a, QStringLiteral("xl/worksheets/sheet2.xml")));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestChecks)
#include "test_checks.moc"
