// The Chicago design storm against the formulas written out, r from the catalogue or the user, the
// texts for models read back, and the composite runoff coefficient; the command line's hyetograph
// and psi commands.
#include "TestSupport.h"
#include "calc/DesignStorm.h"
#include "calc/RunoffCoefficient.h"
#include "output/DesignStormText.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <functional>

namespace
{

using DepthFn = std::function<double(double P, double D)>; // mm in D minutes

// The mass curve of the Chicago storm written out, and the steps from it.
std::vector<double> expectedDepths(const DepthFn &H, double P, double T, double dt, double r)
{
    // The peak time tp splits the storm r : (1 − r); with r = 0.4 and T = 120 it lies at 48 min.
    const double tp = r * T, total = H(P, T);
    // Depth fallen by time t. At t = 0 the window (tp − t)/r equals T, so the mass is r·total −
    // r·total = 0; at t = T the window (t − tp)/(1 − r) is T again and the mass is the whole
    // total.
    const auto mass = [&](double t) {
        if (t < tp)
            return r * total - (tp - t > 0 ? r * H(P, (tp - t) / r) : 0);
        // At t == tp the second term is left out, so H is not asked for a window of zero length
        // and the mass is r·total.
        return r * total + (t > tp ? (1 - r) * H(P, (t - tp) / (1 - r)) : 0);
    };
    // Differences of one mass curve telescope: their sum is mass(T) − mass(0), which is why the
    // test can compare the summed steps with H(P, T).
    std::vector<double> depths;
    for (double t = 0; t < T - 1e-9; t += dt)
        depths.push_back(mass(t + dt) - mass(t));
    return depths;
}

// A flow of q L/(s·ha) is q·60 litres a minute on 10000 m², and a litre per square metre is a
// millimetre; 100 L/(s·ha) is 0.6 mm/min, or 6 mm in 10 minutes.
double plainDepth(double P, double D)
{
    return D * PlainQ(P, D) * 60 / 10000;
}

// 北京（I区）: q = a(1+c lg P)/(t+b)^n L/(s·ha), one formula up to 5 min and another above.
double beijingDepth(double P, double D)
{
    // Exactly 5 min belongs to the first formula. The two do not meet there by construction, so
    // moving the limit changes the expected depths near the peak.
    const double q = D <= 5 ? 1558 * (1 + 0.955 * std::log10(P)) / std::pow(D + 5.551, 0.835)
                            : 2719 * (1 + 0.96 * std::log10(P)) / std::pow(D + 11.591, 0.902);
    return D * q * 60 / 10000;
}

// 武汉: i = 9.686(1+0.887 lg P)/(t+11.23)^0.658 mm/min.
double wuhanDepth(double P, double D)
{
    // The intensity is in mm/min already, so multiplying by D gives mm without the 60/10000 of the
    // other two functions.
    return D * 9.686 * (1 + 0.887 * std::log10(P)) / std::pow(D + 11.23, 0.658);
}

} // namespace

