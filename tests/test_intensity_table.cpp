// The intensity table on the engine's fixture catalogue: every value equals the calculation's at
// the same P and t (plain formulas, condition choice, interpolation, table look-up), gaps stay
// empty with a note, the CSV and the workbook read back, and the command line's table command.
#include "TestSupport.h"
#include "calc/CalcMode.h"
#include "calc/IntensityTable.h"
#include "calc/StormCalcEngine.h"
#include "common/Error.h"
#include "output/IntensityTableXlsx.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace
{
// The direct requests and the command-line runs both look up cities under this province, so the
// fixture catalogue has to hold it.
const QString kProvince = QStringLiteral("测试省");

// Splits one CSV line by the usual rules (quotes around a field, "" inside).
QStringList csvFields(const QString &line)
{
    // Starts with one empty field, so fields.last() is valid from the first character on and an
    // empty line yields one empty field.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field. Inside quotes, a""b becomes a"b, and the extra ++i steps over
            // the second quote.
            if (ch == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                fields.last() += QLatin1Char('"'), ++i;
            else if (ch == QLatin1Char('"'))
                quoted = false;
            else
                fields.last() += ch;
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            // A comma outside quotes opens a new field even when nothing follows it: 150,, gives
            // "150", "" and "".
            fields << QString();
        } else {
            fields.last() += ch;
        }
    }
    // A quote left open raises no error: the rest of the line, commas included, ends up in the
    // last field.
    return fields;
}
} // namespace

