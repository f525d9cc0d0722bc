// The "反算" panel on its own and the "现状管道校核" dialog, offscreen: answers shown as the inputs
// change, a bad input marked at its field, the materials and diameters from the catalogue, and
// the main window's tools entry opening the dialog on its city.
#include "TestSupport.h"
#include "app/tools/IntensitySolvePanel.h"
#include "app/tools/PipeCheckDialog.h"
#include "app/window/CataloguePanel.h"
#include "app/window/UnitStormCalc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace
{
// Types over the old content with key events, so the field reacts as it does to a user. The first
// key replaces the selection; an empty text sends no key and would leave the old content standing.
void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Under RL_SCREENSHOT_DIR (set by hand), a picture of the widget to look at.
void screenshot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("RL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}
} // namespace

// The first two tests share the catalogue and engine that initTestCase() sets up, while the third
// builds a whole main window with its own. Qt Test runs the slots in the order they are declared,
// and solvePanel() leaves its city selected in the engine, so each later test names the city it
// wants.
class TestGuiSolve : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order: the engine goes before the catalogue it was given,
    // and both go before the directory that holds the fixture copy.
    FormulaCatalogue m_db;
    StormCalcEngine m_engine;

    // Fills in the place alone; the other fields keep the defaults of CalcRequest.
    CalcRequest context(const QString &city)
    {
        CalcRequest r;
        r.province = QStringLiteral("测试省");
        r.city = city;
        return r;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Both variables are set before a panel or window is built, so lookups through them end in
        // the temporary directory and not in the home of whoever runs the test.
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
        const CatalogueOpenResult r = OpenFixtureCopy(m_db, kEngineDb, m_dir);
        QVERIFY2(r.ok(), qPrintable(r.message));
        m_engine.AttachCatalogue(&m_db);
    }

    void solvePanel()
    {
        IntensitySolvePanel panel;
        QCOMPARE(panel.windowTitle(), QStringLiteral("反算"));
        QCOMPARE(panel.LabelSolveResult->text(), QStringLiteral("没有选中城市和公式"));
        m_engine.SelectCity(QStringLiteral("测试省"), QStringLiteral("平城"));
        // The panel gets a function and a caption, not the engine. Until this call it has nothing
        // to solve with, which is the message checked above.
        panel.setIntensityFunction(IntensityFunctionOf(m_engine, context(QStringLiteral("平城"))),
                                   QStringLiteral("测试省 平城"));
        panel.show();

        // q in mm/h for P = 2.7 at t = 20.
        panel.cbb_SolveUnit->setCurrentIndex(2);
        // PlainQ gives L/(s·ha). One such unit is 0.0001 mm/s, or 0.36 mm/h, so 200 would be typed
        // as 72. Seventeen digits carry the double through the text unchanged, so that P comes
        // back as 2.70.
        typeInto(panel.EditSolveQ, QString::number(PlainQ(2.7, 20) * 0.36, 'g', 17));
        screenshot(&panel, QStringLiteral("solve_panel.png"));
        QVERIFY2(panel.LabelSolveResult->text().startsWith(QStringLiteral("重现期 P = 2.70年\n")),
                 qPrintable(panel.LabelSolveResult->text()));

        // The duration for q and P.
        QTest::mouseClick(panel.RadioSolveT, Qt::LeftButton);
        // The field of the unknown is locked, so in this mode q and P are the inputs.
        QVERIFY(!panel.EditSolveT->isEnabled());
        // Back to the first unit before typing: the next q is written without the 0.36 factor.
        panel.cbb_SolveUnit->setCurrentIndex(0);
        typeInto(panel.EditSolveQ, QString::number(PlainQ(5, 35.5), 'g', 17));
        typeInto(panel.EditSolveP, QStringLiteral("5"));
        QVERIFY2(panel.LabelSolveResult->text().startsWith(QStringLiteral("降雨历时 t = 35.50分钟\n")),
                 qPrintable(panel.LabelSolveResult->text()));

        // A bad value is marked at its field; a q beyond the formula is explained.
        typeInto(panel.EditSolveP, QStringLiteral("2000"));
        QCOMPARE(panel.LabelSolveResult->text(), QStringLiteral("出错：[重现期P]应在0.25～1000年之间"));
        QCOMPARE(panel.EditSolveP->toolTip(), panel.LabelSolveResult->text());
        QVERIFY(!panel.EditSolveP->styleSheet().isEmpty());
        typeInto(panel.EditSolveP, QStringLiteral("5"));
        QVERIFY(panel.EditSolveP->styleSheet().isEmpty());
        // 5000 is a proper number, so this is not an input error: no duration within the limits
        // gives so high an intensity, and the answer line says so.
        typeInto(panel.EditSolveQ, QStringLiteral("5000"));
        QVERIFY2(panel.LabelSolveResult->text().contains(QStringLiteral("降雨历时在1～1440分钟范围内无解")),
                 qPrintable(panel.LabelSolveResult->text()));
        typeInto(panel.EditSolveQ, QStringLiteral("abc"));
        QCOMPARE(panel.EditSolveQ->toolTip(), QStringLiteral("出错：[暴雨强度]数值有误，请检查！"));
    }

    void pipeCheckDialog()
    {
        PipeCheckDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("现状管道校核"));
        // Without an engine the dialog opens and explains itself. The engine is set before the
        // selection, which needs it to find formulas.
        QCOMPARE(dialog.LabelCheckError->text(), QStringLiteral("公式数据库没有打开"));
        dialog.setEngine(&m_engine);
        dialog.setSelection(context(QStringLiteral("平城")));
        QCOMPARE(dialog.cbb_CheckMaterial->count(), 2);
        // Picked by caption, so the test does not depend on the order of the materials. The
        // diameter list checked next belongs to this material.
        dialog.cbb_CheckMaterial->setCurrentIndex(
            dialog.cbb_CheckMaterial->findText(QStringLiteral("测试塑料管")));
        QCOMPARE(dialog.cbb_CheckDiameter->count(), 4);
        QCOMPARE(dialog.cbb_CheckDiameter->itemText(2), QStringLiteral("De160（内径152）"));
        dialog.cbb_CheckDiameter->setCurrentIndex(2);
        dialog.show();
        QVERIFY(dialog.LabelCheckSelection->text().contains(QStringLiteral("经典"))); // title of formula 1

        // Mode 3's defaults: P 3, t 20, ψ 0.65, slope 3; F 1000 m² is too much for De160.
        QCOMPARE(dialog.EditCheckFullness->text(), QStringLiteral("1.0"));
        typeInto(dialog.EditCheckArea, QStringLiteral("1000"));
        // ok() means that the calculation went through, not that the pipe is large enough: here it
        // is true together with the verdict 不满足.
        QVERIFY(dialog.result().ok());
        QCOMPARE(dialog.result().verdict, QStringLiteral("不满足"));
        QString memo = dialog.MemoCheckResult->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("校核结论：不满足（设计流量/排水能力 = ")), qPrintable(memo));
        QVERIFY(memo.contains(QStringLiteral("该管道可承担的最大重现期 P = ")));
        const double design = dialog.result().designFlowLs;
        // Runoff coefficient times intensity times area in hectares: 1000 m² is 0.1 ha, so an
        // intensity of 200 L/(s·ha) would give 0.65 × 200 × 0.1 = 13 L/s.
        QVERIFY(std::fabs(design - 0.65 * PlainQ(3, 20) * 1000 / 10000) < 1e-9);

        // Every input recomputes: a larger pipe carries it.
        dialog.cbb_CheckDiameter->setCurrentIndex(3);
        QCOMPARE(dialog.result().verdict, QStringLiteral("满足"));
        screenshot(&dialog, QStringLiteral("pipe_check.png"));
        dialog.chk_CheckByInner->setChecked(true);
        QCOMPARE(dialog.result().calcDiameter, 190.0);

        // A bad input is answered at its field and leaves no stale result.
        typeInto(dialog.EditCheckFullness, QStringLiteral("1.5"));
        QCOMPARE(dialog.LabelCheckError->text(), QStringLiteral("出错：[充满度h/D]应大于0且不大于1"));
        QCOMPARE(dialog.EditCheckFullness->toolTip(), dialog.LabelCheckError->text());
        QVERIFY(dialog.MemoCheckResult->toPlainText().isEmpty());
        // The fullness is still 1.5 here, yet the message turns to the slope: with two bad inputs
        // the unreadable slope is the one reported. Both are then put right before a result is
        // expected.
        typeInto(dialog.EditCheckSlope, QStringLiteral("x"));
        QCOMPARE(dialog.LabelCheckError->text(), QStringLiteral("出错：[管道坡度(‰)]数值有误，请检查！"));
        typeInto(dialog.EditCheckSlope, QStringLiteral("3"));
        typeInto(dialog.EditCheckFullness, QStringLiteral("0.8"));
        QVERIFY(dialog.result().ok());
        QVERIFY(dialog.LabelCheckError->text().isEmpty());
        QVERIFY(dialog.EditCheckFullness->styleSheet().isEmpty());

        // Another material brings its own diameters.
        dialog.cbb_CheckMaterial->setCurrentIndex(
            dialog.cbb_CheckMaterial->findText(QStringLiteral("测试铸铁管")));
        QCOMPARE(dialog.cbb_CheckDiameter->count(), 2);
        QCOMPARE(dialog.cbb_CheckDiameter->itemText(0), QStringLiteral("DN100"));
        QVERIFY(dialog.result().ok());
        // The roughness comes with the material, without a separate input.
        QCOMPARE(dialog.result().roughness, 0.013);

        // A city whose formulas do not reach the duration.
        dialog.setSelection(context(QStringLiteral("双条件城")));
        // P is still the default 3, so the message names 3 years and 121 minutes.
        typeInto(dialog.EditCheckT, QStringLiteral("121"));
        QCOMPARE(dialog.LabelCheckError->text(), QStringLiteral("重现期3年、降雨历时121分钟没有对应的公式"));
    }

    // The tools entry opens the dialog on the main window's city and follows it.
    void openedFromTheMainWindow()
    {
        StormCalcOptions o;
        o.catalogueFile = kEngineDb;
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        TFormStormCalc w(o);
        w.show();
        // The window finishes starting in the event loop, so the menu entry is checked after
        // Started() turns true.
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 15000));
        QVERIFY(w.menu_PipeCheck->isEnabled());
        // A failed check in here returns from the lambda alone, but the test is already marked as
        // failed.
        auto select = [](QListWidget *list, const QString &text) {
            const auto items = list->findItems(text, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(text));
            list->setCurrentItem(items.first());
        };
        select(w.TopGroup()->ListBoxProvince, QStringLiteral("测试省"));
        select(w.TopGroup()->ListBoxCity, QStringLiteral("平城"));
        w.menu_PipeCheck->trigger();
        auto *dialog = w.findChild<PipeCheckDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY2(dialog->LabelCheckSelection->text().startsWith(QStringLiteral("测试省 平城：")),
                 qPrintable(dialog->LabelCheckSelection->text()));
        QVERIFY2(dialog->result().ok(), qPrintable(dialog->LabelCheckError->text()));

        select(w.TopGroup()->ListBoxCity, QStringLiteral("条件城"));
        // The dialog may follow the main window with a delay, so the label is polled instead of
        // read at once.
        QVERIFY(QTest::qWaitFor(
            [&] { return dialog->LabelCheckSelection->text().contains(QStringLiteral("条件城")); }));
        QVERIFY(dialog->LabelCheckSelection->text().contains(QStringLiteral("自动选用公式")));
        // Another province selects its first city: the dialog shows that one, never the old city.
        w.TopGroup()->ListBoxProvince->setCurrentItem(
            w.TopGroup()->ListBoxProvince->findItems(QStringLiteral("四川"), Qt::MatchExactly).value(0));
        QVERIFY(QTest::qWaitFor(
            [&] { return dialog->LabelCheckSelection->text().startsWith(QStringLiteral("四川 成都：")); }));
        w.menu_PipeCheck->trigger();
        // Triggering the entry again reuses the dialog: a second one would make this count 2.
        QCOMPARE(w.findChildren<PipeCheckDialog *>().size(), 1);
        dialog->close();
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this .cpp.
QTEST_MAIN(TestGuiSolve)
#include "test_gui_solve.moc"
