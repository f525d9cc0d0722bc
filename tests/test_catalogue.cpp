// The built-in catalogue (content, extraction, opening), city browsing and FindPipeDiameter.
#include "BuildSettings.h"
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/FindPipe.h"
#include "calc/FormulaRange.h"
#include "calc/PipeHydraulics.h"
#include "calc/StormCalcEngine.h"
#include "catalogue/CityBrowser.h"
#include "catalogue/FormulaCatalogue.h"
#include "catalogue/UserFormulaFile.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "formula/FormulaStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace
{

// The macro must expand to a string literal, because it is joined at compile time with the literal
// after it. The tables are found relative to the fixture folder, so moving either folder breaks
// this path.
const QString kSourceTables = QStringLiteral(RL_FIXTURES "/../../resources/catalogue");
const QLocale kChinese(QLocale::Chinese, QLocale::China);

// An open copy of a catalogue file; the copy is removed afterwards.
struct OpenCopy {
    // The path is set before the body runs and the catalogue object is already constructed by
    // then, so the body can open the copy at once. A failed copy or open does not stop
    // construction. It shows only in the result, which each test must check for itself.
    explicit OpenCopy(const QString &source) : path(CopyCatalogueToTemp(source)) { result = db.Open(path); }
    // The connection is closed before the file is removed, since some platforms refuse to delete a
    // file that is still open.
    ~OpenCopy()
    {
        db.Close();
        QFile::remove(path);
    }
    QString path;
    FormulaCatalogue db;
    CatalogueOpenResult result;
};

// Returns one list of fields per non-empty line, with the header as the first row. A file that
// cannot be opened gives an empty list, so callers must check for that or they would compare
// nothing. Empty fields are kept: "a", tab, tab, "b" gives three fields, which keeps the columns
// aligned with the header.
QList<QStringList> readTsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // A file ending in a newline splits into one extra empty piece, which the check below drops so
    // that it does not count as a row.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The two shared connections must stay open and
// unchanged from test to test. A test that reopens a catalogue or opens a broken one makes its own
// copy instead.
class TestCatalogue : public QObject
{
    Q_OBJECT

    // Opening derives the key, which is slow in sanitizer builds: tests that only read share
    // one connection to the built-in catalogue and one to the small fixture.
    std::unique_ptr<OpenCopy> m_builtIn, m_small;

  private Q_SLOTS:
    // Qt Test runs no test function when this one fails, so the tests can dereference the two
    // shared pointers without checking them for null.
    void initTestCase()
    {
        m_builtIn = std::make_unique<OpenCopy>(QStringLiteral(":/STORM"));
        QVERIFY(m_builtIn->result.ok());
        m_small = std::make_unique<OpenCopy>(kCatalogueFixtures + QStringLiteral("/small.db"));
        QVERIFY(m_small->result.ok());
    }
    // Destroying each copy closes its connection and deletes its temporary file. Resetting a
    // pointer that was never filled does nothing, so this also holds when the setup stopped half
    // way.
    void cleanupTestCase()
    {
        m_builtIn.reset();
        m_small.reset();
    }

    // --- the built-in catalogue -------------------------------------------------------------
    void extractionMakesAUniqueTempFileAndDeletes()
    {
        const QString a = ExtractCatalogueResource();
        const QString b = ExtractCatalogueResource();
        // Two extractions in a row must not share a name, or one running instance could overwrite
        // or delete the file another has open.
        QVERIFY(a != b);
        for (const QString &p : {a, b}) {
            QFileInfo fi(p);
            QVERIFY2(fi.isFile(), qPrintable(p));
            QVERIFY(fi.fileName().startsWith(QLatin1String("tmp")));
            // Both sides pass through QFileInfo, so a difference in how the temporary path is
            // written, such as a trailing slash, does not fail the comparison.
            QCOMPARE(fi.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
            QVERIFY(fi.size() > 10000);
        }
        FormulaCatalogue db;
        QVERIFY(db.Open(a).ok());
        QCOMPARE(db.FormulaCount(), QStringLiteral("237"));
        QCOMPARE(db.DataUpdateDate(), QStringLiteral("2026-12-31"));
        // The connection has to be closed before the deletion below. The second file was never
        // opened, so both the used and the unused case are covered.
        db.Close();
        QVERIFY(DeleteCatalogueTempFile(a));
        QVERIFY(DeleteCatalogueTempFile(b));
        QVERIFY(!QFileInfo::exists(a));
        // The program file stays encrypted: no plain SQLite header in it.
        QFile res(QStringLiteral(":/STORM"));
        QVERIFY(res.open(QIODevice::ReadOnly));
        // A plain SQLite file begins with this text followed by a zero byte, 16 bytes together, so
        // reading that much is enough to tell.
        QVERIFY(!res.read(16).startsWith("SQLite format 3"));
    }

    // Each row names a source file, the table built from it and the columns to compare as numbers.
    // Numbers need this because one value can be written in two ways, such as 0.10 and 0.1. The
    // remaining columns must match as text, character for character.
    void everySourceRowIsInTheCatalogue_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("realColumns");
        QTest::newRow("storm") << "storm.tsv"
                               << "storm" << QStringList{};
        QTest::newRow("autocity") << "autocity.tsv"
                                  << "autocity" << QStringList{};
        QTest::newRow("substorm") << "substorm.tsv"
                                  << "substorm" << QStringList{"storm"};
        QTest::newRow("pipe") << "pipe.tsv"
                              << "pipe" << QStringList{"CrudeRadio"};
        QTest::newRow("Table_G") << "table_g.tsv"
                                 << "Table_G" << QStringList{"flow"};
        QTest::newRow("options") << "options.tsv"
                                 << "options" << QStringList{};
    }
    // Walks the source file and the table side by side, which works only while the table's rowid
    // order is the order of lines in the file. A row inserted in the middle of one and not of the
    // other makes the rows after it fail too.
    void everySourceRowIsInTheCatalogue()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, realColumns);
        const QList<QStringList> src = readTsv(kSourceTables + QLatin1Char('/') + file);
        QVERIFY(!src.isEmpty());
        OpenCopy &c = *m_builtIn;
        QVERIFY(c.result.ok());
        // A table name cannot be bound as an SQL parameter, so it is placed in the text, in
        // quotes. The names come only from the data rows above.
        const SqlResult db = c.db.Query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        // The source has one more row than the table, its header. The cast is there because
        // QCOMPARE wants the same type on both sides.
        QCOMPARE(qsizetype(db.rows.size()), src.size() - 1);
        const QStringList header = src.first();
        for (int r = 1; r < src.size(); ++r) {
            // Checked before the fields are indexed by header position, since a short row would
            // otherwise be read past its end.
            QCOMPARE(src[r].size(), header.size());
            for (int c2 = 0; c2 < header.size(); ++c2) {
                if (header[c2] == QLatin1String("source") && table != QLatin1String("storm"))
                    continue; // provenance notes of pipes and risers stay in the tables
                // Source row 1 is the first data line and is row 0 of the query result. The
                // message gives r + 1, so the same row is reported as row 2, its line in the file
                // when no blank lines come before it.
                const QVariant v = db.Value(r - 1, header[c2]);
                const QString where =
                    QStringLiteral("%1 row %2 column %3").arg(file).arg(r + 1).arg(header[c2]);
                // qFuzzyCompare allows a relative difference of about 1e-12, so a zero in the
                // source is matched only by an exact zero in the table.
                if (realColumns.contains(header[c2]))
                    QVERIFY2(qFuzzyCompare(v.toDouble(), src[r][c2].toDouble()), qPrintable(where));
                else
                    QVERIFY2(v.toString() == src[r][c2], qPrintable(where + ": " + v.toString()));
            }
        }
    }

    // Runs the formulas of all listed cities over a grid of return periods and durations. Results
    // are gathered in two lists and judged at the end, so one run reports the implausible values
    // together instead of stopping at the first.
    void everyFormulaGivesAPlausibleIntensity()
    {
        OpenCopy &c = *m_builtIn;
        QVERIFY(c.result.ok());
        // The engine's detailed mode computes the intensity only, from the segment's P and t.
        StormCalcEngine engine;
        engine.AttachCatalogue(&c.db);
        const CalcModeTraits &mode = TraitsOf(CalcMode::OutdoorDetailed);
        CalcRequest r;
        r.mode = CalcMode::OutdoorDetailed;
        r.fields.EditStormTime = *mode.EditStormTime;
        r.fields.EditHengGuanPoDu = *mode.EditHengGuanPoDu;
        const double Ps[] = {1, 1.5, 2, 3, 5, 7, 10, 15, 20, 30, 50, 75, 100};
        // Durations beyond 120 minutes only where a formula states it holds for them.
        const double ts[] = {5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 720, 1440};
        // Decides whether a formula may be judged at P and t. A range that is not stated allows
        // any value, except that above 120 minutes the formula must state an upper limit for t.
        // With no stated t, 120 is accepted and 180 is refused. With t up to 180, 240 is refused.
        const auto inRange = [](const FormulaRange &range, double P, double t) {
            return (t <= 120 || (range.t.high && range.t.contains(t))) &&
                   (!range.P.stated() || range.P.contains(P)) && (!range.t.stated() || range.t.contains(t));
        };
        QStringList faults, noFormula;
        int formulas = 0, checked = 0;
        for (const QString &province : ListProvinces(c.db, {}, kChinese)) {
            for (const QString &city : SelectProvince(c.db, {}, province, kChinese)) {
                const CitySelection s = engine.SelectCity(province, city);
                // The sum over all cities is compared with the catalogue's total below. A formula
                // missing from the lists, or listed under two cities, would shift it.
                formulas += int(engine.FormulaList.size());
                QVERIFY(!s.isAuto || s.calc_type == 2); // the only automatic kind the catalogue has
                r.province = province;
                r.city = city;
                // An automatic city chooses its formula itself; the others are run one by one, each
                // over its stated range.
                const int runs = s.isAuto ? 1 : int(engine.FormulaList.size());
                std::vector<FormulaRange> ranges;
                for (const auto &f : engine.FormulaList)
                    ranges.push_back(StatedRangeOf(*f.record));
                for (double P : Ps) {
                    for (double t : ts) {
                        for (int i = 0; i < runs; ++i) {
                            // For an automatic city it is enough that one of its formulas covers
                            // the point, because the engine does the choosing. For the others only
                            // the formula being run counts.
                            const bool inside =
                                s.isAuto
                                    ? std::any_of(ranges.begin(), ranges.end(),
                                                  [&](const FormulaRange &r) { return inRange(r, P, t); })
                                    : inRange(ranges[size_t(i)], P, t);
                            // An automatic city is still run up to 120 minutes when no formula
                            // covers the point, so that its gaps come to light. 长沙 at P = 1 and t
                            // = 10 is not skipped here, returns NoFormula and is recorded. At t =
                            // 180 the same P is skipped.
                            if (!inside && (t > 120 || !s.isAuto))
                                continue;
                            r.segment = SegmentInputs{P, t, 10000, 1, QString()};
                            r.formulaIndex = i;
                            const CalcResult res = engine.MyCalcFuncMain(r);
                            if (res.status == CalcStatus::NoFormula) {
                                // The text leaves out t, so the same gap met at several durations
                                // gives equal entries that removeDuplicates later joins into one.
                                noFormula << QStringLiteral("%1-%2 P=%3").arg(province, city).arg(P);
                                continue;
                            }
                            QVERIFY2(res.status == CalcStatus::Ok,
                                     qPrintable(
                                         QStringLiteral("%1-%2: %3").arg(province, city, res.errorMessage)));
                            // An automatic result must say which formula it used. A missing index
                            // becomes -1 and fails the check below before it can be used to look
                            // up the formula.
                            const int used = s.isAuto ? res.selectedFormulaIndex.value_or(-1) : i;
                            QVERIFY(used >= 0 && used < int(engine.FormulaList.size()));
                            const double q = res.data.A_暴雨强度_LSha;
                            ++checked;
                            // Rain over hours averages less: a day's 50 mm is 6 L/(s·ha).
                            const double low = t <= 120 ? 10 : 1;
                            // Written as a negated range test so that a NaN is reported as well:
                            // comparisons with NaN are false, so a plain test for too low or too
                            // high would let it through.
                            if (!(q >= low && q <= 1500))
                                faults
                                    << QStringLiteral("%1-%2 id %3 P=%4 t=%5: q=%6")
                                           .arg(province, city, engine.FormulaList[size_t(used)].record->id)
                                           .arg(P)
                                           .arg(t)
                                           .arg(q);
                        }
                    }
                }
            }
        }
        QCOMPARE(formulas, 237); // every formula is reachable through the lists
        // Guards against an empty success. If the ranges were read too narrowly, nearly all points
        // would be skipped and the list of faults would be empty for that reason alone.
        QVERIFY(checked > 5000);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The gaps: formulas published for P from 2 years only (the 5544 formula of Shanghai; 长沙,
        // and 海口 whose corrected period 1/(ln P - ln(P-1)) needs P > 1).
        noFormula.removeDuplicates();
        noFormula.sort();
        QStringList gaps;
        // Three cities times two periods give six expected gaps. The texts must be built exactly
        // as in the loop above, where the number 1 is written "1" and 1.5 is written "1.5". Both
        // lists are sorted, so the order of the cities does not matter.
        for (const char *city : {"上海-上海（5544式）", "海南-海口", "湖南-长沙"})
            for (const char *P : {"1", "1.5"})
                gaps << QStringLiteral("%1 P=%2").arg(QString::fromUtf8(city), QString::fromLatin1(P));
        gaps.sort();
        QCOMPARE(noFormula, gaps);
    }

    // The kinds of formula the wider catalogue brought, each against its published coefficients:
    // q = k·A(1 + C·lg P)/(t + b)^n, k = 10000/60 for a formula in mm/min. A coefficient given as an
    // expression is evaluated first and written with at most five decimals, and that value is
    // what the formula takes.
    void newKindsOfFormula_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected"); // 0: no formula applies
        // Worked for the row 长沙 P=5, t=20: 3424.84·(1 + 0.8185·lg 5) is about 5384.2, (20 +
        // 21.299)^0.8185 is about 21.02, and the quotient is about 256 L/(s·ha).
        auto q = [](double k, double A, double C, double b, double n, double P, double t) {
            return k * A * (1 + C * std::log10(P)) / std::pow(t + b, n);
        };
        // Five decimals, as described above. For 贵阳 at P = 5, 9.35·5^0.031 is about 9.8283.
        // Leaving out this step would put the expected value outside the tight tolerance of the
        // test.
        auto rounded = [](double x) { return std::round(x * 1e5) / 1e5; };
        // One millimetre a minute on a hectare is 10 m³, or 10000 litres, in 60 seconds, which
        // gives about 166.67 L/(s·ha).
        const double mmMin = 10000.0 / 60;
        // 太原（中心城区）: split at t = 60 min.
        QTest::newRow("太原 t=30") << "山西"
                                   << "太原（中心城区）" << 3.0 << 30.0
                                   << q(1, 10491.942, 1.627, 23.651, 1.229, 3, 30);
        QTest::newRow("太原 t=90") << "山西"
                                   << "太原（中心城区）" << 3.0 << 90.0
                                   << q(1, 1808.276, 1.173, 11.994, 0.826, 3, 90);
        // 长沙: two formulas split at P = 10, both for t ≤ 180.
        QTest::newRow("长沙 P=5") << "湖南"
                                  << "长沙" << 5.0 << 20.0 << q(1, 3424.84, 0.8185, 21.299, 0.8185, 5, 20);
        QTest::newRow("长沙 P=20") << "湖南"
                                   << "长沙" << 20.0 << 20.0 << q(1, 13931.34, 0.5136, 37.869, 1.04, 20, 20);
        // This row lies below the city's range in P and the next one above its range in t, so both
        // limits are shown to be refused. An expected value of 0 selects that branch in the test.
        QTest::newRow("长沙 P=1") << "湖南"
                                  << "长沙" << 1.0 << 10.0 << 0.0;
        QTest::newRow("长沙 t=300") << "湖南"
                                    << "长沙" << 3.0 << 300.0 << 0.0;
        // 成都, first zone: in mm/min, split at t = 180 min.
        QTest::newRow("成都1 t=60") << "四川"
                                    << "成都（第1降雨分区）" << 3.0 << 60.0
                                    << q(mmMin, 50.752, 0.725, 33.808, 0.967, 3, 60);
        QTest::newRow("成都1 t=240") << "四川"
                                     << "成都（第1降雨分区）" << 3.0 << 240.0
                                     << q(mmMin, 12.587, 0.795, 18.319, 0.692, 3, 240);
        // 贵阳: b = 9.35·P^0.031.
        QTest::newRow("贵阳 b(P)") << "贵州"
                                   << "贵阳" << 5.0 << 30.0
                                   << q(1, 1887, 0.707, rounded(9.35 * std::pow(5, 0.031)), 0.695, 5, 30);
        // 海口: the period corrected to 1/(ln P - ln(P-1)) inside the coefficient; the evaluator's
        // natural logarithm is to its constant e, 2.71828.
        auto ln = [](double x) { return std::log(x) / std::log(2.71828); };
        // For P = 5 this is 1/ln(5/4), about 4.48.
        const double PE = 1 / (ln(5) - ln(4));
        // The period factor is already inside the first coefficient, about 3688 here, so C is
        // passed as 0 and the factor 1 + C·lg P becomes 1.
        QTest::newRow("海口 PE") << "海南"
                                 << "海口" << 5.0 << 60.0
                                 << q(1, rounded(167 * 16.742 * (1 + 0.49 * std::log10(PE))), 0, 19.757,
                                      0.642, 5, 60);
    }

    // Calculates each row in two ways, first in detailed mode with P and t as numbers in the
    // segment, then as an outdoor estimate with the same values as field texts. Both must give the
    // same intensity, which shows that the modes choose the same formula.
    void newKindsOfFormula()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(double, P);
        QFETCH(double, t);
        QFETCH(double, expected);
        StormCalcEngine engine;
        engine.AttachCatalogue(&m_builtIn->db);
        const CitySelection s = engine.SelectCity(province, city);
        // The request below sets no formula index, so the rows must name automatic cities, where
        // the engine picks the formula from P and t.
        QVERIFY(s.isAuto);
        CalcRequest r;
        r.mode = CalcMode::OutdoorDetailed;
        r.fields.EditStormTime = *TraitsOf(CalcMode::OutdoorDetailed).EditStormTime;
        r.fields.EditHengGuanPoDu = *TraitsOf(CalcMode::OutdoorDetailed).EditHengGuanPoDu;
        r.province = province;
        r.city = city;
        r.segment = SegmentInputs{P, t, 10000, 1, QString()};
        const CalcResult res = engine.MyCalcFuncMain(r);
        // An exact comparison is sound because 0 is written literally in the data rows and never
        // calculated. The rows that use it all name 长沙, which is why one fixed range text fits
        // them.
        if (expected == 0) {
            QCOMPARE(res.status, CalcStatus::NoFormula);
            QCOMPARE(res.cityRangeText, QStringLiteral("本城市公式适用范围：P 2–100年，t ≤180分钟"));
            return;
        }
        QVERIFY2(res.status == CalcStatus::Ok, qPrintable(res.errorMessage));
        const double got = res.data.A_暴雨强度_LSha;
        // The tolerance is relative to the expected value, which is not zero at this point.
        QVERIFY2(
            std::abs(got - expected) <= 1e-9 * expected,
            qPrintable(QStringLiteral("q=%1, expected %2").arg(got, 0, 'g', 15).arg(expected, 0, 'g', 15)));
        // The outdoor estimate's report shows an expression coefficient with its value.
        FieldTexts fields = DesignedFieldDefaults();
        ApplyModeDefaults(CalcMode::OutdoorEstimate, fields);
        fields.EditRepeatYear = QString::number(P);
        fields.EditStormTime = QString::number(t);
        // The request is built from the texts, so province and city have to be added afterwards,
        // as they are not among the fields set here.
        CalcRequest estimate = RequestForMode(CalcMode::OutdoorEstimate, fields);
        estimate.province = province;
        estimate.city = city;
        const CalcResult report = engine.MyCalcFuncMain(estimate);
        QVERIFY2(report.status == CalcStatus::Ok, qPrintable(report.errorMessage));
        QCOMPARE(report.data.A_暴雨强度_LSha, got);
        // The expected text includes the carriage return and line feed of the report, so a change
        // of line ending fails this check too.
        if (city == QStringLiteral("贵阳"))
            QVERIFY2(report.report.contains(QStringLiteral("区间变量计算：\r\n")) &&
                         report.report.contains(QStringLiteral("      b = 9.35*P^0.031 = ")),
                     qPrintable(report.report));
        if (city == QStringLiteral("海口"))
            QVERIFY2(report.report.contains(
                         QStringLiteral("      167A = 167*16.742*(1+0.49LG(1/(1LN(P)-1LN(P-1)))) = ")),
                     qPrintable(report.report));
    }

    void pipesAndRisersOfTheCatalogue()
    {
        OpenCopy &c = *m_builtIn;
        QVERIFY(c.result.ok());
        const QStringList pipes = c.db.LoadPipeList();
        // The number and the order both matter. The two positions checked below are those of the
        // default pipes, so a row inserted before them would shift the defaults to other
        // materials.
        QCOMPARE(pipes.size(), 8);
        QCOMPARE(pipes[3], QStringLiteral("UPVC排水管"));   // roof default
        QCOMPARE(pipes[7], QStringLiteral("钢筋混凝土管")); // outdoor default
        const std::vector<RiserRow> risers = c.db.Risers(QStringLiteral("塑料管"));
        QCOMPARE(risers.size(), size_t(3));
        // First and last have a meaning here because risers come back by ascending flow, which
        // risersByClass checks with rows stored in another order.
        QCOMPARE(risers.front().flow, 9.22);
        QCOMPARE(risers.back().diameter, QStringLiteral("200×4.9"));
    }

    // --- opening --------------------------------------------------------------------------
    void openFailures()
    {
        FormulaCatalogue db;
        const CatalogueOpenResult missing =
            db.Open(QDir::tempPath() + QStringLiteral("/tmp-no-such-catalogue"));
        QCOMPARE(missing.status, CatalogueOpenStatus::FileMissing);
        QCOMPARE(missing.message, QStringLiteral("程序文件损坏，请重新下载新程序文件！"));
        // SQLite creates a missing database file when opened in its usual way. This makes sure a
        // failed open leaves no empty file behind, which the next start would take for a
        // catalogue.
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/tmp-no-such-catalogue")));

        {
            OpenCopy wrongKey(kCatalogueFixtures + QStringLiteral("/wrongkey.db"));
            QCOMPARE(wrongKey.result.status, CatalogueOpenStatus::OpenFailed);
            QVERIFY(!wrongKey.result.message.isEmpty());
            QVERIFY(!wrongKey.db.IsOpen());
            // A catalogue that failed to open must refuse queries with an exception and not return
            // an empty result, which a caller could take for a table without rows.
            QVERIFY_THROWS_EXCEPTION(RlError, wrongKey.db.Query(QStringLiteral("SELECT 1")));
        }
        {
            OpenCopy old(kCatalogueFixtures + QStringLiteral("/oldversion.db"));
            // A version mismatch is reported apart from a failed open: it carries the version
            // found and leaves the message empty, while OpenFailed comes with a message.
            QCOMPARE(old.result.status, CatalogueOpenStatus::VersionMismatch);
            QCOMPARE(old.result.foundVersion, QStringLiteral("2.02"));
            QVERIFY(old.result.message.isEmpty());
        }
        QTemporaryDir dir;
        QFile real(kCatalogueFixtures + QStringLiteral("/small.db"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray good = real.readAll();
        // Three kinds of damage: no database at all, a file cut off after 700 bytes, and one with
        // bytes 100 to 149 set to zero. The replacement works on a copy, so the good bytes stay as
        // they were read.
        const QList<QPair<const char *, QByteArray>> damaged = {
            {"garbage", QByteArray(4096, 'x')},
            {"truncated", good.left(700)},
            {"flipped", QByteArray(good).replace(100, 50, QByteArray(50, '\0'))},
        };
        for (const auto &[name, bytes] : damaged) {
            const QString p = dir.filePath(QString::fromLatin1(name));
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            // Closing writes out the buffered bytes, so the open below sees the whole damaged
            // content.
            f.close();
            const CatalogueOpenResult r = db.Open(p);
            QVERIFY2(r.status == CatalogueOpenStatus::OpenFailed, name);
            QVERIFY(!r.message.isEmpty());
        }
    }

    void openKeys()
    {
        // The built-in catalogue is encrypted with the raw key: the password alone does not open it.
        {
            const QString path = CopyCatalogueToTemp(QStringLiteral(":/STORM"));
            FormulaCatalogue db;
            QCOMPARE(db.Open(path, QByteArrayLiteral(RAINLEDGER_CATALOGUE_KEY)).status,
                     CatalogueOpenStatus::OpenFailed);
            // The same object opens the same file after the failed attempt, so a refused key
            // leaves neither of them unusable.
            QVERIFY(db.Open(path).ok());
            db.Close();
            QFile::remove(path);
        }
        // A catalogue made with the password still opens, with the same content.
        OpenCopy password(kCatalogueFixtures + QStringLiteral("/password.db"));
        QVERIFY2(password.result.ok(), qPrintable(password.result.message));
        QCOMPARE(password.db.FormulaCount(), QStringLiteral("27"));
        // Neither key: the message tells both attempts apart.
        OpenCopy wrong(kCatalogueFixtures + QStringLiteral("/wrongkey.db"));
        QCOMPARE(wrong.result.status, CatalogueOpenStatus::OpenFailed);
        QVERIFY2(wrong.result.message.contains(QStringLiteral("原始密钥打不开")) &&
                     wrong.result.message.contains(QStringLiteral("密码也打不开")),
                 qPrintable(wrong.result.message));
    }

    void reopenAndCountHiddenRows()
    {
        OpenCopy c(kCatalogueFixtures + QStringLiteral("/small.db"));
        QVERIFY(c.result.ok());
        QCOMPARE(c.db.FormulaCount(), QStringLiteral("27")); // the hidden row counts too
        QCOMPARE(c.db.DataUpdateDate(), QStringLiteral("2020-01-01"));
        QVERIFY(c.db.Open(c.path).ok()); // a second open closes and reopens
        // The city is bound as a parameter, and the answer after the second open shows that the
        // connection is a working one.
        QCOMPARE(
            c.db.Query(QStringLiteral("SELECT count(*) FROM storm WHERE city = ?"), {QStringLiteral("天津")})
                .rows[0][0]
                .toInt(),
            12);
    }

    // Follows one user file object through four states: no file yet, a valid file, a faulty file
    // and a missing catalogue. The order matters, because each step relies on what the one before
    // left in memory or on disk.
    void openFormulaDBReloadsTheUserFile()
    {
        OpenCopy c(kCatalogueFixtures + QStringLiteral("/small.db"));
        QTemporaryDir dir;
        UserFormulaFile user(dir.filePath(UserFormulaFile::FileName()));
        user.SetLines({"50001|河北|x|4369|1|2||3|4"});
        // No file: the lines in memory stay.
        OpenFormulaDBResult r = OpenFormulaDB(c.db, user, c.path, kChinese);
        QVERIFY(r.open.ok());
        QVERIFY(r.provinces.contains(QStringLiteral("河北")));
        WriteTextFile(user.Path(), {"50001|江苏|x|4369|1|2||3|4"});
        r = OpenFormulaDB(c.db, user, c.path, kChinese);
        // The file replaces the lines in memory and is not merged with them, so the earlier
        // province has to be gone.
        QVERIFY(r.provinces.contains(QStringLiteral("江苏")) &&
                !r.provinces.contains(QStringLiteral("河北")));
        WriteTextFile(user.Path(), {"50001"});
        QVERIFY_THROWS_EXCEPTION(RlError, OpenFormulaDB(c.db, user, c.path, kChinese));
        // The faulty line raises the error while the catalogue itself stays open, so a caller can
        // report the line and go on with the connection.
        QVERIFY(c.db.IsOpen());
        r = OpenFormulaDB(c.db, user, dir.filePath(QStringLiteral("gone")), kChinese);
        QCOMPARE(r.open.status, CatalogueOpenStatus::FileMissing);
        QVERIFY(r.provinces.isEmpty());
    }

    void queryParametersAreNeverSql()
    {
        OpenCopy &c = *m_small;
        const QString hostile = QStringLiteral("北京' OR '1'='1");
        // Pasted into the SQL text, this name would close the quoted string and make the condition
        // true for all rows. Bound as a value it is merely a province that does not exist, so the
        // result is empty.
        QVERIFY(SelectProvince(c.db, {}, hostile).isEmpty());
        QVERIFY(SelectCity(c.db, {}, hostile, hostile).FormulaList.empty());
        QVERIFY_THROWS_EXCEPTION(RlError, c.db.Query(QStringLiteral("SELECT * FROM nosuchtable")));
    }

    // --- browsing -------------------------------------------------------------------------
    void provinceList_data()
    {
        QTest::addColumn<QStringList>("userLines");
        QTest::addColumn<QStringList>("expected");
        // Chinese collation: Han in pinyin order, then Latin.
        const QStringList catalogue = {"北京", "重庆", "广东", "山东", "上海", "天津", "Alpha"};
        QTest::newRow("catalogue only, pinyin order, hidden rows left out") << QStringList{} << catalogue;
        // Only the fourth line adds a province. Comments are skipped even when indented, blank
        // lines are ignored, and a line whose first field is 0 lists hidden ids, so its second
        // field is not read as a province.
        QTest::newRow("user province, comments, blanks, hidden-ids line")
            << QStringList{"// 注释|河北", "   ", "0|1|2|3", "50001|河北|石家庄|4369|1|2||3|4", "  //x|江苏"}
            << QStringList{"北京", "重庆", "广东", "河北", "山东", "上海", "天津", "Alpha"};
        // Names are compared without the blanks around them and without regard to case, and the
        // catalogue's spelling is the one shown: ALPHA adds nothing beside Alpha.
        QTest::newRow("duplicates, case and blanks around fields")
            << QStringList{"50001| 北京 |x|4369|1|2||3|4", "50002|ALPHA|x|4369|1|2||3|4",
                           "50003|河北|x|4369|1|2||3|4", "50004|河北|y|4369|1|2||3|4"}
            << QStringList{"北京", "重庆", "广东", "河北", "山东", "上海", "天津", "Alpha"};
        QTest::newRow("full- and half-width forms are different names")
            << QStringList{"50001|ＡＬＰＨＡ|x|4369|1|2||3|4", "50002|Ａlpha|x|4369|1|2||3|4"}
            << QStringList{"北京", "重庆", "广东", "山东", "上海", "天津", "Alpha", "ＡＬＰＨＡ", "Ａlpha"};
        // The catalogue's own rows for this province are hidden, but a user line naming it is
        // enough to list it.
        QTest::newRow("a hidden province named by a user line")
            << QStringList{"50001|隐藏省|乙市|4369|1|2||3|4"}
            << QStringList{"北京", "重庆", "广东", "山东", "上海", "天津", "隐藏省", "Alpha"};
    }
    void provinceList()
    {
        QFETCH(QStringList, userLines);
        QFETCH(QStringList, expected);
        OpenCopy &c = *m_small;
        QVERIFY(c.result.ok());
        QCOMPARE(ListProvinces(c.db, userLines, kChinese), expected);
    }

    void cityList_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QStringList>("userLines");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "广东" << QStringList{} << QStringList{"佛山", "广州", "深圳"};
        QTest::newRow("all formulas of a city hidden")
            << "广东" << QStringList{"0|7"} << QStringList{"广州", "深圳"};
        QTest::newRow("city named only by a user line")
            << "广东" << QStringList{"0|7", "50001|广东|东莞|4369|1|2||3|4"}
            << QStringList{"东莞", "广州", "深圳"};
        // In the list of cities a user line brings the city back although its id 7 is hidden. The
        // formulas of a city follow another rule, as cityFormulas shows: there a hidden id removes
        // the user formula as well.
        QTest::newRow("hidden city named again by a user line")
            << "广东" << QStringList{"0|7", "7|广东|佛山|4369|1|2||3|4"}
            << QStringList{"佛山", "广州", "深圳"};
        QTest::newRow("province whose formulas are all hidden")
            << "山东" << QStringList{"0|9"} << QStringList{};
        QTest::newRow("row with a non-empty hide") << "隐藏省" << QStringList{} << QStringList{};
        // Id 6 is hidden and 深圳 disappears. Id 7 on the second such line has no effect, so 佛山
        // stays.
        QTest::newRow("only the first hidden-ids line counts")
            << "广东" << QStringList{"0|6", "0|7"} << QStringList{"佛山", "广州"};
    }
    void cityList()
    {
        QFETCH(QString, province);
        QFETCH(QStringList, userLines);
        QFETCH(QStringList, expected);
        OpenCopy &c = *m_small;
        QCOMPARE(SelectProvince(c.db, userLines, province, kChinese), expected);
        if (province == QLatin1String("山东")) // the hidden-ids line adds no province, and hides none
            QVERIFY(ListProvinces(c.db, userLines, kChinese).contains(province));
    }

    void cityFormulas()
    {
        OpenCopy &c = *m_small;
        const CitySelection plain = SelectCity(c.db, {}, QStringLiteral("北京"), QStringLiteral("北京"));
        QCOMPARE(plain.FormulaList.size(), size_t(2));
        // The reference points into the record held by the selection above, which therefore has to
        // outlive it.
        const TFormulaObject &f = *plain.FormulaList[0].record;
        QCOMPARE(plain.FormulaList[0].id, QStringLiteral("1"));
        QCOMPARE(f.id, QStringLiteral("1"));
        QCOMPARE(f.a1, QStringLiteral("2001"));
        QCOMPARE(f.Formula_Type, 4369);
        QCOMPARE(f.A_Area, QStringLiteral("全市"));
        QCOMPARE(f.A_source, QStringLiteral("某年鉴"));
        QCOMPARE(plain.selectorItems, (QStringList{"公式一 经典", "公式二 第二"}));
        QCOMPARE(plain.notice, QStringLiteral("共包括2个公式"));
        QVERIFY(!plain.isAuto);
        QVERIFY(plain.formulaControlsEnabled());
        QVERIFY(!plain.showRepeatYearSelector);

        // A user line with a catalogue id replaces it at the end; the last of two lines wins;
        // lines of other cities and comments change nothing.
        const QStringList lines = {"1|北京|北京|4386|10|0.5||6|0.6", "// 1|北京|北京|1|1|1||1|1",
                                   "1 | 北京 | 北京 | 4386 | 11 | 0.5 | | 6 | 0.6 ",
                                   "50001|北京|朝阳|4369|1|2||3|4", "50002|北京|北京|8754|12|||7|0.7"};
        const CitySelection merged = SelectCity(c.db, lines, QStringLiteral("北京"), QStringLiteral("北京"));
        // Trace: the catalogue gives ids 1 and 2. The two user lines for id 1 replace it, with the
        // later one winning, the line for 朝阳 is left out, and 50002 is added. That leaves 2, 1 and
        // 50002, in this order.
        QCOMPARE(merged.FormulaList.size(), size_t(3));
        QCOMPARE(merged.FormulaList[0].id, QStringLiteral("2"));
        const TFormulaObject &mod = *merged.FormulaList[1].record;
        QCOMPARE(mod.id, QStringLiteral("1"));
        // The winning line has blanks around its fields, so this also shows that the values are
        // trimmed.
        QCOMPARE(mod.a1, QStringLiteral("11"));
        QCOMPARE(mod.Formula_Type, 4386);
        QCOMPARE(mod.A_title, QStringLiteral("自定义"));
        QVERIFY(mod.A_Area.isEmpty() && mod.A_source.isEmpty() && mod.A_condition.isEmpty());
        QCOMPARE(merged.FormulaList[2].record->a1c, QString());
        QCOMPARE(merged.selectorItems.last(), QStringLiteral("公式三 自定义"));

        // A hidden id hides a user formula too.
        const CitySelection hidden = SelectCity(c.db, QStringList{"0|50002|2"} + lines,
                                                QStringLiteral("北京"), QStringLiteral("北京"));
        // Of the three formulas, ids 2 and 50002 are hidden, which leaves the user's version of id
        // 1.
        QCOMPARE(hidden.FormulaList.size(), size_t(1));
        QCOMPARE(hidden.FormulaList[0].record->a1, QStringLiteral("11"));

        const CitySelection twelve = SelectCity(c.db, {}, QStringLiteral("天津"), QStringLiteral("天津"));
        QCOMPARE(twelve.selectorItems.size(), 12);
        QCOMPARE(twelve.selectorItems.first(), QStringLiteral("公式一 T1"));
        // The number in front comes from the position in the list and not from the id, so hiding
        // or adding a formula renumbers those after it.
        QCOMPARE(twelve.selectorItems.last(), QStringLiteral("公式十二 T12"));
    }

    void automaticCities()
    {
        OpenCopy &c = *m_small;
        const CitySelection a = SelectCity(c.db, {}, QStringLiteral("重庆"), QStringLiteral("自动城"));
        QVERIFY(a.isAuto);
        QCOMPARE(a.calc_type, 2);
        QVERIFY(!a.formulaControlsEnabled());
        // An automatic city has one more entry than it has formulas, so the length of this list
        // must not be used as the number of formulas. The notice below still counts two.
        QCOMPARE(a.selectorItems, (QStringList{"公式一 P≤10", "公式二 P>10", "临时"}));
        QCOMPARE(a.notice, QStringLiteral("共包括2个公式 [按P-t自动计算]"));
        QVERIFY(!a.showRepeatYearSelector);

        // Calc type 4: one return period per formula, in the formulas' display order.
        const CitySelection four = SelectCity(c.db, {}, QStringLiteral("重庆"), QStringLiteral("四型城"));
        QCOMPARE(four.calc_type, 4);
        QCOMPARE(four.autocityid, 7);
        QVERIFY(four.showRepeatYearSelector);
        QCOMPARE(four.repeatYears, (QStringList{"2", "5", "10"}));
        QCOMPARE(four.selectorItems.first(), QStringLiteral("公式一 二年"));
        // A user formula there has no condition and so no return period.
        const CitySelection withUser = SelectCity(c.db, {"50001|重庆|四型城|4369|1|2||3|4"},
                                                  QStringLiteral("重庆"), QStringLiteral("四型城"));
        QCOMPARE(withUser.FormulaList.size(), size_t(4));
        // Four formulas but three periods: the two lists can differ in length, so code must not
        // assume that they share an index.
        QCOMPARE(withUser.repeatYears, (QStringList{"2", "5", "10"}));
    }

    void faultyUserLines_data()
    {
        QTest::addColumn<QString>("line");
        // Lines are checked only as far as each function needs them, so a fault can stay unnoticed
        // until its own province or city is chosen. The number names the first step that must
        // fail.
        QTest::addColumn<int>("failsAt"); // 0 provinces, 1 cities of 北京, 2 city 北京, 3 never
        QTest::newRow("one field") << "50001" << 0;
        QTest::newRow("two fields, other province") << "50001|河北" << 3;
        QTest::newRow("two fields, this province") << "50001|北京" << 1;
        QTest::newRow("eight fields, this city") << "50001|北京|北京|4369|1|2||3" << 2;
        QTest::newRow("eight fields, other city") << "50001|北京|朝阳|4369|1|2||3" << 3;
        QTest::newRow("type not an integer") << "50001|北京|北京|q|1|2||3|4" << 2;
        QTest::newRow("type with a fraction") << "50001|北京|北京|4369.5|1|2||3|4" << 2;
    }
    // Steps before failsAt must succeed, the step at failsAt must throw, and the loop then ends.
    // For "50001|北京" with 1, listing the provinces passes, listing the cities throws, and the city
    // itself is not tried. With 3 all steps must pass.
    void faultyUserLines()
    {
        QFETCH(QString, line);
        QFETCH(int, failsAt);
        OpenCopy &c = *m_small;
        const QStringList lines = {"// 注释", line};
        const QString bj = QStringLiteral("北京");
        const std::function<void()> steps[] = {
            [&] { ListProvinces(c.db, lines); },
            [&] { SelectProvince(c.db, lines, bj); },
            [&] { SelectCity(c.db, lines, bj, bj); },
        };
        for (int i = 0; i < 3; ++i) {
            if (i < failsAt) {
                steps[i]();
                continue;
            }
            try {
                steps[i]();
                QFAIL("a faulty line was accepted");
            } catch (const RlError &e) {
                // The faulty line is the second in the list, after a comment, so the reported
                // number has to count comment lines too. Otherwise the user would be sent to the
                // wrong line.
                QCOMPARE(e.line(), 2);
                QVERIFY(e.message().contains(QStringLiteral("第2行")));
            }
            break;
        }
    }

    // The rows cover the places where the wording changes: 10 to 19 have no leading 一, round tens
    // have no final digit, and from 100 on digits are used.
    void intToChineseNum_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "一";
        QTest::newRow("9") << 9 << "九";
        QTest::newRow("10") << 10 << "十";
        QTest::newRow("11") << 11 << "十一";
        QTest::newRow("19") << 19 << "十九";
        QTest::newRow("20") << 20 << "二十";
        QTest::newRow("21") << 21 << "二十一";
        QTest::newRow("90") << 90 << "九十";
        QTest::newRow("99") << 99 << "九十九";
        QTest::newRow("100 in digits") << 100 << "100";
    }
    void intToChineseNum()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(IntToChineseNum(n), text);
    }

    // --- FindPipeDiameter -----------------------------------------------------------------
    void findPipeDiameter()
    {
        OpenCopy &c = *m_small;
        const QString pipe = QStringLiteral("测试管"); // 100|200|300, inner 90|190|290, n 0.013
        // Calls the hydraulic function with the same slope, filling and roughness as the searches
        // below. The limits are thus calculated and not typed in, and a flow can be set exactly at
        // the capacity of a diameter.
        auto capacity = [](double d) {
            double A, chi, R, V, Q;
            CalcPipeFlow(d, 1.0, 3, 0.013, A, chi, R, V, Q);
            return Q;
        };
        PipeChoice out;
        // A flow equal to a diameter's capacity chooses that diameter.
        QVERIFY(FindPipeDiameter(c.db, pipe, false, 3, 1.0, capacity(200), out));
        QCOMPARE(out.nominal, 200.0);
        QCOMPARE(out.calcDiameter, 200.0);
        QCOMPARE(out.capacity, capacity(200));
        QCOMPARE(out.prefix, QStringLiteral("DN"));
        QVERIFY(qAbs(out.velocity - 0.571826) < 1e-6);
        // Just above: the next size.
        QVERIFY(FindPipeDiameter(c.db, pipe, false, 3, 1.0, capacity(200) * 1.0001, out));
        QCOMPARE(out.nominal, 300.0);
        // By inner diameter: the capacity is the inner one's, the nominal output stays nominal.
        QVERIFY(FindPipeDiameter(c.db, pipe, true, 3, 1.0, capacity(190), out));
        QCOMPARE(out.nominal, 200.0);
        QCOMPARE(out.calcDiameter, 190.0);
        QCOMPARE(out.capacity, capacity(190));
        // More than the largest carries: false, with the last diameter's values.
        QVERIFY(!FindPipeDiameter(c.db, pipe, false, 3, 1.0, 10.0, out));
        // The output is filled even when the search fails, so callers must look at the return
        // value and not take a filled result for a choice.
        QCOMPARE(out.nominal, 300.0);
        QCOMPARE(out.capacity, capacity(300));
        // Part full (h/D 0.8 carries about 97.7 % of full): a flow a full pipe would just carry
        // needs the next size.
        QVERIFY(FindPipeDiameter(c.db, pipe, false, 3, 0.8, capacity(100) * 0.99, out));
        QCOMPARE(out.nominal, 200.0);
        QVERIFY(FindPipeDiameter(c.db, pipe, false, 3, 0.8, capacity(100) * 0.97, out));
        QCOMPARE(out.nominal, 100.0);
    }

    void findPipeDiameterFailures_data()
    {
        QTest::addColumn<QString>("pipe");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("no such material") << "无此管"
                                          << "";
        QTest::newRow("an entry that is no number") << "坏管"
                                                    << "DN";
        QTest::newRow("inner list shorter") << "短管"
                                            << "De";
    }
    // Both outcomes return false, and the prefix tells them apart: it stays empty when the
    // material is unknown and is set when the material was found but gave no usable size.
    void findPipeDiameterFailures()
    {
        QFETCH(QString, pipe);
        QFETCH(QString, prefix);
        OpenCopy &c = *m_small;
        PipeChoice out;
        QVERIFY(!FindPipeDiameter(c.db, pipe, false, 3, 1.0, 1.0, out));
        QCOMPARE(out.prefix, prefix);
    }

    void findPipeDiameterSkipsAnUncomputableSize()
    {
        OpenCopy &c = *m_small;
        PipeChoice out;
        // The first size in the list is 0 and gives no usable capacity. It must be passed over,
        // neither chosen nor ending the search, so that 100 is reached.
        QVERIFY(FindPipeDiameter(c.db, QStringLiteral("零管"), false, 3, 1.0, 0.001, out)); // 0|100
        QCOMPARE(out.nominal, 100.0);
        QCOMPARE(out.prefix, QStringLiteral("d"));
        QVERIFY(std::isfinite(out.capacity) && out.capacity >= 0.001);
        // No slope: nothing carries, and no NaN reaches the caller.
        QVERIFY(!FindPipeDiameter(c.db, QStringLiteral("测试管"), false, 0, 1.0, 0.001, out));
        QVERIFY(std::isfinite(out.capacity));
    }

    void risersByClass()
    {
        OpenCopy &c = *m_small;
        const std::vector<RiserRow> r = c.db.Risers(QStringLiteral("测试类"));
        QCOMPARE(r.size(), size_t(2));
        QCOMPARE(r[0].flow, 9.2); // by flow ascending, not stored order
        QCOMPARE(r[1].diameter, QStringLiteral("110"));
        QCOMPARE(r[1].pre, QStringLiteral("De"));
        // Pipe returns an optional, which may be dereferenced here because the fixture holds this
        // pipe. The next line covers a name it does not hold.
        QCOMPARE(c.db.Pipe(QStringLiteral("短管"))->PipeType, QStringLiteral("测试类"));
        QVERIFY(!c.db.Pipe(QStringLiteral("无")).has_value());
    }
};

// The tests need no windows, so a core application is enough and they run without a display. The
// generated file is included below because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
