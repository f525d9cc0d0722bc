// The calculation engine on a small fixture catalogue: inputs and balloons, the report of the
// three simple modes, formula choice by conditions, interval variables, interpolation, the table
// lookup and the detailed-calculation contract.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/InputRules.h"
#include "calc/IntensityPoint.h"
#include "calc/IntensityTable.h"
#include "calc/PipeCheck.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace
{
// The expected reports are compared character by character, line ends included, so each expected
// line closes with this pair rather than a bare newline.
const QString CRLF = QStringLiteral("\r\n");

// The tests measure one unit per character, 6 "pixels" each: the report's 180, 145 and 220
// pixel columns become 30, 25 and 37 characters.
int CharMeasure(const QString &s)
{
    // Padding goes on until the width is reached, so a column rounds up to whole characters: 24
    // characters measure 144, still below 145, and a 25th is needed; 220 pixels take 37
    // characters, which measure 222.
    return int(s.size()) * 6;
}

// Builds the expected cell of a report column under CharMeasure. The count is in characters, not
// pixels, and a text already that long comes back unchanged, never cut. It shares no code with the
// engine's own padding, so the two check each other.
QString padTo(QString s, int chars)
{
    while (s.size() < chars)
        s += QLatin1Char(' ');
    return s;
}

// The objectName of the field a result names, empty for none.
QString fieldName(std::optional<InputField> field)
{
    // An empty string stands for no field, so a data row can state "no field" in the same QString
    // column that names one.
    return field ? InputFieldName(*field) : QString();
}
} // namespace

// Runs the engine against a private copy of the fixture catalogue. Qt Test calls each private slot
// as a test, once per row of the slot of the same name ending in _data. All tests share one
// engine, so its selected city, user lines and text measure outlive a test: request() selects the
// city anew, and a test that changes the measure or the user lines has to put them back. Most
// tests build a request, alter a few field texts, run MyCalcFuncMain and compare the result
// record, the report or both.
class TestEngine : public QObject
{
    Q_OBJECT

  private:
    // Members are destroyed in reverse order: first the engine, which was given a pointer to the
    // catalogue, then the catalogue, and last the directory made for the fixture copy. Keep this
    // order of declaration.
    QTemporaryDir m_dir;
    FormulaCatalogue m_db;
    StormCalcEngine m_engine;

    // A request of the given mode with the fields the mode buttons set.
    CalcRequest request(const QString &city, CalcMode mode,
                        const QString &province = QStringLiteral("测试省"))
    {
        FieldTexts f = DesignedFieldDefaults();
        // The mode's defaults go over the designed ones, so this has to follow the general
        // defaults and precede RequestForMode, which takes the finished texts. Mode 3, for
        // example, ends up with P = 3, t = 20, ψ = 0.65 and a slope of 3‰ in place of the roof
        // values 5, 5, 1 and 10‰.
        ApplyModeDefaults(mode, f);
        CalcRequest r = RequestForMode(mode, f);
        r.pipeMaterial = QStringLiteral("测试塑料管");
        r.province = province;
        r.city = city;
        // Index 0 is the first formula of the city. It counts where the user chooses the formula;
        // in cities that choose by condition the engine overrides it.
        r.formulaIndex = 0;
        m_engine.SelectCity(province, city);
        return r;
    }