// The tests share one engine, and its selected city is state that carries over from call to call.
// The helpers therefore select their city again before handing out a request or calculating.
class TestIntensityTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the engine, which keeps working with a pointer to it: members are destroyed
    // in reverse order, so the catalogue outlives the engine.
    FormulaCatalogue m_db;
    StormCalcEngine m_engine;

    // Builds a request without P and t, which the table takes as lists. It also selects the city
    // in m_engine. Used as an argument of BuildIntensityTable, it has made that selection before
    // the function's body runs.
    CalcRequest context(const QString &city, int formulaIndex = 0)
    {
        CalcRequest r;
        r.province = kProvince;
        r.city = city;
        r.formulaIndex = formulaIndex;
        m_engine.SelectCity(kProvince, city);
        return r;
    }

    // The calculation of mode 3 at P and t, as the window runs it.
    CalcResult calculate(const QString &city, int formulaIndex, double P, double t)
    {
        // The order matters: general defaults first, then the mode's, then P and t, so that no
        // default overwrites the point under test.
        FieldTexts f = DesignedFieldDefaults();
        ApplyModeDefaults(CalcMode::OutdoorEstimate, f);
        // P and t travel as field texts, so a test value has to survive FormatGeneral and the
        // parsing in RequestForMode for the comparison with the table to hold.
        f.EditRepeatYear = FormatGeneral(P);
        f.EditStormTime = FormatGeneral(t);
        CalcRequest r = RequestForMode(CalcMode::OutdoorEstimate, f);
        // These fields are filled in after RequestForMode, whose result replaces the whole
        // request.
        r.pipeMaterial = QStringLiteral("测试塑料管");
        r.province = kProvince;
        r.city = city;
        r.formulaIndex = formulaIndex;
        m_engine.SelectCity(kProvince, city);
        return m_engine.MyCalcFuncMain(r);
    }

    // Rows are durations and columns are periods. With t = 60, 150 and P = 1, 3, the sole cell
    // with a value is (0, 1), that is t=60 and P=3; the other three are gaps. Several tests rely
    // on this layout.
    IntensityTable gapTable()
    {
        // 双条件城's one formula holds for P > 2 and t ≤ 120 only.
        return BuildIntensityTable(m_engine, context(QStringLiteral("双条件城")), {1, 3}, {60, 150});
    }

    using CliOutput = ProgramRun;

    // The arguments come by value, so adding to them leaves the caller's list alone. The command
    // name has to come first; the fixture options go last.
    CliOutput cli(QStringList args)
    {
        args.prepend(QStringLiteral("table"));
        // No test here creates none.txt, so the runs don't depend on a formula file of the person
        // running them.
        args << QStringLiteral("--catalogue") << kEngineDb << QStringLiteral("--user-file")
             << m_dir.filePath(QStringLiteral("none.txt"));
        return RunCli(args);
    }

  private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails, so they may take an
    // open, attached catalogue for granted.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        m_engine.AttachCatalogue(&m_db);
    }

    // Every cell is the calculation's intensity at its P and t, in all three units; a cell where
    // the calculation finds no formula is a gap.
    void valuesEqualTheCalculation_data()
    {
        // Column names and types have to match the QFETCH lines of the test, and each row streams
        // its values in this column order.
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("formulaIndex");
        QTest::addColumn<QList<double>>("periods");
        QTest::addColumn<QList<double>>("durations");
        QTest::newRow("plain formula")
            << "平城" << 0 << QList<double>{1, 3, 100} << QList<double>{5, 17, 180};
        QTest::newRow("formula in mm/min") << "平城" << 1 << QList<double>{2, 50} << QList<double>{5, 45};
        QTest::newRow("conditions") << "条件城" << 0 << QList<double>{2, 10, 10.5, 50}
                                    << QList<double>{5, 60};
        QTest::newRow("interpolation")
            << "插值城" << 0 << QList<double>{1, 2, 3, 7, 10, 20} << QList<double>{10, 30};
        // Rows for 2, 3 and 5 years at 10 minutes (in three units); other points use the formula.
        QTest::newRow("table") << "查表城" << 0 << QList<double>{2, 3, 5, 5.9} << QList<double>{10, 10.7, 20};
        // The same points as gapTable(): one value and three gaps, so both branches of the
        // comparison run.
        QTest::newRow("gaps") << "双条件城" << 0 << QList<double>{1, 3} << QList<double>{60, 150};
    }

    void valuesEqualTheCalculation()
    {
        QFETCH(QString, city);
        QFETCH(int, formulaIndex);
        QFETCH(QList<double>, periods);
        QFETCH(QList<double>, durations);
        const IntensityTable table =
            BuildIntensityTable(m_engine, context(city, formulaIndex), periods, durations);
        QCOMPARE(table.durations, durations);
        QCOMPARE(table.periods, periods);
        // Checked ahead of the cells: a failed point has no value either and could otherwise pass
        // for a gap.
        QVERIFY(!table.firstError());
        for (int r = 0; r < durations.size(); ++r) {
            for (int c = 0; c < periods.size(); ++c) {
                const QString where = QStringLiteral("P=%1 t=%2").arg(periods[c]).arg(durations[r]);
                const CalcResult calc = calculate(city, formulaIndex, periods[c], durations[r]);
                const TAllData &d = calc.data;
                // A missing formula is an expected outcome and is settled first. Any other status
                // than Ok then fails the test with the point and the calculation's message.
                if (calc.status == CalcStatus::NoFormula) {
                    QVERIFY2(!table.hasValue(r, c), qPrintable(where));
                    QVERIFY(table.cellText(r, c, IntensityUnit::LsHa).isEmpty());
                    continue;
                }
                QVERIFY2(calc.status == CalcStatus::Ok, qPrintable(where + calc.errorMessage));
                QVERIFY2(table.hasValue(r, c), qPrintable(where));
                const IntensityPoint &p = table.at(r, c);
                QCOMPARE(IntensityIn(p, IntensityUnit::LsHa), d.A_暴雨强度_LSha);
                QCOMPARE(IntensityIn(p, IntensityUnit::MmMin), d.A_暴雨强度_MmMin);
                QCOMPARE(IntensityIn(p, IntensityUnit::MmH), d.A_暴雨强度_MmH);
                // The cell text has to match the calculation's own two-decimal rounding, not just
                // the number behind it.
                QCOMPARE(table.cellText(r, c, IntensityUnit::MmH), FloatToFixedStr(2, d.A_暴雨强度_MmH));
            }
        }
    }

    void textsAndNotes()
    {
        const IntensityTable plain =
            BuildIntensityTable(m_engine, context(QStringLiteral("平城")), {5}, {10});
        // By the formula named below, P=5 and t=10 give 2001(1+0.811 lg 5)/18^0.711, about 401.6.
        QCOMPARE(plain.cellText(0, 0, IntensityUnit::LsHa), QString::number(PlainQ(5, 10), 'f', 2));
        QCOMPARE(plain.caption(IntensityUnit::MmMin), QStringLiteral("测试省-平城 暴雨强度 i (mm/min)"));
        QCOMPARE(plain.commonFormula(), QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));
        QVERIFY(plain.notes().isEmpty());
        // A table look-up has no formula to name.
        QVERIFY(BuildIntensityTable(m_engine, context(QStringLiteral("查表城")), {5}, {10})
                    .commonFormula()
                    .isEmpty());

        const IntensityTable gaps = gapTable();
        // Gaps are grouped by period, with their durations joined in one note: P=1 misses both
        // durations, P=3 just 150.
        QCOMPARE(gaps.notes(), (QStringList{QStringLiteral("P=1年：t=60、150min 没有对应的公式"),
                                            QStringLiteral("P=3年：t=150min 没有对应的公式")}));
        QVERIFY(gaps.anyValue());
        QVERIFY(!gaps.allNoFormula());
        // Both durations are within t ≤ 120 here, but P=1 fails P > 2, so no cell finds a formula.
        QVERIFY(
            BuildIntensityTable(m_engine, context(QStringLiteral("双条件城")), {1}, {5, 10}).allNoFormula());
    }

    void failureIsNoGap()
    {
        // The placeholder entry of a plain city selects no formula: every point fails with the
        // calculation's message, told once with its place.
        const IntensityTable t =
            BuildIntensityTable(m_engine, context(QStringLiteral("平城"), 7), {1, 2}, {5});
        QVERIFY(!t.anyValue());
        QVERIFY(t.firstError());
        // Two points fail, P=1 and P=2, yet there is one note, and it names the first of them.
        QCOMPARE(t.notes(), QStringList{QStringLiteral("P=1年 t=5min：没有选中公式")});
    }

    void tabTextForTheClipboard()
    {
        // value() gives an empty string for a missing line, so a text that is too short fails a
        // comparison instead of an assertion.
        const QStringList lines = gapTable().tabText(IntensityUnit::LsHa).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("测试省-双条件城 暴雨强度 q (L/(s·ha))"));
        QCOMPARE(lines.value(2), QStringLiteral("t(min)\tP=1年\tP=3年"));
        // The empty P=1 cell keeps its tab, so the value stays under P=3. 1500/70^0.7 is about
        // 76.65.
        QCOMPARE(lines.value(3), QStringLiteral("60\t\t") + FloatToFixedStr(2, 1500 / std::pow(70, 0.7)));
        // Both tabs remain though both cells are empty; without them a pasted row would have fewer
        // columns.
        QCOMPARE(lines.value(4), QStringLiteral("150\t\t"));
    }

    void csvReadsBack()
    {
        const IntensityTable table = gapTable();
        const QString path = m_dir.filePath(QStringLiteral("表.csv"));
        WriteExportFile(path, table.csvBytes(IntensityUnit::MmMin));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file opens with the UTF-8 byte-order mark; its three bytes are cut off before the
        // text is split.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        // Splitting after a final line break leaves an empty last piece. Taking it off proves the
        // break is there.
        QCOMPARE(lines.takeLast(), QString()); // the last line ends too
        QCOMPARE(csvFields(lines.at(0)), QStringList{QStringLiteral("测试省-双条件城 暴雨强度 i (mm/min)")});
        QCOMPARE(csvFields(lines.at(2)), (QStringList{"t(min)", "P=1年", "P=3年"}));
        QCOMPARE(csvFields(lines.at(3)), (QStringList{"60", "", table.cellText(0, 1, IntensityUnit::MmMin)}));
        QCOMPARE(csvFields(lines.at(4)), (QStringList{"150", "", ""}));
        // A blank line parts the grid from the notes.
        QCOMPARE(lines.at(5), QString());
        QCOMPARE(csvFields(lines.at(6)),
                 QStringList{QStringLiteral("注：P=1年：t=60、150min 没有对应的公式")});
        // The formula line holds a comma-free formula here; a field with a comma or quote is quoted.
        QCOMPARE(csvFields(lines.at(1)).size(), 1);
    }

    void xlsxReadsBack()
    {
        // Without Python the test fails rather than being skipped.
        QVERIFY2(!Python().isEmpty(), "python3 is needed to read the workbook");
        const IntensityTable table = gapTable();
        const QString path = m_dir.filePath(QStringLiteral("表.xlsx"));
        ExportIntensityTableXlsx(table, IntensityUnit::LsHa, path);
        QProcess p;
        // A separate script reads the workbook, so the exporter isn't checked by its own code.
        p.start(Python(), {QStringLiteral(RL_FIXTURES "/intensity_table/read_xlsx.py"), path});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // Output that isn't valid JSON gives an empty object, which the sheet name check then
        // catches.
        const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(o.value(QStringLiteral("sheet")).toString(), QStringLiteral("暴雨强度"));
        const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
        // Each cell is an array of value and number format. For an absent cell at(0) is undefined,
        // which reads as an empty text or 0 and fails the comparison.
        auto value = [&](const char *ref) { return cells.value(QLatin1String(ref)).toArray().at(0); };
        QCOMPARE(value("A1").toString(), QStringLiteral("测试省-双条件城 暴雨强度 q (L/(s·ha))"));
        QCOMPARE(value("A3").toString(), QStringLiteral("t(min)"));
        QCOMPARE(value("C3").toString(), QStringLiteral("P=3年"));
        QCOMPARE(value("A4").toDouble(), 60.0);
        // The value unrounded, shown with 2 decimals; the gaps are empty cells.
        QVERIFY(qAbs(value("C4").toDouble() - table.at(0, 1).q) < 1e-9);
        QCOMPARE(cells.value(QStringLiteral("C4")).toArray().at(1).toString(), QStringLiteral("0.00"));
        // B4 is P=1 at t=60 and C5 is P=3 at t=150: gaps are left out of the sheet, not written as
        // empty text.
        QVERIFY(!cells.contains(QStringLiteral("B4")));
        QVERIFY(!cells.contains(QStringLiteral("C5")));
        QCOMPARE(value("A7").toString(), QStringLiteral("注：P=1年：t=60、150min 没有对应的公式"));
        QCOMPARE(value("A8").toString(), QStringLiteral("注：P=3年：t=150min 没有对应的公式"));
    }

    void exportToAFolderFails()
    {
        // The path is an existing folder, which can't be opened as a file; the failure has to
        // arrive as an RlError.
        QVERIFY_THROWS_EXCEPTION(RlError, WriteExportFile(m_dir.path(), QByteArray("x")));
    }

    void valueLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("values"); // empty: refused
        // Six numbers give five values: the repeated 2 is dropped. Full-width commas, 、 and
        // semicolons separate as well as spaces and commas do.
        QTest::newRow("separators, sorted") << "10 5,1，3、2;2" << QList<double>{1, 2, 3, 5, 10};
        // Both ends of the range are themselves accepted; the next two rows step just outside
        // them.
        QTest::newRow("range ends") << "0.25 1000" << QList<double>{0.25, 1000};
        QTest::newRow("below range") << "0.2" << QList<double>{};
        QTest::newRow("above range") << "1001" << QList<double>{};
        QTest::newRow("no number") << "5,abc" << QList<double>{};
        // Separators alone are refused like an empty text, not taken as an empty list.
        QTest::newRow("empty") << " , " << QList<double>{};
    }

    void valueLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, values);
        if (values.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(RlError, ParseTableValues(text, MinTablePeriod, MaxTablePeriod, "P"));
            return;
        }
        const QList<double> parsed = ParseTableValues(text, MinTablePeriod, MaxTablePeriod, "P");
        QCOMPARE(parsed, values);
        // Writing the list as text and parsing it again has to give the same values.
        QCOMPARE(ParseTableValues(TableValuesText(parsed), MinTablePeriod, MaxTablePeriod, "P"), values);
    }

    void cliJson()
    {
        const CliOutput o =
            cli({"--province", kProvince, "--city", "平城", "--P", "1,5", "--t", "5,10", "--json"});
        QCOMPARE(o.code, 0);
        const QJsonObject j = QJsonDocument::fromJson(o.raw).object();
        QCOMPARE(j.value("unit").toString(), QStringLiteral("ls"));
        QCOMPARE(j.value("P").toArray(), (QJsonArray{1, 5}));
        const QJsonArray values = j.value("values").toArray();
        QCOMPARE(values.size(), 2);
        // Rows follow t and columns follow P, so [1][1] is t=10 with P=5. The tight tolerance
        // shows that JSON carries unrounded values.
        QVERIFY(qAbs(values.at(1).toArray().at(1).toDouble() - PlainQ(5, 10)) < 1e-9);
        QVERIFY(qAbs(values.at(0).toArray().at(0).toDouble() - PlainQ(1, 5)) < 1e-9);

        const CliOutput gaps = cli({"--province", kProvince, "--city", "双条件城", "--P", "1,3", "--json"});
        QCOMPARE(gaps.code, 0);
        const QJsonObject g = QJsonDocument::fromJson(gaps.raw).object();
        // A gap is an explicit null. A missing element would be undefined, for which isNull() is
        // false.
        QVERIFY(g.value("values").toArray().at(0).toArray().at(0).isNull());
        QVERIFY(g.value("notes").toArray().at(0).toString().startsWith(QStringLiteral("P=1年：")));
    }

    void cliCases_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // what stdout starts with
        QTest::addColumn<QString>("err"); // what stderr contains (empty: nothing)
        const QStringList city{"--province", kProvince, "--city", "平城"};
        // P=1 makes the logarithm 0, so q is 2001/13^0.711, about 323.02. That is six columns wide
        // against five for P=1年, hence one space of padding plus two between columns after t(min)
        // in the first row below.
        const QString q5 = QString::number(PlainQ(1, 5), 'f', 2);
        const QString head = QStringLiteral(
            "测试省-平城 暴雨强度 q (L/(s·ha))\n公式：q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\n");
        // Columns aligned by display width (年 counts two), numbers to the right.
        QTest::newRow("text") << (city + QStringList{"--P", "1", "--t", "5"}) << 0
                              << head + QStringLiteral("t(min)   P=1年\n5       ") + q5 + QStringLiteral("\n")
                              << QString();
        // Compares just the start of the output, so the default lists can change without breaking
        // this row.
        QTest::newRow("default lists") << city << 0 << head + QStringLiteral("t(min)  ") << QString();
        QTest::newRow("unit mmh") << (city + QStringList{"--unit", "mmh", "--P", "1", "--t", "5"}) << 0
                                  << QStringLiteral("测试省-平城 暴雨强度 i (mm/h)") << QString();
        QTest::newRow("csv") << (city + QStringList{"--csv", "--P", "1", "--t", "5"}) << 0
                             << QStringLiteral("\uFEFF测试省-平城 暴雨强度 q (L/(s·ha))\r\n") << QString();
        // Some gaps still count as success: the table goes to stdout, the notes to stderr, and the
        // exit code is 0.
        QTest::newRow("gaps noted") << QStringList{"--province", kProvince, "--city",
                                                   "双条件城",   "--P",     "1,3"}
                                    << 0 << QStringLiteral("测试省-双条件城")
                                    << QStringLiteral("注：P=1年：t=5、10");
        // With no value at all the exit code is 6, and the message goes to stdout while stderr
        // stays empty.
        QTest::newRow("no formula at all")
            << QStringList{"--province", kProvince, "--city", "双条件城", "--P", "1"} << 6
            << QStringLiteral("没有对应的公式\n") << QString();
        // Arguments that are malformed, out of range, contradictory or missing end with 2.
        // Well-formed requests for a city or formula that can't be found end with 1.
        QTest::newRow("unit bad") << (city + QStringList{"--unit", "lps"}) << 2 << QString() << "--unit";
        QTest::newRow("P out of range") << (city + QStringList{"--P", "0.1"}) << 2 << QString() << "超出范围";
        QTest::newRow("t no number") << (city + QStringList{"--t", "5,x"}) << 2 << QString() << "不是数值";
        QTest::newRow("csv and json") << (city + QStringList{"--csv", "--json"}) << 2 << QString() << "--csv";
        QTest::newRow("no city") << QStringList{"--province", kProvince} << 2 << QString() << "--city";
        QTest::newRow("unknown city")
            << QStringList{"--province", kProvince, "--city", "无此城"} << 1 << QString() << "出错：";
        QTest::newRow("formula 4 of 3")
            << (city + QStringList{"--formula", "4"}) << 1 << QString() << "出错：";
        // Help needs no province or city, and it succeeds even with the catalogue options that
        // cli() appends.
        QTest::newRow("help") << QStringList{"--help"} << 0 << "用法：rainledger-cli table" << QString();
    }

    void cliCases()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const CliOutput o = cli(args);
        QCOMPARE(o.code, code);
        // Bytes are compared, so that the CSV's byte-order mark counts.
        QVERIFY2(out.isEmpty() ? o.raw.isEmpty() : o.raw.startsWith(out.toUtf8()), o.raw.constData());
        // An empty expectation demands an empty stderr, so a stray warning fails a row whose exit
        // code and output are right.
        QVERIFY2(err.isEmpty() ? o.err.isEmpty() : o.err.contains(err), qPrintable(o.err));
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIntensityTable)
#include "test_intensity_table.moc"
