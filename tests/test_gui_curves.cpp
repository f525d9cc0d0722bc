// The curves window offscreen on the engine's fixture catalogue: one curve per ticked return
// period with the calculation's values, axes titled with their units, gaps that break a curve,
// the point under the mouse, the table and its copy, the exports, and following the main window.
#include "TestSupport.h"
#include "app/tools/CurvesWindow.h"
#include "app/window/CataloguePanel.h"
#include "app/window/UnitStormCalc.h"
#include "calc/IntensityTable.h"

#include "app/tools/IntensitySolvePanel.h"
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace
{
const QString kProvince = QStringLiteral("测试省");

// Keeps the chart's own order, which the tests rely on when they pick a curve by index. The
// pointers still belong to the chart, so fetch them again after anything that may redraw it.
QList<QLineSeries *> lineSeries(QChart *chart)
{
    QList<QLineSeries *> list;
    for (QAbstractSeries *s : chart->series())
        if (auto *l = qobject_cast<QLineSeries *>(s))
            list << l;
    return list;
}

// The names of the curves in the legend: one per ticked return period (the further pieces of a
// broken curve have none).
QStringList legendNames(QChart *chart)
{
    QStringList names;
    for (QLineSeries *s : lineSeries(chart))
        if (!s->name().isEmpty())
            names << s->name();
    return names;
}
} // namespace

