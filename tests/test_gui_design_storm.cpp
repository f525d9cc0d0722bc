// The design storm window offscreen on the engine's fixture catalogue: one bar per step with the
// engine's values, the table and its copy, the exports, the missing-r message, and the entry of the
// 工具 menu following the main window's selection.
#include "TestSupport.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/tools/DesignStormWindow.h"
#include "app/tools/DesignTools.h"
#include "app/tools/PsiCalculatorDialog.h"
#include "app/window/CataloguePanel.h"
#include "app/window/UnitStormCalc.h"
#include "calc/DesignStorm.h"
#include "output/CalcSheet.h"
#include "output/DesignStormText.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace
{
// Must match the province's entry in the fixture catalogue exactly: the main window's list is
// searched for it with Qt::MatchExactly.
const QString kProvince = QStringLiteral("测试省");
}

// QtTest calls initTestCase() first and then the private slots in the order they are declared. The
// first test feeds the storm window directly from an engine, and the second reaches it through the
// main window's menu. The last two do the same for the ψ calculator, alone and then through the
// field it fills, ending with the calculation sheet that collects both tools' results. The tests
// share only the temporary folder and the catalogue copy in it; each builds its own windows.
class TestGuiDesignStorm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened once on a copy of the fixture; the storm test attaches it to its own engine.
    FormulaCatalogue m_db;
    // The main windows get the catalogue as this path, not as the open m_db.
    QString m_dbPath;

  private Q_SLOTS:
    // The environment is redirected before any test builds a window, so settings located through
    // HOME or XDG_CONFIG_HOME land in the temporary folder and not in the user's own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        m_dbPath = m_db.Path();
    }

    // The steps build on each other: the storm drawn first is what the copy and the exports are
    // compared with, and the bad r at the end has to clear it.
    void barsTableAndExports()
    {
        StormCalcEngine engine;
        engine.AttachCatalogue(&m_db);
        DesignStormWindow w;
        w.follow(&engine, kProvince, QStringLiteral("平城"), 0, QStringLiteral("3"));
        w.show();
        // No r published for 平城: the window asks for one and draws nothing.
        QVERIFY(!w.hasStorm());
        QVERIFY(w.messageText().contains(QStringLiteral("请输入r")));
        w.findChild<QLineEdit *>(QStringLiteral("EditPeakR"))->setText(QStringLiteral("0.4"));
        auto *step = w.findChild<QComboBox *>(QStringLiteral("cbb_StormStep"));
        // The step is chosen by its item data, in minutes, so the wording of the list does not
        // matter. 120 minutes in steps of 1 give the 120 steps checked below.
        step->setCurrentIndex(step->findData(1.0));
        w.findChild<QPushButton *>(QStringLiteral("btn_MakeStorm"))->click();
        QVERIFY2(w.hasStorm(), qPrintable(w.messageText()));
        QCOMPARE(w.storm().steps.size(), size_t(120));
        QVERIFY(w.bars());
        QCOMPARE(w.bars()->count(), 1);
        QBarSet *set = w.bars()->barSets().first();
        QCOMPARE(set->count(), 120);
        // Bar k has to be step k: the chart is checked for order as well as for values.
        for (int k = 0; k < set->count(); ++k)
            QCOMPARE(set->at(k), w.storm().steps[size_t(k)].iMmH);
        auto *grid = w.findChild<QTableWidget *>(QStringLiteral("GridDesignStorm"));
        QCOMPARE(grid->rowCount(), 120);
        // Rows and minutes both count from 0, so with 1-minute steps row 47 shows 47.
        QCOMPARE(grid->item(47, 0)->text(), QStringLiteral("47"));
        // The message says that r was given by the user, as the catalogue has none for this city.
        QVERIFY(w.messageText().contains(QStringLiteral("用户给定")));

        // Ctrl+C copies the whole table with its headers.
        QApplication::clipboard()->clear();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, HyetographTabText(w.storm()));
        QVERIFY(copied.contains(HyetographHeader().join(QLatin1Char('\t'))));

        // The exports write what the texts say; the chooser's name without a suffix gets one.
        QString chosen;
        // Replaces the file dialog, which would wait for a user. The lambda holds chosen by
        // reference, so each turn of the loop below changes the answer.
        w.fileChooser = [&chosen](const QString &, const QString &, const QString &) { return chosen; };
        const QList<std::pair<const char *, QString>> exports = {{"btn_ExportCsv", QStringLiteral("csv")},
                                                                 {"btn_ExportSwmm", QStringLiteral("inp")},
                                                                 {"btn_ExportText", QStringLiteral("txt")},
                                                                 {"btn_ExportXlsx", QStringLiteral("xlsx")}};
        for (const auto &[button, suffix] : exports) {
            // The name is given without its suffix: "storm-csv" has to come out as
            // "storm-csv.csv".
            chosen = m_dir.filePath(QStringLiteral("storm-") + suffix);
            w.findChild<QPushButton *>(QLatin1String(button))->click();
            QVERIFY2(QFile::exists(chosen + QLatin1Char('.') + suffix), button);
        }
        QCOMPARE(ReadAll(m_dir.filePath(QStringLiteral("storm-csv.csv"))), HyetographCsvBytes(w.storm()));
        QCOMPARE(ReadAll(m_dir.filePath(QStringLiteral("storm-inp.inp"))),
                 HyetographSwmmText(w.storm()).toUtf8());
        // An xlsx file is a ZIP archive, which begins with "PK"; only that signature is checked
        // here, not the cells.
        QVERIFY(ReadAll(m_dir.filePath(QStringLiteral("storm-xlsx.xlsx"))).startsWith("PK"));

        // A bad input clears the chart and says why.
        w.findChild<QLineEdit *>(QStringLiteral("EditPeakR"))->setText(QStringLiteral("1.2"));
        // Recomputing fails with r = 1.2, and the earlier storm must not stay on show: the bars go
        // and the table drops from 120 rows to none.
        QVERIFY(!w.recompute());
        QVERIFY(w.messageText().contains(QStringLiteral("雨峰系数r应大于0且小于1")));
        QVERIFY(!w.bars());
        QCOMPARE(grid->rowCount(), 0);
    }

    void menuEntryFollowsTheMainWindow()
    {
        StormCalcOptions o;
        o.catalogueFile = m_dbPath;
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        // The user formulas and the options file also sit in the temporary folder.
        o.iniFileName = m_dir.filePath(QStringLiteral("options.ini"));
        TFormStormCalc main(o);
        main.show();
        // Start-up goes on after show(); the wait runs the event loop until it is done, for at
        // most 15 seconds.
        QVERIFY(QTest::qWaitFor([&] { return main.Started(); }, 15000));
        QListWidget *provinces = main.TopGroup()->ListBoxProvince;
        // The province is set before the city is looked up, because the city list depends on it.
        // first() needs a match, so both names have to be in the catalogue.
        provinces->setCurrentRow(
            int(provinces->row(provinces->findItems(kProvince, Qt::MatchExactly).first())));
        QListWidget *cities = main.TopGroup()->ListBoxCity;
        cities->setCurrentRow(
            int(cities->row(cities->findItems(QStringLiteral("平城"), Qt::MatchExactly).first())));

        // The entry sits right after the curves window's.
        auto *tools = main.findChild<QMenu *>(QStringLiteral("menu_Tools"));
        const QList<QAction *> actions = tools->actions();
        const qsizetype curves = actions.indexOf(main.menu_Curves);
        // If the curves entry were not in the menu, indexOf() would give -1 and this would pick
        // the first entry, which the name check below rejects.
        QAction *entry = actions.value(curves + 1);
        QCOMPARE(entry->objectName(), QStringLiteral("menu_DesignStorm"));
        QCOMPARE(entry->text(), QStringLiteral("设计暴雨雨型…"));
        entry->trigger();
        DesignStormWindow *w = DesignStormWindowOf(&main);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("设计暴雨雨型"));
        w->findChild<QLineEdit *>(QStringLiteral("EditPeakR"))->setText(QStringLiteral("0.4"));
        QVERIFY(w->recompute());
        QCOMPARE(w->storm().city, QStringLiteral("平城"));
        QCOMPARE(w->bars()->barSets().first()->count(), 24); // 120 min at 5 min

        cities->setCurrentRow(
            int(cities->row(cities->findItems(QStringLiteral("插值城"), Qt::MatchExactly).first())));
        // Nothing calls recompute() here: the window has to follow the new city by itself, and the
        // check is retried while events are processed.
        QTRY_COMPARE(w->storm().city, QStringLiteral("插值城"));
        entry->trigger(); // raises the same window
        QCOMPARE(main.findChildren<DesignStormWindow *>().size(), 1);
    }

    // The calculator weighs the rows by area, takes a range's middle for an empty value, refuses
    // a value outside the range, and raises ψ by clause 4.1.8 when asked (at most 1).
    void psiCalculator()
    {
        PsiCalculatorDialog d(QStringLiteral("50"));
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("GridSurfaces"));
        QCOMPARE(grid->rowCount(), 2); // a roof row and a green row to start from
        grid->item(0, 1)->setText(QStringLiteral("1200"));
        grid->item(1, 1)->setText(QStringLiteral("800"));
        grid->item(1, 2)->setText(QStringLiteral("0.15"));
        // The roof row's value is left empty and counts as 0.9: (1200 × 0.9 + 800 × 0.15) / 2000 =
        // 1200 / 2000 = 0.6. A refused input would turn into -1 and fail.
        QCOMPARE(d.compute().value_or(-1), 0.6);
        grid->item(1, 2)->setText(QStringLiteral("0.5"));
        QVERIFY(!d.compute());
        QVERIFY(d.messageText().contains(QStringLiteral("0.10～0.20")));
        grid->item(1, 2)->setText(QString());
        // Left empty, the green row takes the middle of 0.10 to 0.20, which is 0.15, so the result
        // is again 0.6.
        QVERIFY(std::abs(d.compute().value_or(-1) - (1200 * 0.9 + 800 * 0.15) / 2000) < 1e-12);
        grid->item(1, 2)->setText(QStringLiteral("0.15"));
        d.findChild<QCheckBox *>(QStringLiteral("chk_RaisePsi"))->setChecked(true);
        auto *percent = d.findChild<QDoubleSpinBox *>(QStringLiteral("spn_RaisePercent"));
        // The dialog was built with 50, for which the raise may run from 30 to 50 percent.
        QCOMPARE(percent->minimum(), 30.0);
        QCOMPARE(percent->maximum(), 50.0);
        percent->setValue(40);
        // 0.6 × 1.4 = 0.84, still below the limit of 1.
        QVERIFY(std::abs(d.compute().value_or(-1) - 0.84) < 1e-12);
        QVERIFY(d.messageText().contains(QStringLiteral("第4.1.8条")));
        d.findChild<QLineEdit *>(QStringLiteral("EditRaiseP"))->setText(QStringLiteral("10"));
        QVERIFY(!d.compute()); // no rule below 20 years
        QCOMPARE(PsiCalculatorDialog::FieldText(0.6), QStringLiteral("0.6"));
        // The field's text has at most three decimals, rounded, and no trailing zeros.
        QCOMPARE(PsiCalculatorDialog::FieldText(0.6256), QStringLiteral("0.626"));
    }

    // The Σ button of the ψ field and of the segment dialog's 径流系数 opens it; 确定 fills the field.
    void psiCalculatorFillsTheFields()
    {
        StormCalcOptions o;
        o.catalogueFile = m_dbPath;
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        o.iniFileName = m_dir.filePath(QStringLiteral("options.ini"));
        TFormStormCalc main(o);
        main.show();
        QVERIFY(QTest::qWaitFor([&] { return main.Started(); }, 15000));
        QLineEdit *psi = main.findChild<QLineEdit *>(QStringLiteral("EditRunoffCoefficient"));
        // Has main as parent but lives on the stack. Declared after main, it is destroyed first
        // and leaves its parent's children before main deletes them.
        TFormAddDetailData segmentDialog({QStringLiteral("管")}, &main);
        QVERIFY(segmentDialog.edt_JingLiuXiShu->findChild<QAction *>(QStringLiteral("act_PsiCalculator")));
        // The calculator does not block: trigger() returns with the dialog open, and the test goes
        // on to fill it in.
        psi->findChild<QAction *>(QStringLiteral("act_PsiCalculator"))->trigger();
        auto *d = main.findChild<PsiCalculatorDialog *>(QStringLiteral("FormPsiCalculator"));
        QVERIFY(d && d->isVisible());
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("GridSurfaces"));
        grid->item(0, 1)->setText(QStringLiteral("1200"));
        grid->item(1, 1)->setText(QStringLiteral("800"));
        grid->item(1, 2)->setText(QStringLiteral("0.15"));
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(psi->text(), QStringLiteral("0.6"));

        // The sheet carries the breakdown under its inputs and the storm of its city with the chart.
        main.findChild<QAction *>(QStringLiteral("menu_DesignStorm"))->trigger();
        DesignStormWindow *w = DesignStormWindowOf(&main);
        // The city is handed to the storm window directly, without a selection in the main
        // window's lists; the sheet below names the same province and city.
        w->follow(&main.Engine(), kProvince, QStringLiteral("平城"), 0, QStringLiteral("3"));
        w->findChild<QLineEdit *>(QStringLiteral("EditPeakR"))->setText(QStringLiteral("0.4"));
        QVERIFY(w->recompute());
        CalcSheet sheet;
        sheet.province = kProvince;
        sheet.city = QStringLiteral("平城");
        AddToolSheetSections(&main, sheet);
        QCOMPARE(sheet.psiBreakdown.rows.size(), 3); // two kinds and the total
        // The sheet writes the total with three decimals, where the field shows 0.6.
        QCOMPARE(sheet.psiBreakdown.rows.last().last(), QStringLiteral("0.600"));
        // The roof's value was left empty, so its row notes that the middle of the range was used.
        QVERIFY(sheet.psiBreakdown.rows.first().last().contains(QStringLiteral("中值")));
        QCOMPARE(sheet.extraTables.size(), size_t(1));
        QCOMPARE(sheet.extraTables[0].rows.size(), qsizetype(w->storm().steps.size()));
        QVERIFY(!sheet.extraTables[0].picture.isNull());
        const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
        WriteCalcSheetPdf(sheet, pdf);
        // Reads the PDF back as text on standard output, so pdftotext has to be installed.
        const ProgramRun text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.out.contains(QStringLiteral("设计暴雨雨型（芝加哥雨型）")), qPrintable(text.out));
        QVERIFY(text.out.contains(QStringLiteral("按地面种类面积加权平均")));

        // A ψ typed over the calculator's, or a storm of another city, stays out.
        psi->setText(QStringLiteral("0.7"));
        CalcSheet other;
        other.province = kProvince;
        other.city = QStringLiteral("插值城");
        AddToolSheetSections(&main, other);
        QVERIFY(other.psiBreakdown.rows.isEmpty());
        QVERIFY(other.extraTables.empty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGuiDesignStorm)
#include "test_gui_design_storm.moc"
