// "多重现期对比" offscreen: opened from the tools menu in the detailed mode only, the line
// compared at each period without touching the user's table, differing diameters highlighted,
// a bad period list told in the dialog, the workbook and the line's calculation sheet written.
#include "ModalAnswer.h"
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/SegmentTableModel.h"
#include "app/tools/MultiPeriodDialog.h"
#include "app/tools/SheetInfoDialog.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "common/ZipFolder.h"
#include "detail/SegmentTable.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Under RL_SCREENSHOT_DIR (set by hand), a picture of the dialog to look at.
static void screenshot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("RL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

// Takes the place of the desktop's viewer while an export is tested. QDesktopServices calls the
// slot by its name "open", so it has to stay a slot taking a QUrl, and the handler is unset before
// the catcher goes out of scope.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    // Kept in the order of opening, so a comparison with a list also shows a file opened twice or
    // not at all.
    QList<QUrl> opened;
  public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Drives the whole window twice, each time with a fresh TFormStormCalc on the test catalogue. The
// first test follows one line of segments from the comparison to its exports and then makes the
// comparison stale; the second checks that running other periods leaves the line's own results
// alone. Modal dialogs are answered by a callback queued before the action that opens them,
// because that action returns only after the dialog has closed.
class TestGuiMultiPeriod : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    }

    void comparedFromTheToolsMenu()
    {
        // The steps build on each other: the comparison of the three segments is exported first,
        // then one segment is changed, then the period list is replaced. Moving a step changes the
        // column counts and the state that the later checks expect.
        StormCalcOptions o;
        o.catalogueFile = kEngineDb;
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        TFormStormCalc w(o);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 15000));
        auto select = [](QListWidget *list, const QString &text) {
            const auto items = list->findItems(text, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(text));
            list->setCurrentItem(items.first());
        };
        select(w.TopGroup()->ListBoxProvince, QStringLiteral("测试省"));
        select(w.TopGroup()->ListBoxCity, QStringLiteral("平城"));
        w.BottomGroup()->modeButton(CalcMode::RoofSingleOutlet)->click();
        QVERIFY(!w.menu_MultiPeriod->isEnabled()); // a roof mode has no line to compare
        w.BottomGroup()->modeButton(CalcMode::OutdoorDetailed)->click();
        QVERIFY(w.menu_MultiPeriod->isEnabled());

        SegmentTable &table = w.DetailControl()->panel()->segments();
        // Each row holds length, area, return period, runoff, material and slope, as the text a
        // user would type. The middle segment has the largest area and runoff, and it is the one
        // checked below for running past the diameter limit.
        const QStringList lines[] = {{"40", "0.01", "1", "0.6", "测试塑料管", "5"},
                                     {"60", "0.03", "1", "0.7", "测试铸铁管", "4"},
                                     {"50", "0.05", "1", "0.5", "测试塑料管", "3"}};
        for (const QStringList &l : lines) {
            SegmentEntry e;
            e.length = l.at(0);
            e.area = l.at(1);
            e.areaUnit = QStringLiteral("ha");
            e.returnPeriod = l.at(2);
            e.runoff = l.at(3);
            e.material = l.at(4);
            e.slope = l.at(5);
            // Entries go straight into the table without the segment dialog. Add has no row to
            // point at, hence -1.
            QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
        }
        // A copy of the cells as text, taken before the comparison, so that anything it writes
        // into the user's table shows up as a difference.
        QList<QStringList> before;
        for (int r = 0; r < table.rowCount(); ++r)
            before << table.rowCells(r);

        w.menu_MultiPeriod->trigger();
        // The dialog is found as a child of the window. It is not modal: trigger() has returned
        // and the dialog is still visible, which lets the test go on using the main window beside
        // it.
        auto *dialog = w.findChild<MultiPeriodDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->edt_PeriodList->text(), QStringLiteral("2, 3, 5, 10"));
        const QStandardItemModel *m = dialog->model();
        QCOMPARE(m->rowCount(), 3);
        // One column for the segment and two for each of the four default periods, 9 in all.
        QCOMPARE(m->columnCount(), 1 + 2 * 4);
        // The diameter of period p, counted from 0, stands in column 2 + 2p: column 2 for P=2,
        // column 8 for P=10.
        QCOMPARE(m->horizontalHeaderItem(2)->text(), QStringLiteral("P=2年 设计管径"));
        for (int r = 0; r < table.rowCount(); ++r)
            QCOMPARE(table.rowCells(r), before.at(r)); // the user's line is left as it was

        // Highlighted exactly where the diameter (or its failure) differs from the first period's.
        int highlighted = 0;
        for (int s = 0; s < 3; ++s) {
            // Starts at 1 because period 0 is the one the others are measured against.
            for (int p = 1; p < 4; ++p) {
                const QStandardItem *cell = m->item(s, 2 + 2 * p);
                const bool differs = cell->text() != m->item(s, 2)->text();
                // A cell without a background brush counts as not highlighted. Comparing the two
                // booleans catches a missing highlight as well as one too many.
                QCOMPARE(cell->background().style() != Qt::NoBrush, differs);
                highlighted += differs;
            }
        }
        QVERIFY(highlighted > 0); // the line is chosen to change with P
        // Column 6 is 2 + 2*2, the third period; row 1 is the second segment. The cell carries the
        // reason in place of a diameter.
        QCOMPARE(m->item(1, 6)->text(), QStringLiteral("超出管径上限")); // 2-3 at P = 5
        QVERIFY(dialog->lbl_Status->text().contains(QStringLiteral("P=5年：管段\"2-3\"")));
        screenshot(dialog, QStringLiteral("multiperiod.png"));

        // The line calculated at its own P, its sheet holds the comparison shown, as shown.
        w.DetailControl()->MyCalcFuncDetail();
        // Holds after the line's own calculation, so calculating does not make the comparison
        // stale. The exported sheet is expected to contain it for that reason.
        QVERIFY(dialog->holdsFor(table, w.DetailControl()->request()));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const QString pdf = m_dir.filePath(QStringLiteral("line.pdf"));
        // Queued before the click, since the click does not return while the file dialog is open.
        // Any other modal dialog is rejected, so an unexpected one ends in a failed check below
        // and not in a test that hangs.
        OnNextModal([&pdf](QWidget *m) {
            if (auto *d = qobject_cast<QFileDialog *>(m)) {
                AnswerFileDialog(d, pdf);
            } else {
                static_cast<QDialog *>(m)->reject();
            }
        });
        QVERIFY(dialog->btn_ExportPdf->isEnabled());
        QTest::mouseClick(dialog->btn_ExportPdf, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Exactly one file was handed to the desktop, and it is the path given in the file dialog.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
        QProcess text;
        // The pdftotext program has to be installed: if it cannot start, waitForFinished() returns
        // false and the test fails there. "-layout" keeps the cells of a table row on one line and
        // "-" sends the text to standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
        const qsizetype at = sheet.indexOf(QStringLiteral("多重现期对比"));
        // The comparison comes after the segment table. A missing comparison heading gives -1,
        // which cannot be greater than the other index, so it fails as well.
        QVERIFY2(at > sheet.indexOf(QStringLiteral("管段计算表")), qPrintable(sheet));
        QStringList shown;
        for (int c = 0; c < m->columnCount(); ++c)
            shown << m->item(1, c)->text();
        // Columns in the extracted text are padded with runs of spaces; simplified() reduces each
        // run to one, which makes the row comparable with the cells joined by single spaces. Row 1
        // is used, so the failure text at P=5 must be printed too.
        QVERIFY2(sheet.mid(at).simplified().contains(shown.join(QLatin1Char(' '))),
                 qPrintable(shown.join(QLatin1Char(' '))));

        // A changed line: the comparison no longer stands for it.
        SegmentEntry changed;
        // The entry is loaded from row 1 first, so that the length, 60 before and 45 after, is the
        // one value that changes.
        QVERIFY(table.entryForModify(1, changed));
        changed.length = QStringLiteral("45");
        QVERIFY(table.acceptEntry(SegmentEntryMode::Modify, 1, changed).accepted());
        QVERIFY(!dialog->holdsFor(table, w.DetailControl()->request()));

        // A bad list is told in the dialog; the comparison shown stays.
        dialog->edt_PeriodList->setText(QStringLiteral("2, 2.55"));
        // 2.55 has two decimals and is refused. The whole list is refused with it: the nine
        // columns of the earlier comparison stay, although 2 alone would be valid.
        QTest::mouseClick(dialog->btn_Compare, Qt::LeftButton);
        QCOMPARE(dialog->lbl_Status->text(), QStringLiteral("出错：重现期“2.55”至多一位小数"));
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->columnCount(), 9);

        // The full-width comma separates periods as well, and Return starts the comparison like
        // the button. Two periods give 1 + 2*2 = 5 columns.
        dialog->edt_PeriodList->setText(QStringLiteral("1，2"));
        QTest::keyClick(dialog->edt_PeriodList, Qt::Key_Return);
        QCOMPARE(m->columnCount(), 5);
        QCOMPARE(dialog->lbl_Status->text(), QStringLiteral("各重现期下所有管段均已选定管径。"));

        const QString xlsx = m_dir.filePath(QStringLiteral("对比.xlsx"));
        QVERIFY(dialog->btn_ExportXlsx->isEnabled());
        // The path is passed directly, so no file dialog has to be answered.
        QVERIFY(dialog->exportXlsx(xlsx));
        QVERIFY(QFileInfo(xlsx).size() > 0);
        dialog->close();
    }
    // After the comparison has run the engine at P = 2, 3, 5, 10, the line's sheet and workbook
    // still name what its segments used at their own P = 3 (an interpolated formula here), not
    // the P = 10 formula the comparison ran last; the workbook's title block is the sheet
    // information's. The tooltip of 暴雨强度 names the segment's formula.
    void outputsNameTheFormulaTheSegmentsUsed()
    {
        StormCalcOptions o;
        o.catalogueFile = kEngineDb;
        o.userFormulaFile = m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
        TFormStormCalc w(o);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 15000));
        auto select = [](QListWidget *list, const QString &text) {
            const auto items = list->findItems(text, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(text));
            list->setCurrentItem(items.first());
        };
        select(w.TopGroup()->ListBoxProvince, QStringLiteral("测试省"));
        select(w.TopGroup()->ListBoxCity, QStringLiteral("插值城"));
        w.BottomGroup()->modeButton(CalcMode::OutdoorDetailed)->click();
        // Queued before the menu action, which blocks while the sheet information dialog is open.
        // The four texts typed are looked for again in the workbook's title block at the end.
        OnNextModal([](QWidget *m) {
            auto *d = qobject_cast<SheetInfoDialog *>(m);
            if (d) {
                d->edt_SheetProject->setText(QStringLiteral("滨河路雨水工程"));
                d->edt_SheetDesigner->setText(QStringLiteral("王工"));
                d->edt_SheetChecker->setText(QStringLiteral("李工"));
                d->edt_SheetDate->setText(QStringLiteral("2026-12-31"));
                d->accept();
            } else {
                static_cast<QDialog *>(m)->reject();
            }
        });
        w.findChild<QAction *>(QStringLiteral("menu_SheetInfo"))->trigger();

        SegmentTable &table = w.DetailControl()->panel()->segments();
        // The two segments differ in length alone and share P=3, so both use the same interpolated
        // formula.
        for (const char *length : {"40", "60"}) {
            SegmentEntry e;
            e.length = QString::fromLatin1(length);
            e.area = QStringLiteral("0.02");
            e.areaUnit = QStringLiteral("ha");
            e.returnPeriod = QStringLiteral("3");
            e.runoff = QStringLiteral("0.6");
            e.material = QStringLiteral("测试塑料管");
            e.slope = QStringLiteral("5");
            QVERIFY(table.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
        }
        // The entries went into the table without passing through the model, so the model is told
        // that its rows are new before the calculation and the tooltip query.
        w.DetailControl()->panel()->model()->tableReplaced();
        w.DetailControl()->MyCalcFuncDetail();
        // The one text expected in the tooltip, the PDF and the workbook, each of which adds its
        // own wording around it.
        const QString used = QStringLiteral("q=1066.66667/(t+10.66667)^0.70667 (L/s.ha)");
        const QAbstractItemModel *model = w.DetailControl()->panel()->model();
        QCOMPARE(model->data(model->index(1, SegmentColumn::Intensity), Qt::ToolTipRole).toString(),
                 QStringLiteral("暴雨强度公式 %1（插值法公式 P=3）").arg(used));

        // Opened after the line was calculated and before the exports. In this order the engine's
        // last run is the one at P=10, so an export that asked the engine for its current formula
        // would print the wrong one.
        w.menu_MultiPeriod->trigger();
        auto *dialog = w.findChild<MultiPeriodDialog *>();
        QVERIFY(dialog && dialog->model()->columnCount() == 1 + 2 * 4); // compared up to P = 10
        QVERIFY(dialog->holdsFor(table, w.DetailControl()->request()));

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const QString pdf = m_dir.filePath(QStringLiteral("own.pdf"));
        const QString xlsx = m_dir.filePath(QStringLiteral("own.xlsx"));
        // The path is captured by value because the callback runs after this lambda has returned.
        // One call answers one modal dialog, so it is repeated before each export.
        auto answer = [](const QString &path) {
            OnNextModal([path](QWidget *m) {
                if (auto *d = qobject_cast<QFileDialog *>(m))
                    AnswerFileDialog(d, path);
                else
                    static_cast<QDialog *>(m)->reject();
            });
        };
        answer(pdf);
        w.findChild<QAction *>(QStringLiteral("menu_ExportSheetPdf"))->trigger();
        answer(xlsx);
        w.DetailControl()->ExportDetailXlsx();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(xlsx)}));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(sheet.contains(QStringLiteral("公式：") + used), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("适用条件：插值法公式 P=3")));
        QVERIFY(!sheet.contains(QStringLiteral("q=1500"))); // the comparison's last formula
        QVERIFY(sheet.contains(QStringLiteral("默认重现期 P")));

        QTemporaryDir unpacked;
        QFile book(xlsx);
        QVERIFY(book.open(QIODevice::ReadOnly));
        // An xlsx file is a zip archive; its cell texts are looked up in the shared strings part.
        UnpackZip(book.readAll(), unpacked.path());
        QFile strings(unpacked.filePath(QStringLiteral("xl/sharedStrings.xml")));
        QVERIFY(strings.open(QIODevice::ReadOnly));
        const QString sst = QString::fromUtf8(strings.readAll());
        QVERIFY(sst.contains(QStringLiteral("P=3年")));
        QVERIFY(sst.contains(QStringLiteral("暴雨强度公式: %1（插值法公式 P=3）").arg(used)));
        // Whole elements are compared, so the padding counts. The texts that begin or end with
        // spaces carry xml:space="preserve", without which a reader may drop those spaces; the
        // date has none and needs no attribute.
        for (const QString &entered :
             {QStringLiteral("<t xml:space=\"preserve\">工程名称:滨河路雨水工程    </t>"),
              QStringLiteral("<t>:2026-12-31</t>"),
              QStringLiteral("<t xml:space=\"preserve\">     计算人:王工     复核:李工  </t>")})
            QVERIFY2(sst.contains(entered), qPrintable(entered));
        dialog->close();
    }
};

QTEST_MAIN(TestGuiMultiPeriod)
#include "test_gui_multiperiod.moc"