// Checks the curves window from two sides: alone, fed directly from a shared engine, and opened
// from a real main window. Expected numbers come from PlainQ or from the engine, never from the
// window itself. The fixture catalogue is copied and attached once in initTestCase; after that
// each test builds its own window, so ticks, units and durations do not carry over.
class TestGuiCurves : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declaration order matters: members are destroyed in reverse, so the engine goes before the
    // catalogue attached to it, and the catalogue before the temporary directory holding its file.
    FormulaCatalogue m_db;
    QString m_dbPath;
    StormCalcEngine m_engine;

    // Gives a test a visible window already following the given city of the fixture province. The
    // window gets a pointer to m_engine, which outlives it; the unique_ptr destroys the window
    // when the test ends.
    std::unique_ptr<CurvesWindow> window(const QString &city)
    {
        auto w = std::make_unique<CurvesWindow>();
        w->follow(&m_engine, kProvince, city, 0);
        w->show();
        return w;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // Kept so that followsTheMainWindow can open the same copy through its own options.
        m_dbPath = m_db.Path();
        m_engine.AttachCatalogue(&m_db);
    }

    void oneCurvePerTickedPeriod()
    {
        auto w = window(QStringLiteral("平城"));
        QChart *chart = w->chart();
        // The defaults are 1, 2, 3, 5, 10, 20, 30, 50 and 100 years, which makes nine curves and
        // puts P=5 at index 3.
        QCOMPARE(w->tickedPeriods(), DefaultTablePeriods());
        QCOMPARE(lineSeries(chart).size(), 9);
        QCOMPARE(legendNames(chart).value(3), QStringLiteral("P=5年"));

        // These boxes start ticked, so a click removes the curve: nine less two leaves seven.
        w->findChild<QCheckBox *>(QStringLiteral("chk_P2"))->click();
        w->findChild<QCheckBox *>(QStringLiteral("chk_P100"))->click();
        QCOMPARE(lineSeries(chart).size(), 7);
        QVERIFY(!legendNames(chart).contains(QStringLiteral("P=100年")));
        // An own return period joins in order of P.
        auto *own = w->findChild<QLineEdit *>(QStringLiteral("EditOwnPeriod"));
        own->setText(QStringLiteral("4"));
        w->findChild<QPushButton *>(QStringLiteral("btn_AddPeriod"))->click();
        QCOMPARE(w->tickedPeriods(), (QList<double>{1, 3, 4, 5, 10, 20, 30, 50}));
        QCOMPARE(legendNames(chart).value(2), QStringLiteral("P=4年"));
        QCOMPARE(w->table().periods, w->tickedPeriods());

        // Each curve runs from 5 to 180 minutes through the calculation's values, higher P above.
        QLineSeries *p4 = nullptr, *p5 = nullptr;
        for (QLineSeries *s : lineSeries(chart)) {
            if (s->name() == QStringLiteral("P=4年"))
                p4 = s;
            if (s->name() == QStringLiteral("P=5年"))
                p5 = s;
        }
        QVERIFY(p4 && p5);
        QCOMPARE(p5->points().first().x(), 5.0);
        QCOMPARE(p5->points().last().x(), 180.0);
        // The check covers the sampled points between the table's durations too; a failure prints
        // the t concerned.
        for (const QPointF &pt : p5->points())
            QVERIFY2(qAbs(pt.y() - PlainQ(5, pt.x())) < 1e-9, qPrintable(QString::number(pt.x())));
        // Compares by index, which relies on both curves being sampled at the same durations.
        for (qsizetype i = 0; i < p4->count(); ++i)
            QVERIFY(p4->at(i).y() < p5->at(i).y());
        QCOMPARE(w->setPeriodTicked(2000, true), false);

        // A panel added to the window shows below the table.
        auto *panel = new QLabel(QStringLiteral("panel"));
        w->addPanel(panel);
        // Being inside the window means the panel has been given a parent there, so the window
        // destroys it and the test must not.
        QCOMPARE(panel->window(), w.get());
        QTRY_VERIFY(panel->isVisibleTo(w.get()));
    }

    // The 反算 panel under the table solves on the window's formula, and follows it.
    void solvePanelFollowsTheWindow()
    {
        auto w = window(QStringLiteral("平城"));
        auto *panel = w->findChild<IntensitySolvePanel *>();
        QVERIFY(panel);
        panel->EditSolveT->setText(QStringLiteral("20"));
        // Works backwards from a known answer: q is computed for P = 2.7 and t = 20, so solving
        // must return 2.70. Seventeen significant digits carry the double through the text field
        // without loss.
        panel->EditSolveQ->setText(QString::number(PlainQ(2.7, 20), 'g', 17));
        panel->recompute();
        QVERIFY2(panel->LabelSolveResult->text().startsWith(QStringLiteral("重现期 P = 2.70年")),
                 qPrintable(panel->LabelSolveResult->text()));
        // With no city there is no formula to solve on, so the earlier answer has to go although
        // the panel's fields were not touched.
        w->follow(&m_engine, kProvince, QString(), 0);
        QVERIFY(!panel->LabelSolveResult->text().startsWith(QStringLiteral("重现期 P =")));
    }

    void axesCarryUnits_data()
    {
        // The enum travels as an int, a type QTest can store as it is, and is cast back at
        // setUnit.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("factor"); // of q
        QTest::newRow("q") << int(IntensityUnit::LsHa) << "暴雨强度 q (L/(s·ha))" << 1.0;
        // 1 L/(s·ha) is 0.001 m³ over 10000 m² each second, or 0.0001 mm/s. That is 0.006 mm/min
        // and 0.36 mm/h, so q = 500 reads as 3 mm/min or 180 mm/h.
        QTest::newRow("mm/min") << int(IntensityUnit::MmMin) << "暴雨强度 i (mm/min)" << 0.006;
        QTest::newRow("mm/h") << int(IntensityUnit::MmH) << "暴雨强度 i (mm/h)" << 0.36;
    }

    void axesCarryUnits()
    {
        QFETCH(int, unit);
        QFETCH(QString, title);
        QFETCH(double, factor);
        auto w = window(QStringLiteral("平城"));
        w->setUnit(IntensityUnit(unit));
        const QList<QAbstractAxis *> x = w->chart()->axes(Qt::Horizontal);
        const QList<QAbstractAxis *> y = w->chart()->axes(Qt::Vertical);
        // Changing the unit must not leave a second axis beside the first one.
        QCOMPARE(x.size(), 1);
        QCOMPARE(y.size(), 1);
        QCOMPARE(x.first()->titleText(), QStringLiteral("降雨历时 t (min)"));
        QCOMPARE(y.first()->titleText(), title);
        const QLineSeries *s = lineSeries(w->chart()).first(); // P = 1
        // The tolerance is scaled by q rather than by the converted value, so it is the same for
        // the three units.
        QVERIFY(qAbs(s->at(0).y() - PlainQ(1, 5) * factor) < 1e-9 * PlainQ(1, 5));
        // The axis reaches above the highest curve.
        QVERIFY(qobject_cast<QValueAxis *>(y.first())->max() >= PlainQ(100, 5) * factor);
        // Row 0, column 0 is t = 5 at P = 1; the grid has to follow the unit together with the
        // axis.
        QCOMPARE(w->table().cellText(0, 0, IntensityUnit(unit)),
                 w->findChild<QTableWidget *>(QStringLiteral("GridIntensity"))->item(0, 0)->text());
    }

    void gapsBreakTheCurve()
    {
        // 双条件城's one formula holds for P > 2 and t ≤ 120 only.
        auto w = window(QStringLiteral("双条件城"));
        // Leaves one period outside the formula's condition, P = 1, and one inside it, P = 3.
        for (double P : DefaultTablePeriods())
            w->setPeriodTicked(P, P == 1 || P == 3);
        const QList<QLineSeries *> series = lineSeries(w->chart());
        // The period without values still has a series, an empty one, so its name stays in the
        // legend. P = 3 adds just one piece because nothing resumes after its gap.
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.at(0)->name(), QStringLiteral("P=1年（无）"));
        QCOMPARE(series.at(0)->count(), 0);
        QCOMPARE(series.at(1)->points().last().x(), 120.0);
        QVERIFY(w->notesText().contains(QStringLiteral("P=1年：t=5～180min 没有数值，不画曲线")));
        // The gap is reported from 125 although the table goes from 120 straight to 150: the curve
        // is sampled more finely than the table.
        QVERIFY(w->notesText().contains(QStringLiteral("P=3年：t=125～180min 没有数值，曲线在此断开")));
        // Columns follow the ticked periods, so 0 is P = 1 and 1 is P = 3. Rows 8 and 9 lie on
        // either side of the formula's 120 min limit.
        auto *grid = w->findChild<QTableWidget *>(QStringLiteral("GridIntensity"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("—"));
        QCOMPARE(grid->item(9, 1)->text(), QStringLiteral("—"));  // t = 150
        QVERIFY(grid->item(8, 1)->text() != QStringLiteral("—")); // t = 120
    }

    void pointUnderTheMouse()
    {
        auto w = window(QStringLiteral("平城"));
        w->resize(1100, 700);
        // The chart must be laid out at its final size first, since the mapping below depends on
        // the plot area.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QChart *chart = w->chart();
        QChartView *view = w->chartView();
        // Goes from values to chart, scene and finally viewport pixels. The last step rounds to a
        // whole pixel, so the cursor lands near the point and the window has to find the nearest
        // one to report exactly t = 10.
        const QPointF inChart = chart->mapToPosition(QPointF(10, PlainQ(5, 10)));
        const QPoint at = view->mapFromScene(chart->mapToScene(inChart));
        QTest::mouseMove(view->viewport(), at);
        QTRY_COMPARE(w->pointText(),
                     QStringLiteral("P=5年 t=10min q=%1 L/(s·ha)").arg(PlainQ(5, 10), 0, 'f', 2));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("LabelPoint"))->text(), w->pointText());
    }

    // The curves and the time axis follow the table's durations; the axis labels have room.
    void timeAxisFollowsDurations_data()
    {
        // The first and last columns hold the expected ends of every curve, taken from the
        // shortest and longest duration in the text.
        QTest::addColumn<QString>("durations");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::newRow("default") << "5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180" << 5.0 << 180.0;
        QTest::newRow("a day") << "60, 120, 720, 1440" << 60.0 << 1440.0;
        QTest::newRow("short") << "2, 3" << 2.0 << 3.0;
        QTest::newRow("past a step") << "10, 200" << 10.0 << 200.0;
    }

    void timeAxisFollowsDurations()
    {
        QFETCH(QString, durations);
        QFETCH(double, first);
        QFETCH(double, last);
        auto w = window(QStringLiteral("平城"));
        w->resize(1000, 600);
        QVERIFY(w->setDurationsText(durations));
        for (QLineSeries *s : lineSeries(w->chart())) {
            QCOMPARE(s->points().first().x(), first);
            QCOMPARE(s->points().last().x(), last);
        }
        // Index 3 is P = 5 because the default periods are still ticked; the name check guards
        // that assumption.
        QLineSeries *p5 = lineSeries(w->chart()).value(3);
        QCOMPARE(p5->name(), QStringLiteral("P=5年"));
        QVERIFY(qAbs(p5->points().last().y() - PlainQ(5, last)) < 1e-9);
        auto *axis = qobject_cast<QValueAxis *>(w->chart()->axes(Qt::Horizontal).value(0));
        // The axis starts at zero even when the shortest duration is 60, and the step computed
        // below depends on it.
        QCOMPARE(axis->min(), 0.0);
        // The axis ends at the first tick past the longest duration, and each label has its
        // interval's width: none is cut short, however narrow the plot.
        for (int width : {1000, 560}) {
            w->resize(width, 600);
            // Lets the event loop handle the resize, so that ticks and plot area are read after
            // the new layout.
            QTest::qWait(50);
            // n ticks enclose n - 1 intervals: 7 ticks up to 180, for instance, lie 30 apart. The
            // maximum may equal the longest duration but must not pass it by a whole step.
            const double step = axis->max() / (axis->tickCount() - 1);
            QVERIFY2(axis->max() >= last && axis->max() - last < step,
                     qPrintable(QString::number(axis->max())));
            // The maximum has the most digits of the axis numbers, so its width stands for the
            // widest label.
            const int label =
                QFontMetrics(axis->labelsFont()).horizontalAdvance(QString::number(axis->max()));
            QVERIFY2((axis->tickCount() - 1) * label <= w->chart()->plotArea().width(),
                     qPrintable(QStringLiteral("%1 ticks in %2")
                                    .arg(axis->tickCount())
                                    .arg(w->chart()->plotArea().width())));
        }
    }

    void copyAndDurations()
    {
        auto w = window(QStringLiteral("平城"));
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("EditDurations"));
        // Mixes a full-width comma with a space and leaves the values unsorted; both the table and
        // the field must come back sorted and in one notation.
        edit->setText(QStringLiteral("10，5 60"));
        // setText does not emit editingFinished, so the signal is raised by name, as if the user
        // had left the field.
        QVERIFY(QMetaObject::invokeMethod(edit, "editingFinished"));
        QCOMPARE(w->table().durations, (QList<double>{5, 10, 60}));
        QCOMPARE(edit->text(), QStringLiteral("5, 10, 60"));
        QString error;
        // One value out of range refuses the whole list: the valid 5 is not taken over on its own,
        // and the durations before stay.
        QVERIFY(!w->setDurationsText(QStringLiteral("5, 2000"), &error));
        QVERIFY(error.contains(QStringLiteral("超出范围")));
        QCOMPARE(w->table().durations, (QList<double>{5, 10, 60})); // kept

        // Ctrl+C in the table copies all of it, not the current cell.
        auto *grid = w->findChild<QTableWidget *>(QStringLiteral("GridIntensity"));
        // A key sequence reaches the grid's shortcut only in an active window with the focus on
        // the grid.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        // Emptied first, so text left from earlier cannot satisfy the comparison.
        QApplication::clipboard()->clear();
        QTest::keySequence(grid, QKeySequence::Copy);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, w->table().tabText(IntensityUnit::LsHa));
        QVERIFY(copied.contains(QStringLiteral("t(min)\tP=1年\tP=2年")));
        // The row for t = 10 starts with its duration, followed by the P = 1 value to two
        // decimals.
        QVERIFY(copied.contains(QStringLiteral("\n10\t%1\t").arg(PlainQ(1, 10), 0, 'f', 2)));
    }

    void exports()
    {
        auto w = window(QStringLiteral("平城"));
        w->resize(1000, 650);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QString png = m_dir.filePath(QStringLiteral("曲线.png"));
        // The same method writes both kinds of picture; the file name's extension decides which.
        w->exportPlot(png);
        const QImage image(png);
        // The picture has twice the view's pixels each way. A failed export also shows here,
        // because an image that cannot be read has size 0 × 0.
        QCOMPARE(image.size(), w->chartView()->size() * 2);
        const QString svg = m_dir.filePath(QStringLiteral("曲线.svg"));
        w->exportPlot(svg);
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("<svg"));
        // Found only if the legend is written as text in the drawing rather than as outlines.
        QVERIFY(text.contains("P=5"));

        // The buttons ask for a name and write there; a name without extension gets one.
        QStringList asked;
        // Takes the place of the file dialog, which would otherwise wait for a user. It records
        // the caption and the proposed name of each request and answers with a fixed path.
        w->fileChooser = [&](const QString &caption, const QString &proposed, const QString &) {
            asked << caption + QLatin1Char('|') + QFileInfo(proposed).fileName();
            // Both buttons get the same bare name; the extension each one adds keeps the two files
            // apart.
            return m_dir.filePath(QStringLiteral("表"));
        };
        w->findChild<QPushButton *>(QStringLiteral("btn_ExportCsv"))->click();
        w->findChild<QPushButton *>(QStringLiteral("btn_ExportXlsx"))->click();
        QCOMPARE(asked, (QStringList{QStringLiteral("导出CSV|测试省-平城 暴雨强度表.csv"),
                                     QStringLiteral("导出xlsx|测试省-平城 暴雨强度表.xlsx")}));
        QFile csv(m_dir.filePath(QStringLiteral("表.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Compares raw bytes, so the encoding and line ends count as well as the numbers.
        QCOMPARE(csv.readAll(), w->table().csvBytes(IntensityUnit::LsHa));
        QFile xlsx(m_dir.filePath(QStringLiteral("表.xlsx")));
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        // An xlsx file is a zip archive, and those begin with the letters PK.
        QVERIFY(xlsx.readAll().startsWith("PK"));
    }

    // Cities of the built-in catalogue's newer kinds: the selector, the report's source line and
    // the curves, the curves' numbers those of the engine.
    void newKindsOfCity_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("source");
        QTest::newRow("海口: corrected period") << "海南"
                                                << "海口" << true << "海口市水务局公布";
        QTest::newRow("贵阳: b in P") << "贵州"
                                      << "贵阳" << true << "贵阳市人民政府公示";
        QTest::newRow("成都: mm/min by t") << "四川"
                                           << "成都（第1降雨分区）" << true << "";
    }

    void newKindsOfCity()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(bool, automatic);
        QFETCH(QString, source);
        StormCalcOptions o; // the built-in catalogue
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        o.iniFileName = m_dir.filePath(QStringLiteral("new-kinds.ini"));
        // The data rows share this file name, so it is removed to keep one row's saved options out
        // of the next.
        QFile::remove(o.iniFileName);
        TFormStormCalc main(o);
        main.show();
        QVERIFY(QTest::qWaitFor([&] { return main.Started(); }, 15000));
        // Exact matching matters because a city can be listed under a longer name that contains
        // the shorter one, such as a city with a rainfall zone in brackets.
        auto select = [](QListWidget *list, const QString &text) {
            const auto items = list->findItems(text, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(text));
            list->setCurrentItem(items.first());
        };
        select(main.TopGroup()->ListBoxProvince, province);
        select(main.TopGroup()->ListBoxCity, city);
        QCOMPARE(main.TopGroup()->selection().isAuto, automatic);
        // When the formula is chosen automatically the selector beside it must be disabled, and
        // otherwise usable.
        QCOMPARE(main.TopGroup()->ComboBoxFormulaInCity->isEnabled(), !automatic);
        const QString report = main.findChild<QPlainTextEdit *>(QStringLiteral("Memo_Result"))->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("公式出处：") + source), qPrintable(report));

        main.menu_Curves->trigger();
        CurvesWindow *w = CurvesWindowOf(&main);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->table().city, city);
        QVERIFY(!lineSeries(w->chart()).isEmpty());
        // Only the province and city are set; the rest keeps its defaults, so the engine is asked
        // about the city alone.
        CalcRequest context;
        context.province = province;
        context.city = city;
        // The first period of the table the city's formulas hold for (海口's start at P = 2).
        const QList<double> &periods = w->table().periods;
        const int column = int(std::find_if(periods.begin(), periods.end(), [](double P) { return P >= 2; }) -
                               periods.begin());
        // find_if returns the end when no period fits, which makes column equal to the size; this
        // stops the test before the index is used.
        QVERIFY(column < periods.size());
        const IntensityPoint point =
            main.Engine().IntensityAt(context, periods.at(column), w->table().durations.at(0));
        // Requires a real value first, so the comparison below cannot be met by two empty results.
        QVERIFY(point.q > 0);
        // The table is addressed by duration first and period second, so row 0 matches
        // durations.at(0) above.
        QCOMPARE(w->table().at(0, column).q, point.q);
        w->close();
    }

    // The window follows the main window's city and never touches its report.
    void followsTheMainWindow()
    {
        StormCalcOptions o;
        o.catalogueFile = m_dbPath;
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        o.iniFileName = m_dir.filePath(QStringLiteral("options.ini"));
        TFormStormCalc main(o);
        main.show();
        QVERIFY(QTest::qWaitFor([&] { return main.Started(); }, 15000));
        QListWidget *provinces = main.TopGroup()->ListBoxProvince;
        provinces->setCurrentRow(
            int(provinces->row(provinces->findItems(kProvince, Qt::MatchExactly).first())));
        QListWidget *cities = main.TopGroup()->ListBoxCity;
        cities->setCurrentRow(
            int(cities->row(cities->findItems(QStringLiteral("平城"), Qt::MatchExactly).first())));
        // Taken before the curves window opens and compared again afterwards, to show that opening
        // it leaves the report alone.
        const QString report = main.findChild<QPlainTextEdit *>(QStringLiteral("Memo_Result"))->toPlainText();
        QVERIFY(!report.isEmpty());

        QVERIFY(main.menu_Curves->isEnabled());
        main.menu_Curves->trigger();
        CurvesWindow *w = CurvesWindowOf(&main);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->table().city, QStringLiteral("平城"));
        QCOMPARE(lineSeries(w->chart()).size(), 9);
        QCOMPARE(main.findChild<QPlainTextEdit *>(QStringLiteral("Memo_Result"))->toPlainText(), report);

        cities->setCurrentRow(
            int(cities->row(cities->findItems(QStringLiteral("插值城"), Qt::MatchExactly).first())));
        // Polled rather than checked at once, since the curves window may catch up only after
        // events have been handled.
        QTRY_COMPARE(w->table().city, QStringLiteral("插值城"));
        CalcRequest context;
        context.province = kProvince;
        context.city = QStringLiteral("插值城");
        // With the default periods and durations, row 0 and column 0 are t = 5 and P = 1, the same
        // pair the engine is asked for.
        QCOMPARE(w->table().at(0, 0).q, main.Engine().IntensityAt(context, 1, 5).q);
        main.menu_Curves->trigger(); // raises the same window
        // The curves window is a child of the main window, so a second one created by the repeated
        // trigger would be counted here.
        QCOMPARE(main.findChildren<CurvesWindow *>().size(), 1);
    }
};

QTEST_MAIN(TestGuiCurves)
#include "test_gui_curves.moc"