// Tests share two engines, one on the catalogue extracted from the program's resources and one on
// a fixture copy. A slot ending in _data supplies the rows for the slot of the same name, which
// runs once per row.
class TestDesignStorm : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Kept from initTestCase so that cleanupTestCase can delete the extracted file.
    QString m_builtinPath;
    // Declared before the engines that are given their addresses: members are destroyed in reverse
    // order, so the engines go first.
    FormulaCatalogue m_builtin, m_fixture;
    StormCalcEngine m_onBuiltin, m_onFixture;

    StormCalcEngine &engineFor(bool builtin) { return builtin ? m_onBuiltin : m_onFixture; }

    // Sets the place alone; P, T, Δt and r travel separately in the DesignStormRequest.
    static CalcRequest place(const QString &province, const QString &city, int formulaIndex = 0)
    {
        CalcRequest c;
        c.province = province;
        c.city = city;
        c.formulaIndex = formulaIndex;
        return c;
    }

    // Selects the city on the shared engine before building, so a test does not depend on the city
    // an earlier one left selected. Exceptions from the builder pass through to the caller.
    Hyetograph storm(bool builtin, const CalcRequest &where, DesignStormRequest request)
    {
        StormCalcEngine &engine = engineFor(builtin);
        engine.SelectCity(where.province, where.city);
        return BuildChicagoStorm(engine, where, request);
    }

  private Q_SLOTS:
    // Runs once before the tests. Both catalogues must be open before they are attached, and a
    // failed QVERIFY leaves the function at once, so nothing is attached after a failed opening.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_builtinPath = ExtractCatalogueResource();
        QVERIFY(m_builtin.Open(m_builtinPath).ok());
        QVERIFY(OpenFixtureCopy(m_fixture, kEngineDb, m_dir).ok());
        m_onBuiltin.AttachCatalogue(&m_builtin);
        m_onFixture.AttachCatalogue(&m_fixture);
    }

    void cleanupTestCase()
    {
        // Closed before its file is deleted, since Windows can refuse to delete a file that is
        // still open.
        m_builtin.Close();
        DeleteCatalogueTempFile(m_builtinPath);
    }

    void stepsAgainstTheFormula_data()
    {
        QTest::addColumn<bool>("builtin");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("T");
        QTest::addColumn<double>("dt");
        QTest::addColumn<double>("r"); // 0: the catalogue's
        // The function pointer travels as void *, a type QTest can hold in a column, and is cast
        // back to the same signature in the test.
        QTest::addColumn<void *>("depth");
        // How many different formulas the storm should report; 2 for the city whose windows fall
        // on both sides of 5 min.
        QTest::addColumn<int>("formulas");
        QTest::newRow("plain formula")
            << false << "测试省"
            << "平城" << 3.0 << 120.0 << 5.0 << 0.4 << reinterpret_cast<void *>(&plainDepth) << 1;
        // The peak falls inside a step (r·T = 45.9): the peak step is split by the mass curve.
        QTest::newRow("peak inside a step")
            << false << "测试省"
            << "平城" << 10.0 << 90.0 << 10.0 << 0.51 << reinterpret_cast<void *>(&plainDepth) << 1;
        // Windows under 5 min near the peak take the first formula, the others the second.
        QTest::newRow("automatic city")
            << true << "北京"
            << "北京（I区）" << 5.0 << 60.0 << 1.0 << 0.4 << reinterpret_cast<void *>(&beijingDepth) << 2;
        // r = 0 leaves the coefficient to the catalogue. T = 1440 is the longest duration accepted
        // and gives 144 steps of 10 min.
        QTest::newRow("mm/min formula")
            << true << "湖北"
            << "武汉" << 2.0 << 1440.0 << 10.0 << 0.0 << reinterpret_cast<void *>(&wuhanDepth) << 1;
    }

    void stepsAgainstTheFormula()
    {
        QFETCH(bool, builtin);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(double, P);
        QFETCH(double, T);
        QFETCH(double, dt);
        QFETCH(double, r);
        QFETCH(void *, depth);
        QFETCH(int, formulas);
        // The table's 0 becomes an empty optional here. Passed on as a number it would be refused,
        // since r must lie above 0.
        DesignStormRequest request{P, T, dt, r > 0 ? std::optional<double>(r) : std::nullopt};
        const Hyetograph h = storm(builtin, place(province, city), request);
        const DepthFn H = reinterpret_cast<double (*)(double, double)>(depth);
        // Uses the r the storm reports, so a row without its own r is still checked against the
        // formula; where that r comes from is the matter of peakCoefficientSource.
        const std::vector<double> expected = expectedDepths(H, P, T, dt, h.r);
        // Must come before the loop, which indexes both vectors by the same k.
        QCOMPARE(h.steps.size(), expected.size());
        double sum = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            const HyetographStep &s = h.steps[k];
            // The tolerance is 1e-9 mm for depths up to 1 mm and relative above that.
            QVERIFY2(std::abs(s.depth - expected[k]) < 1e-9 * std::max(1.0, expected[k]),
                     qPrintable(QStringLiteral("step %1: %2 ≠ %3").arg(k).arg(s.depth).arg(expected[k])));
            QCOMPARE(s.start, double(k) * dt);
            QCOMPARE(s.end, double(k + 1) * dt);
            // The two intensities follow from the depth: 5 mm in a 10 min step is 0.5 mm/min and
            // 30 mm/h.
            QVERIFY(std::abs(s.iMmMin - s.depth / dt) < 1e-12);
            QVERIFY(std::abs(s.iMmH - 60 * s.iMmMin) < 1e-9);
            sum += s.depth;
        }
        QVERIFY(std::abs(h.total - H(P, T)) < 1e-9);
        QVERIFY2(std::abs(sum - h.total) < 1e-9,
                 qPrintable(QStringLiteral("%1 vs %2").arg(sum).arg(h.total)));
        // The largest step is the one holding the peak at r·T.
        QCOMPARE(h.peakTime, h.r * T);
        // The tolerance matters when the peak sits on a step boundary: 0.4 · 60 = 24 with Δt = 1
        // lets either neighbouring step count as holding it. With r·T = 45.9 and Δt = 10 it is
        // step 4, from 40 to 50.
        const HyetographStep &peak = h.steps[size_t(h.peakStep)];
        QVERIFY(peak.start <= h.peakTime + 1e-9 && h.peakTime <= peak.end + 1e-9);
        QCOMPARE(h.peakMmH, peak.iMmH);
        QCOMPARE(int(h.formulas.size()), formulas);
    }

    // Three sources of r: published, given by the user over a published one, and given where none
    // is published. With neither, the storm is refused.
    void peakCoefficientSource()
    {
        // 郑州 publishes r = 0.433 with its formulas: taken from the catalogue, and said so.
        const Hyetograph zz = storm(true, place("河南", "郑州", 1), {5, 120, 5, std::nullopt});
        QCOMPARE(zz.r, 0.433);
        QVERIFY(zz.rFromCatalogue);
        QCOMPARE(zz.rSourceKey(), QStringLiteral("catalogue"));
        // The note has to name the publisher and the range of durations the coefficient was
        // published for.
        QVERIFY(zz.rNote().contains(QStringLiteral("郑州市自然资源和规划局")));
        QVERIFY(zz.rNote().contains(QStringLiteral("5–180 min")));
        // The engineer's r wins and the note says it was given, naming the published one.
        const Hyetograph own = storm(true, place("河南", "郑州"), {5, 120, 5, 0.5});
        QCOMPARE(own.r, 0.5);
        QCOMPARE(own.rSourceKey(), QStringLiteral("user"));
        QVERIFY(own.rNote().contains(QStringLiteral("用户给定")));
        QVERIFY(own.rNote().contains(QStringLiteral("0.433")));
        // No published r and none given: no silent default.
        try {
            storm(true, place("北京", "北京（I区）"), {5, 120, 5, std::nullopt});
            // Reached when the line above did not throw. QFAIL returns from the test, so the
            // missing exception cannot pass unnoticed.
            QFAIL("a storm without r was built");
        } catch (const RlError &e) {
            QVERIFY(e.message().contains(QStringLiteral("请输入r")));
        }
        const Hyetograph bj = storm(true, place("北京", "北京（I区）"), {5, 120, 5, 0.4});
        QVERIFY(bj.rNote().contains(QStringLiteral("用户给定")));
        // The same place as the refused request, now with r given: there is no published value for
        // the note to mention.
        QVERIFY(!bj.hasPublished);
    }

    // Each row breaks one rule and keeps the others, so the message tells which check refused it.
    // For example 1450 is a whole number of 10 min steps, and 120 is a whole number of 3 min
    // steps.
    void refusedRequests_data()
    {
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("T");
        QTest::addColumn<double>("dt");
        QTest::addColumn<double>("r");
        QTest::addColumn<QString>("message");
        QTest::newRow("T below 60") << 5.0 << 50.0 << 5.0 << 0.4 << "降雨历时T应在60～1440分钟之间";
        QTest::newRow("T above 1440") << 5.0 << 1450.0 << 10.0 << 0.4 << "降雨历时T应在60～1440分钟之间";
        QTest::newRow("step 3") << 5.0 << 120.0 << 3.0 << 0.4 << "时间步长Δt应为1、5或10分钟";
        // 125 / 10 = 12.5 steps, though both values are allowed by themselves.
        QTest::newRow("T no whole number of steps") << 5.0 << 125.0 << 10.0 << 0.4 << "整数倍";
        QTest::newRow("r = 1") << 5.0 << 120.0 << 5.0 << 1.0 << "雨峰系数r应大于0且小于1";
        QTest::newRow("r = 0") << 5.0 << 120.0 << 5.0 << 0.0 << "雨峰系数r应大于0且小于1";
        QTest::newRow("P = 0") << 0.0 << 120.0 << 5.0 << 0.4 << "重现期P";
    }

    void refusedRequests()
    {
        QFETCH(double, P);
        QFETCH(double, T);
        QFETCH(double, dt);
        QFETCH(double, r);
        QFETCH(QString, message);
        // Here r = 0 is a given value and not a missing one: the double fills the optional, so the
        // range check sees it.
        const DesignStormRequest request{P, T, dt, r};
        // The same request is put to the check that returns a text and to the builder, which must
        // throw; the two have to agree on what is refused.
        QVERIFY2(DesignStormInputError(request).contains(message),
                 qPrintable(DesignStormInputError(request)));
        QVERIFY_THROWS_EXCEPTION(RlError, storm(false, place("测试省", "平城"), request));
    }

    void windowWithoutFormulaStops()
    {
        // 双条件城 has a formula only up to 120 min: H(180) has none.
        try {
            // T = 180 with Δt = 10 passes the input checks, so the refusal comes from the formula
            // lookup and has its own exception type.
            storm(false, place("测试省", "双条件城"), {5, 180, 10, 0.4});
            QFAIL("a storm was built where no formula applies");
        } catch (const DesignStormNoFormula &e) {
            QVERIFY2(e.message().contains(QStringLiteral("没有对应的公式")), qPrintable(e.message()));
            // The message has to give the duration for which no formula was found.
            QVERIFY(e.message().contains(QStringLiteral("180")));
        }
    }

    void swmmTextReadBack()
    {
        const Hyetograph h = storm(false, place("测试省", "平城"), {3, 120, 5, 0.4});
        const QString text = HyetographSwmmText(h);
        // The SWMM text must be plain ASCII, although the place is given in Chinese.
        for (const QChar c : text)
            QVERIFY(c.unicode() < 128);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        const int gages = int(lines.indexOf(QStringLiteral("[RAINGAGES]")));
        const int series = int(lines.indexOf(QStringLiteral("[TIMESERIES]")));
        QVERIFY(gages >= 0 && series > gages);
        // Returns the data lines of one section split at blanks: from the line after its heading
        // up to the next line starting with "[", without empty lines and ";" comments.
        const auto dataLines = [&lines](int from) {
            QList<QStringList> out;
            for (int i = from + 1; i < lines.size() && !lines[i].startsWith(QLatin1Char('[')); ++i)
                if (!lines[i].trimmed().isEmpty() && !lines[i].startsWith(QLatin1Char(';')))
                    out << lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return out;
        };
        const QList<QStringList> gage = dataLines(gages);
        QCOMPARE(gage.size(), 1);
        // mid(1) leaves out the gage's own name. The rest gives the 5 min interval as 0:05 and
        // must point to the same series name that the value lines carry.
        QCOMPARE(gage[0].mid(1), (QStringList{"INTENSITY", "0:05", "1.0", "TIMESERIES", SwmmSeriesName(h)}));
        const QList<QStringList> values = dataLines(series);
        QCOMPARE(values.size(), qsizetype(h.steps.size()));
        for (int k = 0; k < values.size(); ++k) {
            QCOMPARE(values[k].size(), 3);
            QCOMPARE(values[k][0], SwmmSeriesName(h));
            // The clock is the start of the step: k = 3 gives 15 min, 0:15.
            QCOMPARE(values[k][1], SwmmClockText(5.0 * k));
            // Half a unit of the third decimal is the largest rounding error allowed; the 1e-12
            // covers floating-point noise at an exact half.
            QVERIFY(std::abs(values[k][2].toDouble() - h.steps[size_t(k)].iMmH) < 0.0005 + 1e-12);
        }
        QCOMPARE(SwmmClockText(95), QStringLiteral("1:35"));
        // A whole day stays 24:00 and does not wrap round to 0:00.
        QCOMPARE(SwmmClockText(1440), QStringLiteral("24:00"));
        QVERIFY(text.contains(QStringLiteral("MM/HR")));
        // The plain text: step start in minutes and mm/h, one line per step.
        const QStringList two = HyetographTwoColumnText(h).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The counts are equal, so this text has no heading line; entry 1 is therefore the second
        // step, starting at 5.
        QCOMPARE(two.size(), qsizetype(h.steps.size()));
        QCOMPARE(two[1].split(QLatin1Char('\t')).first(), QStringLiteral("5"));
    }

    void compositeRunoffCoefficient()
    {
        // 1200 m² of roof at the range's middle 0.90, 800 m² of green at 0.15.
        const int roof = SurfaceKindIndex(QStringLiteral("屋面"));
        const int green = SurfaceKindIndex(QStringLiteral("绿地"));
        QCOMPARE(SurfaceKinds()[size_t(roof)].name, QStringLiteral("各种屋面、混凝土或沥青路面"));
        QCOMPARE(SurfaceKinds()[size_t(green)].name, QStringLiteral("公园或绿地"));
        // The area-weighted mean: (0.90 · 1200 + 0.15 · 800) / 2000 = 1200 / 2000 = 0.6. A row
        // without a coefficient takes its kind's middle.
        QVERIFY(std::abs(CompositePsi({{roof, 1200, std::nullopt}, {green, 800, 0.15}}) - 0.6) < 1e-12);
        QVERIFY(std::abs(CompositePsi({{green, 100, 0.2}}) - 0.2) < 1e-12);
        // A middle is printed and written into fields: it is the decimal number, not 0.8999….
        QCOMPARE(SurfaceKinds()[size_t(roof)].middle(), 0.9);
        QCOMPARE(SurfaceKinds()[3].middle(), 0.375);
        // 路面 occurs in the roof kind's full name and is still refused, so being part of a name is
        // not enough to select a kind.
        for (const QString &bad : {QStringLiteral("路面"), QStringLiteral("水面"), QString()})
            QVERIFY_THROWS_EXCEPTION(RlError, SurfaceKindIndex(bad));
        QVERIFY(SurfaceRowError({green, 100, 0.5}).contains(QStringLiteral("0.10～0.20")));
        QVERIFY(SurfaceRowError({green, 0, std::nullopt}).contains(QStringLiteral("面积")));
        // Without rows there is no area to divide by.
        QVERIFY_THROWS_EXCEPTION(RlError, CompositePsi({}));
        // The areas still sum to 9, so the refusal must come from checking the rows and not from
        // the sum.
        QVERIFY_THROWS_EXCEPTION(RlError,
                                 CompositePsi({{roof, 10, std::nullopt}, {green, -1, std::nullopt}}));
    }

    void raiseRule_data()
    {
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("min"); // -1: no rule
        QTest::addColumn<double>("max");
        QTest::newRow("10 a") << 10.0 << -1.0 << -1.0;
        QTest::newRow("20 a") << 20.0 << 10.0 << 15.0;
        QTest::newRow("30 a") << 30.0 << 20.0 << 25.0;
        QTest::newRow("50 a") << 50.0 << 30.0 << 50.0;
        QTest::newRow("100 a") << 100.0 << 30.0 << 50.0;
        QTest::newRow("200 a") << 200.0 << -1.0 << -1.0;
    }

    void raiseRule()
    {
        QFETCH(double, P);
        QFETCH(double, min);
        QFETCH(double, max);
        const std::optional<PsiRaise> raise = PsiRaiseFor(P);
        // A rule is expected exactly where the table gives a minimum, so P = 10 and P = 200 must
        // both return none.
        QCOMPARE(raise.has_value(), min >= 0);
        if (raise) {
            QCOMPARE(raise->minPercent, min);
            QCOMPARE(raise->maxPercent, max);
        }
        // 0.6 raised by 20 % is 0.72. 0.9 raised by 50 % would be 1.35 and is capped at 1, as no
        // more than the whole rainfall can run off.
        QVERIFY(std::abs(RaisedPsi(0.6, 20) - 0.72) < 1e-12);
        QCOMPARE(RaisedPsi(0.9, 50), 1.0);
    }

    void cliHyetograph()
    {
        const ProgramRun json = RunCli({"hyetograph", "--province", "河南", "--city", "郑州", "--P", "5",
                                        "--duration", "60", "--step", "1", "--json"});
        QCOMPARE(json.code, 0);
        const QJsonObject o = json.json();
        QCOMPARE(o.value("r").toDouble(), 0.433);
        QCOMPARE(o.value("r_source").toString(), QStringLiteral("catalogue"));
        const QJsonArray steps = o.value("steps").toArray();
        QCOMPARE(steps.size(), 60);
        double sum = 0;
        for (const QJsonValue &s : steps)
            sum += s.toObject().value("depth_mm").toDouble();
        QVERIFY(std::abs(sum - o.value("total_mm").toDouble()) < 1e-9);
        // QJsonObject returns its keys sorted, so this list is alphabetical; adding or renaming a
        // field of a step breaks the comparison.
        QCOMPARE(steps[0].toObject().keys(),
                 (QStringList{"depth_mm", "end", "intensity_mm_h", "intensity_mm_min", "start"}));
        // 0.433 · 60 = 25.98 min, inside the step from 25 to 26.
        QVERIFY(std::abs(o.value("peak_time_min").toDouble() - 25.98) < 1e-9);
        QCOMPARE(o.value("formulas").toArray().size(), 1);

        const ProgramRun swmm = RunCli({"hyetograph", "--province", "北京", "--city", "北京（I区）", "--P",
                                        "5", "--r", "0.4", "--swmm"});
        QCOMPARE(swmm.code, 0);
        QVERIFY(swmm.out.contains(QStringLiteral("[TIMESERIES]")));
        // Without --duration and --step the storm has T = 120 and 120 / 5 = 24 values. The line
        // end before the name and the blank after it keep the gage line, which also holds the
        // series name, out of the count.
        QCOMPARE(swmm.out.count(QStringLiteral("\r\nChicago_P5_T120 ")), 24);
        const ProgramRun csv = RunCli(
            {"hyetograph", "--province", "北京", "--city", "北京（I区）", "--P", "5", "--r", "0.4", "--csv"});
        QCOMPARE(csv.code, 0);
        // The UTF-8 byte order mark is looked for in the raw bytes of the output.
        QVERIFY(csv.raw.startsWith("\xEF\xBB\xBF"));
        QVERIFY(csv.out.contains(QStringLiteral("用户给定")));
        const ProgramRun text =
            RunCli({"hyetograph", "--province", "北京", "--city", "北京（I区）", "--P", "5", "--r", "0.4"});
        QCOMPARE(text.code, 0);
        QVERIFY(text.out.contains(QStringLiteral("总雨量(mm)：")));

        // The exit codes of calc: a bad value, no r, no formula.
        QCOMPARE(RunCli({"hyetograph", "--province", "北京", "--city", "北京（I区）", "--P", "5", "--step",
                         "3", "--r", "0.4"})
                     .code,
                 2);
        const ProgramRun noR =
            RunCli({"hyetograph", "--province", "北京", "--city", "北京（I区）", "--P", "5"});
        QCOMPARE(noR.code, 1);
        QVERIFY(noR.err.startsWith(QStringLiteral("出错：")));
        // The city exists in the test catalogue, so the command has to be pointed at it. It is the
        // same storm as in windowWithoutFormulaStops.
        QCOMPARE(RunCli({"hyetograph", "--catalogue", kEngineDb, "--province", "测试省", "--city", "双条件城",
                         "--P", "5", "--duration", "180", "--r", "0.4"})
                     .code,
                 6);
    }

    void cliPsi()
    {
        const ProgramRun run = RunCli(
            {"psi", "--surface", "屋面:1200", "--surface", "绿地:800:0.15", "--json", "--raise-P", "50"});
        QCOMPARE(run.code, 0);
        const QJsonObject o = run.json();
        QVERIFY(std::abs(o.value("psi").toDouble() - 0.6) < 1e-12);
        const QJsonArray rows = o.value("rows").toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject().value("psi_source").toString(), QStringLiteral("range_middle"));
        QCOMPARE(rows[1].toObject().value("psi_source").toString(), QStringLiteral("given"));
        // P = 50 allows a raise of 30 to 50 %; the smaller one is applied: 0.6 · 1.3 = 0.78.
        QVERIFY(std::abs(o.value("raise").toObject().value("psi").toDouble() - 0.78) < 1e-12);
        // The option's value may follow as a separate argument or after "="; both forms are mixed
        // here.
        const ProgramRun text = RunCli({"psi", "--surface", "屋面:1200", "--surface=绿地:800:0.15"});
        QCOMPARE(text.code, 0);
        QVERIFY(text.out.contains(QStringLiteral("ψ = 0.600")));
        QVERIFY(text.out.contains(QStringLiteral("中值")));
        QCOMPARE(RunCli({"psi", "--surface", "水面:100"}).code, 2);
        QCOMPARE(RunCli({"psi", "--surface", "绿地:100:0.5"}).code, 2);
        // There is no raise rule for P = 10, and asking for one counts as a bad value instead of
        // being ignored.
        QCOMPARE(RunCli({"psi", "--surface", "绿地:100", "--raise-P", "10"}).code, 2);
        QCOMPARE(RunCli({"psi"}).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestDesignStorm)
#include "test_design_storm.moc"