  private Q_SLOTS:
    // Qt Test calls this once before the other tests and runs none of them if it fails, so the
    // tests may take an open catalogue for granted. The text measure has to be set here too,
    // because the expected column widths rest on 6 units per character.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        m_engine.AttachCatalogue(&m_db);
        m_engine.SetTextMeasure(CharMeasure);
    }

    // Spells out the whole report of the three simple modes, so that a change in a label, a
    // rounding, a blank line or the order of blocks shows up. The blocks the modes have in common
    // are built once and joined in the order each mode prints them.
    void reportOfPlainCity_data()
    {
        QTest::addColumn<CalcMode>("mode");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("计算过程：") + CRLF + QStringLiteral("暴雨强度公式：") + CRLF +
                             QStringLiteral("      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)") + CRLF +
                             QStringLiteral("      公式出处：测试手册") + CRLF +
                             QStringLiteral("      适用地区：全市") + CRLF + QStringLiteral("其中：") + CRLF;
        // P = 5, t = 5, F = 500, ψ = 1: q = 506.1332 L/(s·ha), 182.2 mm/h, Q = 25.3067 L/s.
        const QString roofInputs = padTo(QStringLiteral("         重现期 P = 5年"), 30) +
                                   QStringLiteral("      降雨历时 t = 5分钟") + CRLF +
                                   padTo(QStringLiteral("      汇水面积 F = 500m2 "), 30) +
                                   QStringLiteral("综合径流系数ψ = 1 ") + CRLF +
                                   padTo(QStringLiteral("     排出管坡度 = 10‰"), 30) +
                                   QStringLiteral("      管道数量 n = 1") + CRLF +
                                   padTo(QStringLiteral("     按内径计算 = 否"), 30) + CRLF +
                                   QStringLiteral("        管道材质 = 测试塑料管") + CRLF +
                                   padTo(QStringLiteral("流量校正系数 k = 1"), 30);
        // The printed figures are rounded for display: q to three decimals, mm/h to a whole
        // number, flows to two decimals. So 506.1332 × 0.36 = 182.2 appears as 182, and 0.0001 ×
        // 500 × 506.1332 = 25.3067 as 25.31. Trailing zeros are dropped, which is why a velocity
        // of 1.30 reads 1.3.
        const QString roofFlow = QStringLiteral("[流量计算]") + CRLF +
                                 QStringLiteral("        暴雨强度 q = 506.133(L/S.ha) = 182(mm/H)") + CRLF +
                                 QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000") + CRLF +
                                 QStringLiteral("      = 1*1*506.133*500/10000 = 25.31(L/s)") + CRLF +
                                 QStringLiteral("      单根雨水管流量 = Q/n = 25.31/1 = 25.31(L/s)") + CRLF +
                                 CRLF;
        // Riser: the 30 L/s row; discharge De160 full at 10‰, n 0.009: 26.13 L/s, 1.30 m/s.
        const QString riserAndDischarge =
            QStringLiteral("[立管计算]") + CRLF + padTo(QStringLiteral("  最小管径 = De160"), 25) +
            QStringLiteral("排水能力 = 30(L/s)") + CRLF + CRLF + QStringLiteral("[排出管计算(充满度1.0)]") +
            CRLF + padTo(QStringLiteral("  最小管径 = De160"), 25) +
            padTo(QStringLiteral("排水能力 = 26.13(L/s)"), 25) + QStringLiteral("流速 = 1.3(m/s)") + CRLF +
            CRLF;
        // The roof inputs end in the padded cell of k without a line break. Mode 1 closes the line
        // there, while mode 2 puts the slope of the suspended pipe in the second column of that
        // same line and prints one more block before the riser.
        QTest::newRow("mode 1") << CalcMode::RoofSingleOutlet
                                << head + roofInputs + CRLF + roofFlow + riserAndDischarge;
        // Suspended pipe De160 at fullness 0.8 and 10‰: 25.54 L/s, 1.48 m/s.
        QTest::newRow("mode 2") << CalcMode::RoofSeveralOutlets
                                << head + roofInputs + QStringLiteral("      悬吊管坡度 = 10‰") + CRLF +
                                       roofFlow + QStringLiteral("[悬吊管计算(充满度0.8)]") + CRLF +
                                       padTo(QStringLiteral("  最小管径 = De160"), 25) +
                                       padTo(QStringLiteral("排水能力 = 25.54(L/s)"), 25) +
                                       QStringLiteral("流速 = 1.48(m/s)") + CRLF + CRLF + riserAndDischarge;
        // Mode 3: P = 3, t = 20, ψ = 0.65, slope 3‰: q = 259.6433, Q = 8.4384 L/s; De160 carries 14.31 L/s.
        QTest::newRow("mode 3") << CalcMode::OutdoorEstimate
                                << head + padTo(QStringLiteral("         重现期 P = 3年"), 30) +
                                       QStringLiteral("      降雨历时 t = 20分钟") + CRLF +
                                       padTo(QStringLiteral("      汇水面积 F = 500m2 "), 30) +
                                       QStringLiteral("综合径流系数ψ = 0.65 ") + CRLF +
                                       padTo(QStringLiteral("        管道坡度 = 3‰"), 30) +
                                       QStringLiteral("      管道数量 n = 1") + CRLF +
                                       padTo(QStringLiteral("     按内径计算 = 否"), 30) + CRLF +
                                       QStringLiteral("        管道材质 = 测试塑料管") + CRLF +
                                       QStringLiteral("[流量计算]") + CRLF +
                                       QStringLiteral("        暴雨强度 q = 259.643(L/S.ha) = 93(mm/H)") +
                                       CRLF + QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000") + CRLF +
                                       QStringLiteral("      = 1*0.65*259.643*500/10000 = 8.44(L/s)") + CRLF +
                                       QStringLiteral("      单根雨水管流量 = Q/n = 8.44/1 = 8.44(L/s)") +
                                       CRLF + CRLF + QStringLiteral("[管道计算(充满度1.0)]") + CRLF +
                                       padTo(QStringLiteral("  最小管径 = De160"), 25) +
                                       padTo(QStringLiteral("排水能力 = 14.31(L/s)"), 25) +
                                       QStringLiteral("流速 = 0.71(m/s)") + CRLF + CRLF +
                                       // 0.71 m/s is below the 0.75 m/s of a storm sewer flowing full.
                                       QStringLiteral("[设计校核]") + CRLF +
                                       QStringLiteral(
                                           "  × 满流流速0.71m/s小于最小设计流速0.75m/s，应采取防淤、"
                                           "清淤措施（GB 50014-2021 §5.2.7）") +
                                       CRLF + CRLF;
    }

    // Compares the report as a whole, then the record behind it, because the report shows rounded
    // figures and can't reveal which fields the run has filled.
    void reportOfPlainCity()
    {
        QFETCH(CalcMode, mode);
        QFETCH(QString, expected);
        CalcRequest r = request(QStringLiteral("平城"), mode);
        r.fields.EditFlowK = QStringLiteral("abc"); // never read in mode 3; read (and failing) in 1 and 2
        // Modes 1 and 2 read the factor, so they need a number here. Mode 3 keeps the unreadable
        // text and must still succeed.
        if (mode != CalcMode::OutdoorEstimate)
            r.fields.EditFlowK = QStringLiteral("1.0");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        QCOMPARE(res.report, expected);
        QVERIFY(res.display.fractionVisible);
        QCOMPARE(res.display.labels.numerator, QStringLiteral("2001(1+0.811lgP)"));
        QCOMPARE(res.display.labels.base, QStringLiteral("(t+8)"));
        // A placeholder text appears when the engine replaces the user's choice, as with
        // interpolation, a table value or no formula. Here the chosen formula itself is used, so
        // there must be none.
        QVERIFY(!res.placeholderText.has_value());
        const TAllData &d = res.data;
        // Holds in mode 3 as well, where the field says "abc": the factor is then 1 by the mode
        // and does not come from the text.
        QCOMPARE(d.A_流量校正系数, 1.0);
        QVERIFY(res.written.test(AllDataField::A_雨水流量_ls));
        // The written set tells which fields of the record this run computed. The riser belongs to
        // the two roof modes and the suspended pipe to mode 2 alone, so a caller can tell a fresh
        // value from one carried over.
        QCOMPARE(res.written.test(AllDataField::A_立管管径), mode != CalcMode::OutdoorEstimate);
        QCOMPARE(res.written.test(AllDataField::A_悬吊管状态), mode == CalcMode::RoofSeveralOutlets);
        QVERIFY(d.A_横管状态);
        QCOMPARE(d.A_横管管径, 160.0);
        // Recomputes the flow apart from the engine, from the record's own P, t and ψ. The factor
        // 0.0001 turns m² into hectares: in mode 3, 0.0001 × 0.65 × 500 × 259.6433 = 8.4384 L/s.
        // The narrow tolerance shows that the record keeps the unrounded value, not the 8.44 of
        // the report.
        QVERIFY(qAbs(d.A_总雨水流量_ls - 0.0001 * d.A_综合径流系数 * 500 * PlainQ(d.A_重现期, d.A_降雨历时)) <
                1e-9);
        // One litre per second is 3.6 m³ per hour, so the 25.3067 L/s of the roof modes must give
        // about 91.10 m³/h.
        QVERIFY(qAbs(d.A_总雨水流量_m3h - d.A_总雨水流量_ls * 3.6) < 1e-9);
    }

    void reportShowsConditionTitleAndInnerDiameter()
    {
        // Formula 2 of 平城: i in mm/min, ln, b = -2, condition "T≥5" shown by its title.
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet);
        r.formulaIndex = 1;
        r.chk_CalcByInner = true;
        // The intensity of this formula is about 1509 L/(s·ha) at P = 5 and t = 5, so 100 m² bring
        // about 15.1 L/s. The default 500 m² would bring about 75 L/s.
        r.fields.EditFlowArea = QStringLiteral("100");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        // A negative b is shown with its own sign, as t-2 and not as t+-2. With t = 5 the base is
        // 3, the number raised to 0.75 in the expected value below.
        QCOMPARE(res.displayString, QStringLiteral("i=10.5(1+0.6lnP)/(t-2)^0.75 (mm/min)"));
        QVERIFY(res.report.contains(CRLF + QStringLiteral("      适用条件：分钟单位") + CRLF));
        QVERIFY(!res.report.contains(QStringLiteral("公式出处")));
        QVERIFY(res.report.contains(padTo(QStringLiteral("     按内径计算 = 是"), 30) + CRLF));
        // ln is the logarithm to the evaluator's constant e = 2.71828.
        const double iMin = 10.5 * (1 + 0.6 * std::log(5.0) / std::log(2.71828)) / std::pow(3.0, 0.75);
        const TAllData &d = res.data;
        QVERIFY(qAbs(d.A_暴雨强度_MmMin - iMin) < 1e-9);
        QVERIFY(qAbs(d.A_暴雨强度_MmH - iMin * 60) < 1e-9);
        // One mm/min over a hectare is 10000 litres in 60 seconds, or 166.67 L/(s·ha), so about
        // 9.054 mm/min become about 1509. The value is larger than the two above, hence the wider
        // tolerance.
        QVERIFY(qAbs(d.A_暴雨强度_LSha - iMin / 60 * 10000) < 1e-6);
        // Sized by the inner diameter; the report still shows the nominal one.
        QCOMPARE(d.A_横管计算管径 == d.A_横管管径, false);
        QVERIFY(res.report.contains(QStringLiteral("  最小管径 = De%1").arg(d.A_横管管径)));
    }

    // Each row picks one behaviour of the measuring function by number. The last three break the
    // simple rule that the width of a text is the sum of its parts, so a number of spaces found by
    // one division would not do for them.
    void paddingReachesTheWidthWithTheFewestSpaces_data()
    {
        QTest::addColumn<int>("measureKind");
        QTest::newRow("proportional font") << 0;
        QTest::newRow("spaces narrower after text") << 1;
        QTest::newRow("spaces measure nothing alone") << 2;
        QTest::newRow("space of a fractional width") << 3;
    }

    // The engine has to find the number of spaces by the width of the padded text itself. The test
    // does the same by adding one space at a time and then asks for an exact match, so one space
    // too many fails just as one too few does.
    void paddingReachesTheWidthWithTheFewestSpaces()
    {
        QFETCH(int, measureKind);
        // In kinds 0 to 2 a space is 3 wide, an ASCII character 7 and any other character 12. Kind
        // 1 takes 2 off when spaces follow a text, and kind 2 gives 0 for a string of nothing but
        // spaces, so the width of a lone space is no use as a divisor there.
        const TextWidthFn measure = [measureKind](const QString &s) {
            if (measureKind == 3) { // a screen font: a space 3.5 px wide, the sum rounded
                double x = 0;
                for (QChar c : s)
                    x += c == QLatin1Char(' ') ? 3.5 : c.unicode() < 0x80 ? 7 : 12;
                // Rounds the sum and not each character: two spaces measure 7, while rounding each
                // one first would give 8.
                return int(std::lround(x));
            }
            int w = 0;
            for (QChar c : s)
                w += c == QLatin1Char(' ') ? 3 : c.unicode() < 0x80 ? 7 : 12;
            if (measureKind == 1 && s.endsWith(QLatin1Char(' ')) && s.trimmed().size() > 0)
                w -= 2; // not additive: a run of trailing spaces measures less than its parts
            if (measureKind == 2 && s.trimmed().isEmpty())
                w = 0;
            return w;
        };
        m_engine.SetTextMeasure(measure);
        const CalcResult res =
            m_engine.MyCalcFuncMain(request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet));
        // The shared engine gets its usual measure back before the first check, because a failing
        // QCOMPARE leaves the function at once and would hand this measure on to the tests that
        // follow.
        m_engine.SetTextMeasure(CharMeasure);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        // The padded line: the first text followed by the fewest spaces whose width reaches 180.
        QString expected = QStringLiteral("     按内径计算 = 否");
        // In kind 0 the text measures 100, so 27 spaces bring it to 181, while 26 stop at 178.
        // Kind 1 takes 2 off and needs 28 spaces. In kind 3 the text measures 103.5, and 22 spaces
        // bring it to 180.5.
        while (measure(expected) < 180)
            expected += QLatin1Char(' ');
        // Looks for a whole line among the split lines, so surplus spaces at its end would be
        // noticed; a search in the full report would let them pass.
        QVERIFY(res.report.split(CRLF).contains(expected));
        expected = QStringLiteral("  最小管径 = De160");
        while (measure(expected) < 145)
            expected += QLatin1Char(' ');
        // The line break in front and the capacity text behind fix both ends of the padded cell,
        // so its number of spaces must match exactly.
        QVERIFY(res.report.contains(CRLF + expected + QStringLiteral("排水能力 = 30(L/s)")));
    }

    // Each row puts one bad text into one field of a request that is otherwise fit to compute. The
    // balloon quotes the field's own label, which for some fields includes a unit or a colon, so
    // the texts can't be derived from the field name.
    void inputErrors_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("balloon"); // empty: accepted
        const QString p = QStringLiteral("出错：[重现期P]数值有误，请检查！");
        QTest::newRow("P 0") << "平城"
                             << "测试省"
                             << "EditRepeatYear"
                             << "0" << p;
        QTest::newRow("P abc") << "平城"
                               << "测试省"
                               << "EditRepeatYear"
                               << "abc" << p;
        // A decimal comma is refused and not read as 1 or 1.5.
        QTest::newRow("P comma") << "平城"
                                 << "测试省"
                                 << "EditRepeatYear"
                                 << "1,5" << p;
        // The lowest allowed return period depends on the city and not on the province: 0.5 is
        // refused here and accepted for the other city of the same province below, while 1 is
        // accepted here.
        QTest::newRow("成都 0.5") << "成都"
                                  << "四川"
                                  << "EditRepeatYear"
                                  << "0.5" << p;
        QTest::newRow("成都 1") << "成都"
                                << "四川"
                                << "EditRepeatYear"
                                << "1"
                                << "";
        QTest::newRow("绵阳 0.5") << "绵阳"
                                  << "四川"
                                  << "EditRepeatYear"
                                  << "0.5"
                                  << "";
        // A text of blanks counts as unreadable, not as zero. The empty text in the row for F is
        // treated alike.
        QTest::newRow("t blank") << "平城"
                                 << "测试省"
                                 << "EditStormTime"
                                 << " "
                                 << "出错：[降雨历时t(分钟)：]数值有误，请检查！";
        QTest::newRow("slope") << "平城"
                               << "测试省"
                               << "EditHengGuanPoDu"
                               << "x"
                               << "出错：[排出管坡度(‰)：]数值有误，请检查！";
        QTest::newRow("F") << "平城"
                           << "测试省"
                           << "EditFlowArea"
                           << ""
                           << "出错：[汇水面积F]数值有误，请检查！";
        QTest::newRow("psi") << "平城"
                             << "测试省"
                             << "EditRunoffCoefficient"
                             << "."
                             << "出错：[综合径流系数ψ]数值有误，请检查！";
        QTest::newRow("n") << "平城"
                           << "测试省"
                           << "EditPipeNum"
                           << "1..2"
                           << "出错：[管道数量]数值有误，请检查！";
        // Whole pipes share the flow: none would divide by zero, 2.5 is no count.
        for (const char *n : {"0", "2.5", "0.5"})
            QTest::newRow(qPrintable(QStringLiteral("n %1").arg(QLatin1String(n))))
                << "平城"
                << "测试省"
                << "EditPipeNum" << n << "出错：[管道数量]数值有误，请检查！";
        QTest::newRow("suspended") << "平城"
                                   << "测试省"
                                   << "EditXuanDiaoGuanPoDu"
                                   << "a"
                                   << "出错：[悬吊管坡度]数值有误，请检查！";
        QTest::newRow("k") << "平城"
                           << "测试省"
                           << "EditFlowK"
                           << "k"
                           << "出错：[流量校正系数k]数值有误，请检查！";
    }

    // Rows with an empty balloon expect success and check that the value was taken as typed. The
    // others expect the run to stop with the field named, the balloon text set and no report.
    void inputErrors()
    {
        QFETCH(QString, city);
        QFETCH(QString, province);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, balloon);
        // The mode with several outlets reads every field named in the rows, including the flow
        // factor and the suspended slope. In a mode that skips a field, a bad text in it would not
        // be reported.
        CalcRequest r = request(city, CalcMode::RoofSeveralOutlets, province);
        // Rows name the field by its object name. The lookup yields the member of the field texts
        // behind that name, so one test body can change whichever field the row is about. The
        // pointer has to be checked before use, since an unknown name would give nothing to write
        // to.
        const InputFieldInfo *info = FindInputField(field);
        QVERIFY(info);
        QString *target = &(r.fields.*info->text);
        *target = text;
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        if (balloon.isEmpty()) {
            QCOMPARE(int(res.status), int(CalcStatus::Ok));
            QCOMPARE(res.data.A_重现期, text.toDouble());
            return;
        }
        QCOMPARE(int(res.status), int(CalcStatus::InputError));
        QCOMPARE(fieldName(res.errorField), field);
        QCOMPARE(res.balloonText, balloon);
        QVERIFY(res.report.isEmpty()); // the run ended before the report
    }

    // A value that can be read but fails the city's limit is stored and marked as written before
    // the run stops. The area is not marked, as the run ended before it got that far. Anyone
    // reordering the reading or the checks changes what a failed run leaves in its record.
    void failedCheckKeepsTheValueRead()
    {
        CalcRequest r = request(QStringLiteral("成都"), CalcMode::RoofSingleOutlet, QStringLiteral("四川"));
        r.fields.EditRepeatYear = QStringLiteral("0.5");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::InputError));
        QCOMPARE(res.data.A_重现期, 0.5);
        QVERIFY(res.written.test(AllDataField::A_重现期));
        QVERIFY(!res.written.test(AllDataField::A_汇水面积));
    }

    // While the request says the window is loading, the run returns before it reads a field, so
    // even an unreadable return period raises no error and nothing is marked as written. The
    // formula display is filled all the same.
    void loadingComputesNothing()
    {
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet);
        r.Bool_Loading = true;
        r.fields.EditRepeatYear = QStringLiteral("abc");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Loading));
        QVERIFY(res.written.none());
        QVERIFY(res.display.fractionVisible);
    }

    // These failures do not come from a field's text, so they go to the error box and not to a
    // balloon at a field. An empty message in a row means that just the presence of some message
    // is checked, not its wording.
    void failuresGoToTheErrorBox_data()
    {
        QTest::addColumn<int>("formulaIndex");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field"); // the field the failure is about, when there is one
        QTest::newRow("formula without style") << 2 << "无效的表达式"
                                               << "";
        QTest::newRow("no formula selected") << -1 << ""
                                             << "";
    }

    void failuresGoToTheErrorBox()
    {
        QFETCH(int, formulaIndex);
        QFETCH(QString, message);
        QFETCH(QString, field);
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet);
        r.formulaIndex = formulaIndex;
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Error));
        QVERIFY(res.report.isEmpty());
        QVERIFY(!res.errorMessage.isEmpty());
        QVERIFY(res.errorBoxText().startsWith(QStringLiteral("出错：")));
        if (!message.isEmpty())
            QCOMPARE(res.errorMessage, message);
        QCOMPARE(fieldName(res.errorField), field);
        // -1 means that the failure has no position in a calculation string. An error while
        // evaluating one gives the position instead, as the next test shows.
        QCOMPARE(res.errorCharacter, -1);
    }

    void evaluationErrorKeepsItsCharacter()
    {
        // A user line holds its values between bars. This one has 8x where the constant added to t
        // belongs, which can't be read as a number. It must be set before request(), because
        // selecting the city is what brings the user's lines into the formula list.
        m_engine.UserFile().SetLines({QStringLiteral("50001|测试省|平城|4369|2001|0.811||8x|0.711")});
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet);
        // The formula list has been read by now and keeps the added record until the city is
        // selected again. Clearing the lines here, ahead of the checks, keeps them from later
        // tests even when a check below fails.
        m_engine.UserFile().SetLines({});
        r.formulaIndex = -1;
        // Finds the added record by its id, so the test does not depend on where user lines are
        // placed in the list. Without a match the index stays -1 and the next check stops the
        // test.
        for (size_t i = 0; i < m_engine.FormulaList.size(); ++i)
            if (m_engine.FormulaList[i].record->id == QLatin1String("50001"))
                r.formulaIndex = int(i);
        QVERIFY(r.formulaIndex >= 0);
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Error));
        QCOMPARE(res.errorMessage, QStringLiteral("无法识别的数值!"));
        // The character of the calculation string where the unreadable number starts.
        QVERIFY(res.formula);
        const QString calc = res.formula->A_计算公式;
        QCOMPARE(calc, QStringLiteral("2001*(1+0.811*(10g5))/(5+8x)^(0.711)"));
        // Counting from 0, the unreadable number starts at character 25 of this string, after the
        // 5 put in for t and the plus sign. The position refers to the calculation string with P
        // and t already filled in, not to the formula as displayed.
        QCOMPARE(res.errorCharacter, int(calc.indexOf(QStringLiteral("8x"))));
        // The fault lies in the formula, so no input field is named.
        QVERIFY(!res.errorField);
    }

    // Selecting the city selected last again (a batch, line after line) gives its records as the
    // catalogue and the user's lines give them: not as a run left them, not from lines since changed.
    void reselectedCityIsAsRead()
    {
        m_engine.UserFile().SetLines({});
        const CitySelection first = m_engine.SelectCity(QStringLiteral("测试省"), QStringLiteral("平城"));
        QVERIFY(!m_engine.FormulaList.empty());
        const size_t count = m_engine.FormulaList.size();
        // A copy of the record, not a pointer to it, since the next lines overwrite the record
        // itself.
        const TFormulaObject read = *m_engine.FormulaList[0].record;
        // Stands in for a run that changed the record. A second selection that handed back the
        // list already held, without restoring it, would still show 999.
        m_engine.FormulaList[0].record->a1 = QStringLiteral("999");
        m_engine.FormulaList[0].record->A_计算公式 = QStringLiteral("999");
        const CitySelection again = m_engine.SelectCity(QStringLiteral("测试省"), QStringLiteral("平城"));
        QCOMPARE(m_engine.FormulaList.size(), count);
        QCOMPARE(m_engine.FormulaList[0].record->a1, read.a1);
        QCOMPARE(m_engine.FormulaList[0].record->A_计算公式, read.A_计算公式);
        QCOMPARE(again.selectorItems, first.selectorItems);
        QCOMPARE(again.notice, first.notice);
        // The formulas of the selected city are held by the engine. The selection handed back
        // carries the selector's items and the notice, with its own list left empty.
        QVERIFY(again.FormulaList.empty());

        // Same city, but the user's lines have changed in between, so an answer remembered from
        // the last selection would miss the new record. The user's record comes after those of the
        // catalogue.
        m_engine.UserFile().SetLines({QStringLiteral("50001|测试省|平城|4369|2001|0.811||8|0.711")});
        m_engine.SelectCity(QStringLiteral("测试省"), QStringLiteral("平城"));
        QCOMPARE(m_engine.FormulaList.size(), count + 1);
        QCOMPARE(m_engine.FormulaList.back().id, QStringLiteral("50001"));
        // Removing the line must take effect at the next selection as well, and it leaves the
        // shared engine without user lines for the tests that follow.
        m_engine.UserFile().SetLines({});
        m_engine.SelectCity(QStringLiteral("测试省"), QStringLiteral("平城"));
        QCOMPARE(m_engine.FormulaList.size(), count);
    }

    void riserThresholdAtTwoDecimals_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("riser");
        QTest::addColumn<double>("capacity");
        // q = 506.1332 (P 5, t 5, ψ 1): F 243.89 m² gives 12.3441 L/s, looked up as 12.34.
        QTest::newRow("12.344 takes the 12.34 riser") << "243.89"
                                                      << "De110" << 12.34;
        // 506.1332 × 0.024399 = 12.3491 L/s, which rounds to 12.35 and no longer fits the 12.34
        // riser. The 0.1 m² between this row and the one above decides the size.
        QTest::newRow("12.349 needs the next") << "243.99"
                                               << "De160" << 30.0;
        // 600 m² bring 30.37 L/s, above the 30 L/s of the last riser that could take it. The
        // record then holds an empty name and a capacity of 0.
        QTest::newRow("none suffices") << "600"
                                       << "" << 0.0;
    }

    // The flow is rounded to two decimals before it is compared with the table, and a flow equal
    // to the listed capacity still fits. Comparing the unrounded 12.3441 would refuse the 12.34
    // riser.
    void riserThresholdAtTwoDecimals()
    {
        QFETCH(QString, area);
        QFETCH(QString, riser);
        QFETCH(double, capacity);
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet);
        r.fields.EditFlowArea = area;
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        QCOMPARE(res.data.A_立管管径, riser);
        QCOMPARE(res.data.A_立管排水能力_ls, capacity);
        if (riser.isEmpty())
            QVERIFY(res.report.contains(QStringLiteral("[立管计算]") + CRLF +
                                        QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！") + CRLF +
                                        QStringLiteral("  × 请增加管道数量或减少汇水面积") + CRLF + CRLF));
        else
            QVERIFY(res.report.contains(padTo(QStringLiteral("  最小管径 = ") + riser, 25) +
                                        QStringLiteral("排水能力 = %1(L/s)").arg(capacity)));
    }

    // The riser notes. On the window's fixture the riser table lists De90, De110 and De200 while
    // UPVC排水管 also has 125 and 160, as the built-in catalogue does; the engine fixture's table
    // skips none of 测试塑料管's sizes. q = 506.1332 on both.
    void riserNotes_data()
    {
        QTest::addColumn<bool>("windowCatalogue");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("slope");
        QTest::addColumn<QString>("riser");
        QTest::addColumn<double>("discharge");
        QTest::addColumn<QString>("notes");
        // Expected when the chosen riser lies more than one pipe size above the listed riser
        // before it. Between De110 and De200 this material also has 125 and 160, so the table's
        // answer may be larger than needed, and the note says which risers it lists.
        const QString jumped =
            QStringLiteral("  立管排水能力表只列有De90、De110、De200，按表取De200，请按规范核对") + CRLF;
        // Expected when the riser's diameter is larger than that of the discharge pipe, as with
        // De200 over De160. The note changes neither size, and it can appear together with the
        // note on skipped sizes, which then comes first.
        const QString wider = QStringLiteral("  注意：立管管径大于排出管管径，请核对") + CRLF;
        // 25.31 L/s: De200 after De110, over De125 and De160; De160 full at 10‰ carries 26.13 L/s.
        QTest::newRow("next listed, wider") << true << "500"
                                            << "10"
                                            << "De200×4.9" << 160.0 << jumped + wider;
        // 12.30 L/s: De110 right after De90; De110 full carries 9.6 L/s, De125 13.5 L/s.
        QTest::newRow("no size skipped") << true << "243"
                                         << "10"
                                         << "De110×3.2" << 125.0 << QString();
        // 5.06 L/s: the first listed riser; De90 full carries 5.6 L/s.
        QTest::newRow("first listed") << true << "100"
                                      << "10"
                                      << "De90×3.2" << 90.0 << QString();
        // 13.01 L/s: De160, the discharge pipe De160 at 10‰, De110 at 20‰ (13.6 L/s).
        QTest::newRow("same as discharge") << false << "257"
                                           << "10"
                                           << "De160" << 160.0 << QString();
        // Same flow as in the row above. The steeper slope lets the discharge pipe shrink from
        // De160 to De110, while the riser comes from its table and does not depend on the slope,
        // so now the riser is the wider one.
        QTest::newRow("steep discharge") << false << "257"
                                         << "20"
                                         << "De160" << 110.0 << wider;
    }

    void riserNotes()
    {
        QFETCH(bool, windowCatalogue);
        QFETCH(QString, area);
        QFETCH(QString, slope);
        QFETCH(QString, riser);
        QFETCH(double, discharge);
        QFETCH(QString, notes);
        // Declared before the catalogue and the engine so that it is destroyed after them; the
        // second catalogue is opened from a copy made in this directory.
        QTemporaryDir dir;
        FormulaCatalogue windowDb;
        StormCalcEngine windowEngine;
        if (windowCatalogue) {
            const CatalogueOpenResult opened = OpenFixtureCopy(windowDb, kGuiWindowDb, dir);
            QVERIFY2(opened.ok(), qPrintable(opened.message));
            windowEngine.AttachCatalogue(&windowDb);
            windowEngine.SetTextMeasure(CharMeasure);
        }
        // The window's engine is set up just for the rows that need it. The other rows use the
        // shared engine, and from here on both go through the same checks.
        StormCalcEngine &engine = windowCatalogue ? windowEngine : m_engine;
        // Both roof modes have a riser and a discharge pipe and must give the same notes; in the
        // second mode the suspended pipe is sized as well and must not disturb them.
        for (CalcMode mode : {CalcMode::RoofSingleOutlet, CalcMode::RoofSeveralOutlets}) {
            CalcRequest r = request(QStringLiteral("平城"), mode);
            if (windowCatalogue) {
                r.province = r.city = QStringLiteral("北京");
                r.pipeMaterial = QStringLiteral("UPVC排水管");
                // request() selected its city in the shared engine, which does nothing for the
                // window's engine. The city has to be selected again in the engine that will run.
                engine.SelectCity(r.province, r.city);
            }
            r.fields.EditFlowArea = area;
            r.fields.EditHengGuanPoDu = slope;
            r.fields.EditXuanDiaoGuanPoDu = QStringLiteral("20"); // the suspended pipe finds a size
            const CalcResult res = engine.MyCalcFuncMain(r);
            QCOMPARE(int(res.status), int(CalcStatus::Ok));
            QCOMPARE(res.data.A_立管管径, riser);
            QCOMPARE(res.data.A_横管管径, discharge);
            const QString riserLine = padTo(QStringLiteral("  最小管径 = ") + riser, 25) +
                                      QStringLiteral("排水能力 = %1(L/s)").arg(res.data.A_立管排水能力_ls) +
                                      CRLF;
            // Joins the riser line, the notes, the blank line and the next heading into one piece
            // of text. For rows without notes this also proves that none was printed, because
            // anything in between would break the match.
            QVERIFY2(
                res.report.contains(riserLine + notes + CRLF + QStringLiteral("[排出管计算(充满度1.0)]")),
                qPrintable(res.report));
        }
    }

    void onlySuspendedPipeFindsNoSize()
    {
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSeveralOutlets);
        r.fields.EditXuanDiaoGuanPoDu = QStringLiteral("1"); // De200 at 0.8 and 1‰ carries 14.6 L/s < 25.31
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        const TAllData &d = res.data;
        // A pipe that finds no size does not make the run fail: the status stays Ok, the pipe's
        // own flag is false, and its diameter is that of the last size tried. Read the diameter
        // together with the flag.
        QVERIFY(!d.A_悬吊管状态);
        QCOMPARE(d.A_悬吊管管径, 200.0); // the last listed diameter
        QVERIFY(d.A_横管状态);
        QVERIFY(res.report.contains(QStringLiteral("[悬吊管计算(充满度0.8)]") + CRLF +
                                    QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！") + CRLF +
                                    QStringLiteral("  × 请增加管道数量或减少汇水面积") + CRLF + CRLF +
                                    QStringLiteral("[立管计算]") + CRLF));
        QVERIFY(res.report.contains(QStringLiteral("[排出管计算(充满度1.0)]") + CRLF +
                                    QStringLiteral("  最小管径 = De160")));
        // Both marks come from the message on the suspended pipe, so the riser and the discharge
        // pipe have none.
        QCOMPARE(res.report.count(QStringLiteral("×")), 2);
    }

    // A material that is not in the catalogue is no input error. The run still ends with Ok,
    // neither the riser nor the pipe gets a size, and the report says so in its own blocks.
    void unknownMaterialSizesNothing()
    {
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::RoofSingleOutlet);
        r.pipeMaterial = QStringLiteral("不存在的管材");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        QVERIFY(!res.data.A_横管状态);
        QVERIFY(res.data.A_立管管径.isEmpty());
        QCOMPARE(res.report.count(QStringLiteral("×")), 3);
        QVERIFY(res.report.contains(QStringLiteral("立管排水能力表中无该材质数据")));
    }

    void conditionChoice_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("P");
        QTest::addColumn<QString>("t");
        QTest::addColumn<int>("chosen"); // -1: no formula applies
        // The bound belongs to the range: P = 10 satisfies P≤10, and the second formula takes over
        // above it, as the next row shows with 10.5.
        QTest::newRow("P≤10 at 10") << "条件城"
                                    << "10"
                                    << "5" << 0;
        QTest::newRow("p>10 at 10.5") << "条件城"
                                      << "10.5"
                                      << "5" << 1;
        // The bar in the condition P>2|T≤120 joins two items that must both hold. P = 3 and t =
        // 120 satisfy both; the next two rows break one item each, first with t = 121 and then
        // with P = 2, and no formula is left.
        QTest::newRow("both items hold") << "双条件城"
                                         << "3"
                                         << "120" << 0;
        QTest::newRow("t above 120") << "双条件城"
                                     << "3"
                                     << "121" << -1;
        QTest::newRow("P not above 2") << "双条件城"
                                       << "2"
                                       << "100" << -1;
        QTest::newRow("first without condition") << "无条件城"
                                                 << "5"
                                                 << "5" << 0;
    }

    void conditionChoice()
    {
        QFETCH(QString, city);
        QFETCH(QString, P);
        QFETCH(QString, t);
        QFETCH(int, chosen);
        CalcRequest r = request(city, CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = P;
        r.fields.EditStormTime = t;
        r.formulaIndex = 5; // the user's selection does not count in an automatic city
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        // Taken after the run, as the size of the city's list. When no listed formula is used, the
        // selected index is this number, one past the last formula, where the placeholder text has
        // its place.
        const int n = int(m_engine.FormulaList.size());
        if (chosen >= 0) {
            QCOMPARE(int(res.status), int(CalcStatus::Ok));
            QCOMPARE(res.selectedFormulaIndex.value_or(-1), chosen);
            QVERIFY(res.formula);
            QCOMPARE(res.formula->id, m_engine.FormulaList[size_t(chosen)].record->id);
            QCOMPARE(res.formula->A_condition, m_engine.FormulaList[size_t(chosen)].record->A_condition);
            QVERIFY(!res.placeholderText.has_value());
            QVERIFY(res.report.startsWith(QStringLiteral("计算过程：") + CRLF +
                                          QStringLiteral("暴雨强度公式：")));
        } else {
            QCOMPARE(int(res.status), int(CalcStatus::NoFormula));
            QCOMPARE(res.placeholderText.value_or(QString()), QStringLiteral("没有对应的公式"));
            QCOMPARE(res.selectedFormulaIndex.value_or(-1), n);
            // Without a formula there is no fraction to draw, so the panel shows the placeholder's
            // text instead.
            QVERIFY(!res.display.fractionVisible);
            QCOMPARE(res.display.panelText, QStringLiteral("没有对应的公式"));
            // What would work: the range the city's one formula states (P>2|T≤120).
            QCOMPARE(res.report, QStringLiteral("没有对应的公式") + CRLF +
                                     QStringLiteral("本城市公式适用范围：P >2年，t ≤120分钟") + CRLF);
            QVERIFY(!res.formula);
        }
    }

    // A warning does not stop the calculation. Rows cover the range stated by the chosen formula,
    // the runoff coefficient above 1, and both at once, where the warning on t comes first.
    void rangeWarnings_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("formula");
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("psi");
        QTest::addColumn<QString>("warnings"); // the report's last lines; empty: the report ends as before
        const QString tOut = QStringLiteral("注意：t=3分钟超出公式适用范围(T≥5)") + CRLF;
        const QString psiOut = QStringLiteral("注意：综合径流系数ψ=1.2大于1") + CRLF;
        // Formula 2 of 平城 states T≥5 and is chosen by the user: computed, with a word.
        QTest::newRow("t below the stated range") << "平城" << 1 << "3"
                                                  << "0.65" << tOut;
        // t = 5 satisfies T≥5, so the end of the range brings no warning. ψ = 1 is likewise
        // accepted in a row further down.
        QTest::newRow("t at its end") << "平城" << 1 << "5"
                                      << "0.65" << QString();
        QTest::newRow("formula stating nothing") << "平城" << 0 << "3"
                                                 << "0.65" << QString();
        QTest::newRow("psi above 1") << "平城" << 0 << "20"
                                     << "1.2" << psiOut;
        QTest::newRow("psi 1") << "平城" << 0 << "20"
                               << "1" << QString();
        QTest::newRow("both") << "平城" << 1 << "3"
                              << "1.2" << tOut + psiOut;
        // The table branch writes a different report and uses no formula, yet the runoff
        // coefficient has to be checked there too.
        QTest::newRow("psi above 1, table") << "查表城" << 0 << "10.7"
                                            << "1.2" << psiOut;
    }

    void rangeWarnings()
    {
        QFETCH(QString, city);
        QFETCH(int, formula);
        QFETCH(QString, t);
        QFETCH(QString, psi);
        QFETCH(QString, warnings);
        CalcRequest r = request(city, CalcMode::OutdoorEstimate);
        r.formulaIndex = formula;
        // The table row needs this return period together with t = 10.7 to find its value. For the
        // formula rows it is simply a valid P.
        r.fields.EditRepeatYear = QStringLiteral("5.9");
        r.fields.EditStormTime = t;
        r.fields.EditRunoffCoefficient = psi;
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        // Rows that expect no warning must not contain the word that opens one anywhere in the
        // report.
        QVERIFY2(!res.report.contains(QStringLiteral("注意：")) || !warnings.isEmpty(),
                 qPrintable(res.report));
        if (!warnings.isEmpty()) {
            // The warnings end the calculation; only the design checks' block may follow them.
            const qsizetype at = res.report.indexOf(CRLF + warnings);
            QVERIFY2(at >= 0, qPrintable(res.report));
            const QString rest = res.report.mid(at + CRLF.size() + warnings.size());
            QVERIFY2(rest.isEmpty() || rest.startsWith(CRLF + QStringLiteral("[设计校核]")),
                     qPrintable(rest));
        }
    }

    // This city gives its constants as expressions in P. They are worked out first and listed in
    // the report, and the formula is then shown and computed with the resulting numbers.
    void intervalVariables()
    {
        CalcRequest r = request(QStringLiteral("区间城"), CalcMode::RoofSingleOutlet);
        r.fields.EditRepeatYear = QStringLiteral("4");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        // With the evaluator's e = 2.71828: 167·(10 + 2 ln 4) = 2133.02263; 5 + 4 lg 4 = 7.40824;
        // 0.934 − 0.004 ln 5 = 0.92756
        QVERIFY(res.report.startsWith(
            QStringLiteral("计算过程：") + CRLF + QStringLiteral("区间变量计算：") + CRLF +
            QStringLiteral("      167A = 167*(10+2LN(P)) = 2133.02263") + CRLF +
            QStringLiteral("      b = 5+4lg(P) = 7.40824") + CRLF +
            QStringLiteral("      n = 0.934-0.004LN(P+1) = 0.92756") + CRLF +
            QStringLiteral("暴雨强度公式：") + CRLF +
            QStringLiteral("      q=2133.02263/(t+7.40824)^0.92756 (L/s.ha)") + CRLF +
            QStringLiteral("      公式出处：区间来源") + CRLF + QStringLiteral("      适用地区：区间区") +
            CRLF + QStringLiteral("      适用条件：区间公式") + CRLF + QStringLiteral("其中：")));
        // The run's formula is the derived one; the catalogue's record keeps its expressions.
        QVERIFY(res.formula);
        QCOMPARE(res.formula->a1, QStringLiteral("2133.02263"));
        QCOMPARE(m_engine.FormulaList[0].record->a1, QStringLiteral("167*(10+2LN(P))"));
        // The expected value uses the constants rounded to five decimals and a tolerance of 1e-9.
        // The run therefore computes with the figures it prints, not with the unrounded results of
        // the expressions.
        QVERIFY(qAbs(res.data.A_暴雨强度_LSha - 2133.02263 / std::pow(5 + 7.40824, 0.92756)) < 1e-9);
    }

    // With no formula for the given P, each constant is interpolated linearly between two listed
    // periods. For P = 3, a third of the way from 2 to 5: 1000 + 200/3 = 1066.66667, 10 + 2/3 =
    // 10.66667 and 0.70 + 0.02/3 = 0.70667.
    void interpolation_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("P");
        QTest::addColumn<QString>("display"); // empty: matched by its condition, not interpolated
        // Return periods 2, 5, 10: a1 1000/1200/1500, b 10/12/14, n 0.70/0.72/0.74.
        QTest::newRow("between 2 and 5") << "插值城"
                                         << "3"
                                         << "q=1066.66667/(t+10.66667)^0.70667 (L/s.ha)";
        // Outside the listed periods the line through the two nearest ones is extended. From 2
        // down to 1 the first constant falls by 200/3, giving 933.33333.
        QTest::newRow("below the first") << "插值城"
                                         << "1"
                                         << "q=933.33333/(t+9.33333)^0.69333 (L/s.ha)";
        // Extended from the pair 5 and 10: 1500 + 10 × 60 = 2100, 14 + 10 × 0.4 = 18 and 0.74 + 10
        // × 0.004 = 0.78.
        QTest::newRow("above the last") << "插值城"
                                        << "20"
                                        << "q=2100/(t+18)^0.78 (L/s.ha)";
        // P = 5 meets the condition of the second formula, so that one is used as it stands, with
        // index 1 and without the line about interpolation.
        QTest::newRow("a listed period") << "插值城"
                                         << "5"
                                         << "";
        // Style two: the lg P coefficient is interpolated too (1200 → 1500).
        QTest::newRow("style two") << "样式二插值城"
                                   << "3"
                                   << "q=(1700+1300lgP)/(t+10.66667)^0.8 (L/s.ha)";
    }

    void interpolation()
    {
        QFETCH(QString, city);
        QFETCH(QString, P);
        QFETCH(QString, display);
        CalcRequest r = request(city, CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = P;
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        const QString line = QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + CRLF;
        if (display.isEmpty()) {
            QVERIFY(!res.report.contains(line));
            QCOMPARE(res.selectedFormulaIndex.value_or(-1), 1);
            QCOMPARE(res.displayString, QStringLiteral("q=1200/(t+12)^0.72 (L/s.ha)"));
            return;
        }
        QVERIFY(res.report.startsWith(QStringLiteral("计算过程：") + CRLF + line +
                                      QStringLiteral("暴雨强度公式：") + CRLF + QStringLiteral("      ") +
                                      display + CRLF));
        QVERIFY(res.report.contains(QStringLiteral("      适用条件：P=") + P + CRLF));
        QCOMPARE(res.displayString, display);
        QCOMPARE(res.placeholderText.value_or(QString()), QStringLiteral("插值法公式 P=") + P);
        // The interpolated formula is not in the city's list, so the index is one past the last
        // formula and the placeholder text names it. Code that uses this index on the list has to
        // allow for that.
        QCOMPARE(res.selectedFormulaIndex.value_or(-1), int(m_engine.FormulaList.size()));
        QVERIFY(res.formula);
        // The derived formula gets a condition and a title of its own, made from the P of this
        // run, instead of keeping those of a listed neighbour.
        QCOMPARE(res.formula->A_condition, QStringLiteral("P=") + P);
        QCOMPARE(res.formula->A_title, QStringLiteral("P=") + P);
    }

    // The intensity at a point is the calculation's q, whichever way the city takes; a point where
    // no formula applies has no value.
    void intensityPointFollowsTheCalculation_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("hasValue");
        QTest::newRow("plain formula") << "平城" << 3.0 << 17.0 << true;
        QTest::newRow("condition") << "条件城" << 10.5 << 5.0 << true;
        QTest::newRow("interval variables") << "区间城" << 4.0 << 8.0 << true;
        QTest::newRow("interpolation") << "插值城" << 3.0 << 30.0 << true;
        QTest::newRow("table") << "查表城" << 5.9 << 10.7 << true;
        QTest::newRow("no formula") << "双条件城" << 3.0 << 121.0 << false;
    }

    // Runs the full calculation and the single point for the same city, P and t and expects the
    // same intensity. This keeps curves and tables in step with the reports on each way a city can
    // take: formula, condition, interval variables, interpolation or table.
    void intensityPointFollowsTheCalculation()
    {
        QFETCH(QString, city);
        QFETCH(double, P);
        QFETCH(double, t);
        QFETCH(bool, hasValue);
        CalcRequest r = request(city, CalcMode::OutdoorEstimate);
        // The calculation reads texts while the point takes numbers, so the texts are made from
        // the same numbers.
        r.fields.EditRepeatYear = FormatGeneral(P);
        r.fields.EditStormTime = FormatGeneral(t);
        const CalcResult calc = m_engine.MyCalcFuncMain(r);
        const double q = calc.data.A_暴雨强度_LSha;
        const IntensityPoint point = m_engine.IntensityAt(r, P, t);
        if (!hasValue) {
            QCOMPARE(int(calc.status), int(CalcStatus::NoFormula));
            QCOMPARE(int(point.status), int(IntensityPoint::Status::NoFormula));
            QVERIFY(point.message.contains(QStringLiteral("没有对应的公式")));
            return;
        }
        QCOMPARE(int(calc.status), int(CalcStatus::Ok));
        QVERIFY2(point.ok(), qPrintable(point.message));
        QCOMPARE(point.q, q);
        // One L/(s·ha) is 0.36 mm/h, from 3600 seconds over 10000 m²: 506.13 L/(s·ha) are 182.2
        // mm/h.
        QVERIFY(qAbs(point.iMmH - q * 0.36) < 1e-6);
    }

    // This city has stored intensities, which are looked up before any formula. The report of such
    // a run has a layout of its own, with a first column of 37 characters, and ends with the total
    // flow.
    void tableLookup()
    {
        CalcRequest r = request(QStringLiteral("查表城"), CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = QStringLiteral("5.9");
        r.fields.EditStormTime = QStringLiteral("10.7");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        const QString expected =
            QStringLiteral("计算过程：") + CRLF +
            QStringLiteral("依据重现期P=5.9年，降雨历时t=10.7分钟进行数据库查询……") + CRLF +
            QStringLiteral("在数据库中查询到测试省-查表城暴雨强度：250.1234 (L/s.ha)") + CRLF +
            QStringLiteral("数据出处：查表来源") + CRLF + QStringLiteral("适用地区：查表区") + CRLF +
            QStringLiteral("其中：") + CRLF + padTo(QStringLiteral("      重现期         P = 5.9年"), 37) +
            QStringLiteral("  降雨历时 t = 10.7分钟") + CRLF +
            padTo(QStringLiteral("      流量校正系数k = 1"), 37) + QStringLiteral("汇水面积 F = 500m2 ") +
            CRLF + QStringLiteral("      综合径流系数ψ = 0.65 ") + CRLF + QStringLiteral("计算 ： ") + CRLF +
            QStringLiteral("      暴雨强度q = 250.123(L/S.ha)") + CRLF +
            QStringLiteral("      雨水流量Q = K*ψ*q*F/10000") + CRLF +
            QStringLiteral("      =1*0.65*250.123*500/10000") + CRLF + QStringLiteral("      =8.13(L/s)") +
            CRLF;
        QCOMPARE(res.report, expected);
        // 0.0001 × 0.65 × 500 × 250.1234 = 8.1290105. The report prints the intensity as 250.123,
        // but the flow is computed from the stored 250.1234.
        QVERIFY(qAbs(res.data.A_总雨水流量_ls - 8.1290105) < 1e-9);
        QCOMPARE(res.placeholderText.value_or(QString()), QStringLiteral("直接查表"));
        QCOMPARE(res.selectedFormulaIndex.value_or(-1), int(m_engine.FormulaList.size()));
        QVERIFY(!res.display.fractionVisible);
        QCOMPARE(res.display.panelText, QStringLiteral("q = 250.1234 (L/s.ha)"));
        QVERIFY(!res.written.test(AllDataField::A_横管状态)); // nothing is sized
    }

    // Two stored values of the same intensity in different units: 1.5 mm/min and 90 mm/h are both
    // 250 L/(s·ha), since 1.5 / 60 × 10000 = 250. Both rows must therefore fill the record alike.
    void tableUnits_data()
    {
        QTest::addColumn<QString>("P");
        QTest::addColumn<double>("iMin");
        QTest::newRow("mm/min 1.5") << "2" << 1.5;
        QTest::newRow("mm/h 90") << "3" << 1.5;
    }

    void tableUnits()
    {
        QFETCH(QString, P);
        QFETCH(double, iMin);
        CalcRequest r = request(QStringLiteral("查表城"), CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = P;
        r.fields.EditStormTime = QStringLiteral("10");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        const TAllData &d = res.data;
        QVERIFY(qAbs(d.A_暴雨强度_LSha - 250) < 1e-9);
        QVERIFY(qAbs(d.A_暴雨强度_MmMin - iMin) < 1e-12);
        QVERIFY(qAbs(d.A_暴雨强度_MmH - 90) < 1e-9);
    }

    // When the table has no value for the given P and t, the report says so and the run goes on
    // with the city's formulas, including the sizing that a table value leaves out. The second
    // half covers a city where that second step finds nothing either.
    void tableFallsBackToFormulas()
    {
        CalcRequest r = request(QStringLiteral("查表城"), CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = QStringLiteral("7");
        r.fields.EditStormTime = QStringLiteral("10");
        CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        QVERIFY(res.report.startsWith(
            QStringLiteral("计算过程：") + CRLF +
            QStringLiteral("依据重现期P=7年，降雨历时t=10分钟进行数据库查询……") + CRLF +
            QStringLiteral("没有在数据库中查询到测试省-查表城对应暴雨强度,按公式计算") + CRLF +
            QStringLiteral("暴雨强度公式：") + CRLF +
            QStringLiteral("      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)") + CRLF +
            QStringLiteral("      公式出处：查表来源") + CRLF + QStringLiteral("      适用地区：查表区") +
            CRLF + QStringLiteral("      适用条件：查表公式") + CRLF + QStringLiteral("其中：") + CRLF));
        QVERIFY(qAbs(res.data.A_暴雨强度_LSha - PlainQ(7, 10)) < 1e-9);
        QVERIFY(res.written.test(AllDataField::A_横管状态)); // the formula path sizes the pipe

        // No formula holds for the fallback: the state of no formula, not an error.
        r = request(QStringLiteral("查表无公式城"), CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = QStringLiteral("7");
        res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::NoFormula));
        QCOMPARE(res.placeholderText.value_or(QString()), QStringLiteral("没有对应的公式"));
        QCOMPARE(res.report, QStringLiteral("没有对应的公式") + CRLF +
                                 QStringLiteral("本城市公式适用范围：P >1000年") + CRLF);
    }

    // In this mode P, t, F, ψ and the material come from the segment, and of the fields just the
    // duration and the slope are read. The texts and the request's material are set to differ from
    // the segment's, so a value taken from the wrong place shows up.
    void detailedModeComputesIntensityAndTotalFlowOnly()
    {
        CalcRequest r = request(QStringLiteral("平城"), CalcMode::OutdoorDetailed);
        r.segment = SegmentInputs{5, 12.5, 20000, 0.7, QStringLiteral("测试铸铁管")};
        // Values that no run would compute. Finding them unchanged afterwards proves that the run
        // left these fields alone and did not happen to compute the same number.
        r.kept.A_雨水流量_ls = -1; // what the run does not compute keeps the record's values
        r.kept.A_横管状态 = true;
        r.kept.A_横管管径 = -1;
        r.fields.EditStormTime = QStringLiteral("7");
        r.fields.EditHengGuanPoDu = QStringLiteral("2.5");
        r.fields.EditRepeatYear = QStringLiteral("abc"); // not read in mode 4
        r.fields.EditFlowK = QStringLiteral("3");
        r.pipeMaterial = QStringLiteral("测试塑料管");
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::Ok));
        QVERIFY(res.report.isEmpty());
        const TAllData &d = res.data;
        // The duration field holds t1 in this mode, here 7, while the rain duration of 12.5 used
        // for the intensity comes from the segment.
        QCOMPARE(d.A_地面集水时间t1, 7.0);
        QCOMPARE(d.A_横管坡度, 2.5);
        // The field says 3, but the detailed mode does not read it and works with 1.
        QCOMPARE(d.A_流量校正系数, 1.0);
        QCOMPARE(d.A_管道数量, 1.0);
        QCOMPARE(d.A_降雨历时, 12.5);
        QCOMPARE(d.A_管道材质, QStringLiteral("测试铸铁管"));
        const double q = PlainQ(5, 12.5);
        QVERIFY(qAbs(d.A_暴雨强度_LSha - q) < 1e-9);
        // 20000 m² are 2 ha, so the flow is 0.7 × 2 × q. With q about 366.1 for P = 5 and t = 12.5
        // that is about 512.6 L/s, or 0.513 m³/s in the next check.
        QVERIFY(qAbs(d.A_总雨水流量_ls - 0.7 * q * 2) < 1e-9);
        QVERIFY(qAbs(d.A_总雨水流量_m3s - 0.7 * q * 2 / 1000) < 1e-12);
        QCOMPARE(d.A_雨水流量_ls, -1.0);
        QVERIFY(d.A_横管状态);
        QCOMPARE(d.A_横管管径, -1.0);
        QVERIFY(!res.written.test(AllDataField::A_重现期));
        QVERIFY(!res.written.test(AllDataField::A_雨水流量_ls));
    }

    // Curves, tables and pipe checks take their intensities from the engine the calculations use
    // and change nothing a later calculation reads: the next run gives what it gave before them.
    // (A looked-up value sizes no pipe, so its record keeps the pipe of the record it started from.)
    void intensitiesAndChecksLeaveTheNextCalculationAlone()
    {
        // Gives a record with a sized pipe to start from. The table run below sizes none, so any
        // pipe found in its record must have come from here.
        const CalcResult sized =
            m_engine.MyCalcFuncMain(request(QStringLiteral("平城"), CalcMode::OutdoorEstimate));
        QCOMPARE(int(sized.status), int(CalcStatus::Ok));
        QVERIFY(sized.data.A_横管状态);
        CalcRequest r = request(QStringLiteral("查表城"), CalcMode::OutdoorEstimate);
        r.fields.EditRepeatYear = QStringLiteral("5.9");
        r.fields.EditStormTime = QStringLiteral("10.7");
        r.kept = sized.data;
        const CalcResult first = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(first.status), int(CalcStatus::Ok));
        QVERIFY(!first.written.test(AllDataField::A_横管状态));
        QCOMPARE(first.data.A_横管管径, sized.data.A_横管管径);

        // Province and city are enough for an intensity, and no SelectCity is called for this
        // other city. The last checks of the test rely on that.
        CatalogueSelection other;
        other.province = QStringLiteral("测试省");
        other.city = QStringLiteral("条件城");
        QVERIFY(m_engine.IntensityAt(other, 10.5, 5).ok());
        QVERIFY(m_engine.IntensityAt(r, 50, 100).ok());
        QVERIFY(BuildIntensityTable(m_engine, r, {2, 5}, {5, 10}).anyValue());
        // The pipe check uses the city with plain formulas, while r stays as it was for the
        // repeated run.
        CalcRequest plain = r;
        plain.city = QStringLiteral("平城");
        PipeCheckInput in;
        in.material = QStringLiteral("测试塑料管");
        in.diameter = 160;
        in.slope = 3;
        in.F = 2000;
        in.psi = 0.65;
        in.t = 15;
        in.P = 50;
        const PipeCheckResult check = CheckExistingPipe(m_engine, plain, in);
        QVERIFY2(check.status == PipeCheckResult::Status::Ok, qPrintable(check.message));

        const CalcResult second = m_engine.MyCalcFuncMain(r);
        // Compares each field of the record and not just those marked as written, so a change in a
        // carried-over value would be seen too.
        AllDataFieldSet all;
        all.set();
        QCOMPARE(AllDataToJson(second.data, all), AllDataToJson(first.data, all));
        QCOMPARE(second.written, first.written);
        QCOMPARE(second.report, first.report);
        QCOMPARE(second.placeholderText, first.placeholderText);
        // The selected city keeps its records: the other city was read for its points only.
        QCOMPARE(m_engine.FormulaList.size(), m_engine.CityOf(r).FormulaList.size());
        QCOMPARE(m_engine.FormulaList.front().record->id, m_engine.CityOf(r).FormulaList.front().record->id);
    }

    void detailedModeReportsNoFormula()
    {
        CalcRequest r = request(QStringLiteral("双条件城"), CalcMode::OutdoorDetailed);
        // The segment's P of 1 fails the city's P>2, although its t of 10 is within T≤120. The
        // detailed mode reports this with the same status as the simple modes.
        r.segment = SegmentInputs{1, 10, 10000, 1, QString()};
        const CalcResult res = m_engine.MyCalcFuncMain(r);
        QCOMPARE(int(res.status), int(CalcStatus::NoFormula));
    }

    // The fields a run of each mode reads; the detailed mode takes P, t, F, ψ and n from each
    // segment and reads the duration field as t1.
    void fieldsReadByMode_data()
    {
        QTest::addColumn<CalcMode>("mode");
        QTest::addColumn<QStringList>("read");
        // The six fields that the simple modes have in common; the roof modes add the flow factor,
        // and several outlets also the suspended slope.
        const QStringList simple{"EditRepeatYear",        "EditStormTime",    "EditFlowArea",
                                 "EditRunoffCoefficient", "EditHengGuanPoDu", "EditPipeNum"};
        QTest::newRow("roof, one outlet") << CalcMode::RoofSingleOutlet << simple + QStringList{"EditFlowK"};
        QTest::newRow("roof, several outlets")
            << CalcMode::RoofSeveralOutlets << simple + QStringList{"EditFlowK", "EditXuanDiaoGuanPoDu"};
        QTest::newRow("outdoor estimate") << CalcMode::OutdoorEstimate << simple;
        QTest::newRow("outdoor detailed")
            << CalcMode::OutdoorDetailed << QStringList{"EditStormTime", "EditHengGuanPoDu"};
    }
    void fieldsReadByMode()
    {
        QFETCH(CalcMode, mode);
        QFETCH(QStringList, read);
        // Goes through all input fields and compares both ways, so a field that is read without
        // being listed fails as much as a listed one that is not read. A new field that some mode
        // reads has to be added to the rows above.
        for (const InputFieldInfo &f : InputFields())
            QVERIFY2(FieldReadInMode(f.id, mode) == read.contains(QLatin1String(f.objectName)), f.objectName);
    }

    // The number a mode goes by (its button's tag, the settings file, the command line) and back;
    // any other number names no mode.
    void modeNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<std::optional<CalcMode>>("mode");
        QTest::newRow("0") << 0 << std::optional<CalcMode>();
        QTest::newRow("1") << 1 << std::optional(CalcMode::RoofSingleOutlet);
        QTest::newRow("2") << 2 << std::optional(CalcMode::RoofSeveralOutlets);
        QTest::newRow("3") << 3 << std::optional(CalcMode::OutdoorEstimate);
        QTest::newRow("4") << 4 << std::optional(CalcMode::OutdoorDetailed);
        QTest::newRow("5") << 5 << std::optional<CalcMode>();
        QTest::newRow("-1") << -1 << std::optional<CalcMode>();
    }
    // Checks the way from number to mode and, where there is a mode, the way back. The numbers
    // just outside the range, 0 and 5, and a negative one must give no mode rather than the
    // nearest one.
    void modeNumbers()
    {
        QFETCH(int, number);
        QFETCH(std::optional<CalcMode>, mode);
        QCOMPARE(CalcModeOfNumber(number), mode);
        if (mode)
            QCOMPARE(TraitsOf(*mode).number, number);
    }
};

// Supplies a main function without a window system, which these tests do not need. The include
// after it brings in the generated meta-object code, required here because the class with Q_OBJECT
// is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
