// The detailed mode's results against the line they were calculated from: any change of the
// segments or of an input the calculation reads marks them out of date (greyed, a line under the
// table), and no export takes them until they are calculated again.
#include "ModalAnswer.h"
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/LineElevationDialog.h"
#include "app/segments/SegmentTableModel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/tools/MultiPeriodDialog.h"
#include "app/window/UnitStormCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <memory>

namespace
{
// Stands in for the system's default program.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    // QDesktopServices calls the handler by the name given to setUrlHandler(), so this has to stay
    // an invokable slot called "open" that takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Written as onModal() records a message box: window title, a bar, then the text. A change of
// either part in the program breaks the comparisons with m_seen.
const QString kStaleQuestion =
    QStringLiteral("询问|管段数据或计算条件已修改，计算结果已过期。是否先重新计算？");
// The same words serve as tooltip of the result cells, the total length and the findings, and as
// the text of the line under the table.
const QString kStaleTip = QStringLiteral("计算结果已过期，请重新计算");

// One value for each row of changesMarkStale_data(), carried out by the switch in
// changesMarkStale(). The copy test uses T1 and DeleteSegment again with steps of its own.
enum class Change {
    AddSegment,
    ModifySegment,
    DeleteSegment,
    MoveSegment,
    PasteSegment,
    Undo,
    LoadFile,
    OtherCity,
    OtherFormula,
    T1,
    DefaultPeriod,
    Material,
    DefaultSlope,
    InnerDiameter,
    CheckLimits,
    MinimumCover,
    OwnFormulas,
    SaveFile,
    SelectRow,
};
} // namespace
// Lets QTest::addColumn and QFETCH carry a Change in a QVariant. The macro specializes a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestGuiStale : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_homeDir; // one per test: no settings kept from the one before
    // A modal dialog blocks the test function in its own event loop. This timer keeps firing in
    // that loop, which is how dialogs get answered.
    QTimer m_modal;
    // Answers in the order the dialogs will open, one for each modal window. They are queued
    // before the action that opens the dialog, because that call returns after the dialog is
    // closed.
    QList<std::function<void(QWidget *)>> m_handlers;
    // Title and text of message boxes, in the order shown; other kinds of dialog are not recorded
    // here.
    QStringList m_seen;
    // Modal windows that came up while no answer was queued. cleanup() fails the test if there are
    // any.
    QStringList m_unexpected;
    // The window already dealt with, so that later ticks leave it alone while it closes. As a
    // QPointer it turns null when the window is destroyed, and a new dialog at the same address is
    // not taken for the old one.
    QPointer<QWidget> m_lastModal;

    // Owns the window. The two pointers below are borrowed from it in init() and are dangling once
    // cleanup() has reset it.
    std::unique_ptr<TFormStormCalc> m_w;
    DetailCalcPanel *m_panel = nullptr;
    DetailCalcController *m_ctl = nullptr;

    void onModal()
    {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m == m_lastModal) // any modal window: one nobody expects (a preview) is closed
            return;
        // Set before the handler runs: if a handler spins the event loop, the next tick finds the
        // same window and returns, and does not use up another answer.
        m_lastModal = m;
        if (auto *box = qobject_cast<QMessageBox *>(m))
            m_seen << box->windowTitle() + QLatin1Char('|') + box->text();
        if (!m_handlers.isEmpty()) {
            // The handler leaves the queue before it is called, so a dialog opened meanwhile gets
            // the next one.
            m_handlers.takeFirst()(m);
            return;
        }
        m_unexpected << m->objectName() + QLatin1Char(':') + m->property("text").toString();
        // Closing lets the blocked call return, so the test goes on to a failure in cleanup() and
        // does not hang.
        m->close();
    }
    // Answers the next message box with the button of this caption.
    void answer(const QString &caption)
    {
        // The box is searched by button text, for buttons such as 重新计算 that the program captions
        // itself. Each way out of the handler presses a button or closes the window, since one
        // left open would block the test.
        m_handlers << [caption](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            if (!box)
                m->close(); // fail, do not wait
            QVERIFY2(box, "a message box was expected");
            for (QAbstractButton *b : box->buttons())
                if (b->text() == caption) {
                    // The click waits for the next turn of the event loop, so the handler has
                    // returned before the box starts to close.
                    QTimer::singleShot(0, b, &QAbstractButton::click);
                    return;
                }
            box->close();
            QFAIL(qPrintable(QStringLiteral("no button ") + caption));
        };
    }
    // For boxes with Qt's standard buttons, which are found by role and so do not depend on the
    // translated caption.
    void answer(QMessageBox::StandardButton button)
    {
        m_handlers << [button](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            if (!box)
                m->close();
            QVERIFY2(box, "a message box was expected");
            QTimer::singleShot(0, box->button(button), &QAbstractButton::click);
        };
    }
    // Queues the path for the next file dialog. Any other window is closed first and then
    // reported, so the blocked call can return.
    void choose(const QString &path)
    {
        m_handlers << [=](QWidget *m) {
            auto *d = qobject_cast<QFileDialog *>(m);
            if (!d)
                m->close();
            QVERIFY2(d, "a file dialog was expected");
            AnswerFileDialog(d, path);
        };
    }

    // Searches all descendants of the window by object name. If there is no match, the warning
    // gives the name and the result is null.
    template <class T = QWidget> T *find(const char *name) const
    {
        T *c = m_w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no widget %s", name);
        return c;
    }
    // The live table of the panel, not a copy: what is read after a calculation or an edit is the
    // new state.
    SegmentTable &table() const { return m_panel->segments(); }
    // The tags as the tests use them: 1 opens the entry dialog, 2 saves the segments, 3 loads
    // them, 4 calculates and 5 exports the workbook.
    void click(int tag) { QTest::mouseClick(m_panel->button(tag), Qt::LeftButton); }
    // Empties the field with Backspace before typing, so an empty text clears it too.
    static void setText(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    // Expects the entry dialog to be open, through button 1 or ModifyDetailData(). The same button
    // commits a new segment and a changed one, and the dialog stays open for the next call.
    void enter(const QString &length, const QString &area, const QString &runoff, const QString &slope)
    {
        TFormAddDetailData *d = m_ctl->dialog();
        QVERIFY(d && d->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(d));
        // Units go first so that the numbers typed below count as metres and square metres,
        // whatever the dialog was left with.
        d->cbb_PipeLengthUnit->setCurrentText(QStringLiteral("m"));
        d->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("m2"));
        setText(d->edt_PipeLength, length);
        setText(d->edt_WaterArea, area);
        setText(d->edt_JingLiuXiShu, runoff);
        setText(d->EditHengGuanPoDu, slope);
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
    }
    void activateMain()
    {
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // The entry dialog gives way when the main window becomes active. Waiting for that keeps
        // it from lying over the buttons the tests click next.
        if (m_ctl->dialog())
            QTRY_VERIFY(!m_ctl->dialog()->isVisible());
    }
    // The line most tests start from, in table rows 1 to 4. The lengths add up to 40 + 55.5 + 30 +
    // 62 = 187.5 m, and later checks rely on these numbers.
    void enterFourSegments()
    {
        click(1);
        enter(QStringLiteral("40"), QStringLiteral("2500"), QStringLiteral("0.65"), QStringLiteral("5"));
        enter(QStringLiteral("55.5"), QStringLiteral("4000"), QStringLiteral("0.9"), QStringLiteral("4"));
        enter(QStringLiteral("30"), QStringLiteral("1800"), QStringLiteral("0.5"), QStringLiteral("3.5"));
        enter(QStringLiteral("62"), QStringLiteral("6000"), QStringLiteral("0.7"), QStringLiteral("3"));
        activateMain();
        QCOMPARE(table().segmentCount(), 4);
    }
    // Searches the city list of the province selected at the moment, so the province has to be
    // picked first, as init() does with 四川.
    void selectCity(const QString &city)
    {
        auto *list = find<QListWidget>("ListBoxCity");
        list->setCurrentItem(list->findItems(city, Qt::MatchExactly).value(0));
        QCOMPARE(list->currentItem()->text(), city);
    }
    // What the window shows of the line's results: out of date or current.
    bool shownStale() const
    {
        // Reads the view's model, not the segment table, because the marking is a matter of
        // display. One calculated cell and one typed cell stand for their kinds.
        const QAbstractItemModel *model = m_panel->table()->model();
        const QModelIndex q = model->index(0, SegmentColumn::Intensity);
        const QModelIndex length = model->index(0, SegmentColumn::Length);
        // Takes both the tooltip and a colour of its own; a cell with just one of them does not
        // count as greyed.
        const bool greyed = model->data(q, Qt::ToolTipRole).toString() == kStaleTip &&
                            model->data(q, Qt::ForegroundRole).isValid();
        // Typed cells stay as they are.
        if (model->data(length, Qt::ToolTipRole).toString() == kStaleTip)
            return !greyed;
        // isHidden() asks whether the label itself was hidden, so the answer does not depend on
        // its parents being on screen.
        const bool line = !m_panel->staleLabel()->isHidden() && m_panel->staleLabel()->text() == kStaleTip;
        const bool total = m_panel->totalPipeLength()->toolTip() == kStaleTip;
        if (greyed != line || line != total)
            return !greyed; // shown neither way: fails either expectation
        return greyed;
    }
    // The command line's results for the saved line at 四川 and the city.
    QJsonArray cliRows(const QString &input, const QString &city)
    {
        QProcess cli;
        // The conditions have to match those of the window: t1 10, slope 3.0 and material index 8.
        // The tests do not create none.txt, so no formulas of the user's own come in.
        cli.start(kCli, {QStringLiteral("detail"), input, QStringLiteral("--province"),
                         QStringLiteral("四川"), QStringLiteral("--city"), city,
                         QStringLiteral("--catalogue"), kGuiWindowDb, QStringLiteral("--user-file"),
                         m_homeDir->filePath(QStringLiteral("none.txt")), QStringLiteral("--t1"),
                         QStringLiteral("10"), QStringLiteral("--slope"), QStringLiteral("3.0"),
                         QStringLiteral("--material-index"), QStringLiteral("8"), QStringLiteral("--json")});
        // A timeout or a failed run gives an empty array, which the caller notices when it checks
        // for four rows.
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(cli.readAllStandardOutput())
            .object()
            .value(QStringLiteral("rows"))
            .toArray();
    }
    // The segment rows of a workbook as openpyxl reads them.
    QJsonObject workbookRows(const QString &xlsx)
    {
        QProcess py;
        // A separate program reads the file, so the workbook is not checked with the code that
        // wrote it. The rows come back keyed by their number in the sheet.
        py.start(Python(), {QStringLiteral(RL_FIXTURES "/detail/read_xlsx.py"), xlsx});
        if (!py.waitForFinished(60000) || py.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(py.readAllStandardOutput())
            .object()
            .value(QStringLiteral("rows"))
            .toObject();
    }

  private Q_SLOTS:
    // Connected once for the whole run; init() and cleanup() start and stop the timer around each
    // test.
    void initTestCase() { connect(&m_modal, &QTimer::timeout, this, &TestGuiStale::onModal); }
    // Runs before each test and each data row, so all of them start with a fresh home directory, a
    // new window and empty queues. What one row changes cannot reach the next.
    void init()
    {
        m_handlers.clear();
        m_seen.clear();
        m_unexpected.clear();
        // Started before the window is built, so that a dialog during startup is caught as well.
        m_modal.start(20);
        m_homeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_homeDir->isValid());
        // The window is created after these are set; settings looked up through them belong to
        // this test alone.
        qputenv("HOME", m_homeDir->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_homeDir->path() + QStringLiteral("/config")).toLocal8Bit());
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_homeDir->path() + QStringLiteral("/自定义暴雨强度公式.txt");
        m_w = std::make_unique<TFormStormCalc>(o);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        QVERIFY(QTest::qWaitFor([&] { return m_w->Started(); }, 15000));
        auto *provinces = find<QListWidget>("ListBoxProvince");
        provinces->setCurrentItem(provinces->findItems(QStringLiteral("四川"), Qt::MatchExactly).value(0));
        selectCity(QStringLiteral("成都"));
        QTest::mouseClick(find<QRadioButton>("RadioButton4"), Qt::LeftButton);
        // Fetched after the mode has been switched with RadioButton4. Both belong to the window
        // and are replaced for the next test.
        m_ctl = m_w->DetailControl();
        m_panel = m_ctl->panel();
        activateMain();
    }
    void cleanup()
    {
        // Marks the segments as saved, so that there are no unsaved edits to ask about when the
        // window goes. The timer runs until after that, to catch a dialog even then.
        m_ctl->undoStack()->setClean();
        m_w.reset();
        m_modal.stop();
        // After a failure the leftover answers are a consequence of it, so they are not reported
        // on top.
        if (!QTest::currentTestFailed()) {
            QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(QLatin1Char('|'))));
            QVERIFY2(m_handlers.isEmpty(), "an expected dialog did not open");
        }
    }

    // After a calculation, each change the results were made from marks them out of date; 计 算
    // makes them current again. Saving the inputs or selecting a row changes nothing.
    void changesMarkStale_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("stale");
        QTest::newRow("add a segment") << Change::AddSegment << true;
        QTest::newRow("modify a segment") << Change::ModifySegment << true;
        QTest::newRow("delete a segment") << Change::DeleteSegment << true;
        QTest::newRow("move a segment up") << Change::MoveSegment << true;
        QTest::newRow("paste a segment") << Change::PasteSegment << true;
        // A calculation is itself a step on the undo stack, and taking it back takes the results
        // with it.
        QTest::newRow("undo the calculation") << Change::Undo << true;
        QTest::newRow("load a segment file") << Change::LoadFile << true;
        QTest::newRow("another city") << Change::OtherCity << true;
        QTest::newRow("another formula") << Change::OtherFormula << true;
        QTest::newRow("t1") << Change::T1 << true;
        QTest::newRow("default P") << Change::DefaultPeriod << true;
        QTest::newRow("material") << Change::Material << true;
        QTest::newRow("default slope") << Change::DefaultSlope << true;
        QTest::newRow("inner diameter") << Change::InnerDiameter << true;
        // A new limit calculates the line again (its checks and, by the floor option, its sizes).
        QTest::newRow("check limits") << Change::CheckLimits << false;
        // Kept with the line's elevations, but a limit of the checks.
        QTest::newRow("minimum cover") << Change::MinimumCover << true;
        QTest::newRow("own formulas edited") << Change::OwnFormulas << true;
        QTest::newRow("save the segment file") << Change::SaveFile << false;
        QTest::newRow("select a row") << Change::SelectRow << false;
    }
    void changesMarkStale()
    {
        QFETCH(Change, change);
        QFETCH(bool, stale);
        enterFourSegments();
        // A line that was typed but not calculated counts as out of date too, so the first export
        // has to calculate as well.
        QVERIFY(m_ctl->isStale()); // never calculated
        QVERIFY(shownStale());
        click(4);
        QVERIFY(!m_ctl->isStale());
        QVERIFY(!shownStale());
        const QString saved = m_homeDir->filePath(QStringLiteral("line.txt"));

        switch (change) {
        case Change::AddSegment:
            click(1);
            enter(QStringLiteral("20"), QStringLiteral("1000"), QStringLiteral("0.6"), QStringLiteral("3"));
            activateMain();
            break;
        case Change::ModifySegment:
            // The command works on the selected row, so the selection comes first. Row 2 is the
            // segment of 55.5 m, which becomes 70.00 as the table formats it.
            m_panel->selectRow(2);
            m_ctl->ModifyDetailData();
            enter(QStringLiteral("70"), QStringLiteral("4000"), QStringLiteral("0.9"), QStringLiteral("4"));
            activateMain();
            QCOMPARE(table().cell(2, SegmentColumn::Length), QStringLiteral("70.00"));
            break;
        case Change::DeleteSegment:
            m_panel->selectRow(2);
            // Queued ahead of the call, which does not return until the confirmation is answered.
            answer(QMessageBox::Ok);
            m_ctl->DeleteDetailRow();
            QCOMPARE(table().segmentCount(), 3);
            break;
        case Change::MoveSegment:
            m_panel->selectRow(3);
            m_ctl->MoveDetailRowUp();
            break;
        case Change::PasteSegment:
            m_panel->selectRow(1);
            // With row 1 selected one segment is copied, so the paste takes the line from four
            // segments to five.
            m_ctl->CopySegments();
            m_ctl->PasteSegments();
            QCOMPARE(table().segmentCount(), 5);
            break;
        case Change::Undo:
            // Nothing was edited since the calculation, so the step taken back is the calculation.
            m_ctl->undoStack()->undo();
            break;
        case Change::LoadFile:
            // The file holds the very inputs that are in the table. Loading it still makes the
            // results out of date: the load counts, not a difference in the values.
            SaveDetailData(table(), saved);
            // Three dialogs follow one click, and the answers are queued in the order in which
            // they open: the warning about losing data, the question about saving, then the file
            // dialog.
            answer(QMessageBox::Ok); // 载入数据会使现有的数据丢失，继续吗？
            answer(QMessageBox::No); // 管段数据已修改，是否保存？
            choose(saved);
            click(3);
            QCOMPARE(table().segmentCount(), 4);
            break;
        case Change::OtherCity:
            selectCity(QStringLiteral("绵阳"));
            break;
        case Change::OtherFormula: {
            auto *provinces = find<QListWidget>("ListBoxProvince");
            provinces->setCurrentItem(
                provinces->findItems(QStringLiteral("北京"), Qt::MatchExactly).value(0));
            selectCity(QStringLiteral("北京"));
            // Calculated again at 北京, because the new province and city had already made the line
            // out of date. Without this step the change of formula would prove nothing.
            click(4);
            QVERIFY(!m_ctl->isStale());
            auto *formulas = find<QComboBox>("ComboBoxFormulaInCity");
            QVERIFY(formulas && formulas->count() >= 2);
            // Picks an entry other than the current one: from 0 it goes to 1, and from any other
            // index to 0.
            formulas->setCurrentIndex(formulas->currentIndex() == 0 ? 1 : 0);
            break;
        }
        case Change::T1:
            setText(find<QLineEdit>("EditStormTime"), QStringLiteral("12"));
            break;
        case Change::DefaultPeriod:
            setText(find<QLineEdit>("EditRepeatYear"), QStringLiteral("5"));
            break;
        case Change::Material: {
            auto *pipe = find<QComboBox>("cbb_Pipe");
            pipe->setCurrentIndex(pipe->currentIndex() == 0 ? 1 : 0);
            break;
        }
        case Change::DefaultSlope:
            setText(find<QLineEdit>("EditHengGuanPoDu"), QStringLiteral("4.0"));
            break;
        case Change::InnerDiameter:
            find<QCheckBox>("chk_CalcByInner")->toggle();
            break;
        case Change::CheckLimits: {
            // Default limits with one value changed. They are applied through the window, which
            // calculates at once, so this row expects a current line.
            DesignCheckSettings limits;
            limits.minVelocity = 0.9;
            m_w->applyDesignCheckSettings(limits);
            break;
        }
        case Change::MinimumCover:
            // This dialog needs a value before it is confirmed, so it gets its own handler in
            // place of answer().
            m_handlers << [](QWidget *m) {
                auto *d = qobject_cast<LineElevationDialog *>(m);
                if (!d)
                    m->close();
                QVERIFY2(d, "the elevation dialog was expected");
                d->edt_MinCover->setText(QStringLiteral("0.9"));
                QTimer::singleShot(0, d->btn_Ok, &QAbstractButton::click);
            };
            m_ctl->EditLineElevation();
            // Only the cover was entered. The line has no elevations, which shows that the limit
            // by itself puts the results out of date.
            QVERIFY(!table().hasElevations());
            break;
        case Change::OwnFormulas: {
            // Another city's formula hidden, in a dialog of its own: the window shows the change
            // once it is active again.
            QDialog editor(m_w.get());
            // The editor has to be active first, so that the main window really is activated
            // afterwards and looks at the formulas again.
            editor.show();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            m_w->Engine().UserFile().Delete(QStringLiteral("9"));
            editor.hide();
            activateMain();
            break;
        }
        case Change::SaveFile: {
            // The bare inputs as SaveDetailData() writes them, kept as bytes for a comparison with
            // what the save button writes.
            const QByteArray before = [&] {
                SaveDetailData(table(), m_homeDir->filePath(QStringLiteral("direct.txt")));
                return ReadAll(m_homeDir->filePath(QStringLiteral("direct.txt")));
            }();
            choose(saved);
            click(2);
            // The inputs as the format writes them, then the line's calculation conditions.
            const QByteArray written = ReadAll(saved);
            QVERIFY(written.startsWith(before));
            QVERIFY(written.mid(before.size()).startsWith(ToGbk(QStringLiteral("管线计算条件,"))));
            // Exactly one line more than the bare inputs, so the conditions take a single line and
            // no segment is repeated.
            QCOMPARE(written.count("\r\n"), before.count("\r\n") + 1);
            break;
        }
        case Change::SelectRow:
            m_panel->selectRow(3);
            break;
        }
        // The controller knows its state at once, while the display may catch up when the window
        // is active again; hence a plain comparison here and a retrying one below.
        QCOMPARE(m_ctl->isStale(), stale);
        QTRY_COMPARE(shownStale(), stale); // the focus comes back to the window after a dialog
        // Whatever the change was, one calculation makes the line current. For the rows that
        // expect no change it must do no harm.
        click(4);
        QVERIFY(!m_ctl->isStale());
        QVERIFY(!shownStale());
    }

    // Calculated for 成都, then 绵阳 picked: 输出结果 asks first; 取消 writes nothing, 重新计算
    // calculates and writes the workbook of the line at 绵阳.
    void exportAfterOtherCityAsks()
    {
        UrlCatcher catcher;
        // Takes the finished file when the program opens it, so no viewer starts on the machine
        // that runs the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        enterFourSegments();
        const QString input = m_homeDir->filePath(QStringLiteral("four.txt"));
        // Saved before the calculation: the command line gets the inputs alone and has to work out
        // the results itself.
        SaveDetailData(table(), input);
        click(4);
        // Table row 1 is the first segment. Its intensity at 成都 is kept to prove further down that
        // the two cities differ.
        const QString chengdu = table().cell(1, SegmentColumn::Intensity);
        selectCity(QStringLiteral("绵阳"));

        const QString xlsx = m_homeDir->filePath(QStringLiteral("result.xlsx"));
        // One answer and no path: if a file dialog opened after 取消, it would be unexpected and
        // fail the test in cleanup().
        answer(QStringLiteral("取消"));
        click(5);
        QCOMPARE(m_seen.value(0), kStaleQuestion);
        QVERIFY(!QFileInfo::exists(xlsx));
        QVERIFY(m_ctl->isStale());

        // Two dialogs this time, the question and then the file dialog, answered in that order.
        answer(QStringLiteral("重新计算"));
        choose(xlsx);
        click(5);
        // The catcher is a local object, so the handler is removed before it goes out of scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(QFileInfo::exists(xlsx));
        QVERIFY(!m_ctl->isStale());

        const QJsonArray expected = cliRows(input, QStringLiteral("绵阳"));
        QCOMPARE(expected.size(), 4);
        // Guards the comparison below: if both cities gave the same intensity, a workbook with the
        // old results would pass.
        QVERIFY(expected.at(0).toArray().at(SegmentColumn::Intensity).toString() != chengdu);
        const QJsonObject rows = workbookRows(xlsx);
        for (int r = 0; r < 4; ++r) {
            // The first segment stands in sheet row 14, so the four of them take rows 14 to 17.
            // The column numbers are those of the table.
            const QJsonArray values =
                rows.value(QString::number(r + 14)).toObject().value(QStringLiteral("values")).toArray();
            // One column for the area passed on and two that depend on the formula. They are
            // compared as numbers, so the formatting of the text does not matter.
            for (int c : {int(SegmentColumn::TransferredArea), int(SegmentColumn::Intensity),
                          int(SegmentColumn::DesignFlow)})
                QCOMPARE(values.at(c).toDouble(), expected.at(r).toArray().at(c).toString().toDouble());
        }
    }

    // A segment deleted after the calculation: the workbook, the PDF sheet and print ask first;
    // 重新计算 exports the line without it.
    void exportAfterDeleteAsks()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        enterFourSegments();
        click(4);
        m_panel->selectRow(2);
        answer(QMessageBox::Ok);
        m_ctl->DeleteDetailRow();
        // Row 2 is now the former third segment, still with the area from before: 2500 + 4000 =
        // 6500 m² from upstream. Calculated again, 2500 m² is left.
        const QString stalePassed = table().cell(2, SegmentColumn::TransferredArea);

        answer(QStringLiteral("取消"));
        find<QAction>("menu_ExportSheetPdf")->trigger();
        answer(QStringLiteral("取消"));
        find<QAction>("menu_PrintSheet")->trigger();
        // The whole list is compared, so each export asked once and the deletion once, and no
        // other message box came up.
        QCOMPARE(m_seen, (QStringList{QStringLiteral("删除|确定要删除管段“2-3”吗？"), kStaleQuestion,
                                      kStaleQuestion}));

        const QString pdf = m_homeDir->filePath(QStringLiteral("sheet.pdf"));
        answer(QStringLiteral("重新计算"));
        choose(pdf);
        find<QAction>("menu_ExportSheetPdf")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(!m_ctl->isStale());
        // The new second segment passes on the first one's area only.
        QVERIFY(table().cell(2, SegmentColumn::TransferredArea) != stalePassed);
        QCOMPARE(table().cell(2, SegmentColumn::TransferredArea), table().cell(1, SegmentColumn::OwnArea));
        // 40 + 30 + 62 = 132: the deleted segment had 55.5 m.
        QCOMPARE(find<QLineEdit>("edt_TotalPipeLength")->text(), QStringLiteral("132.00"));
    }

    // A recalculation that fails shows its error, exports nothing and leaves the line out of date.
    void failedRecalculationExportsNothing()
    {
        enterFourSegments();
        click(4);
        // Written straight into the table, past the entry dialog. The area is so large that no
        // diameter of the material can carry the flow, which makes the calculation fail.
        table().setCell(3, SegmentColumn::OwnArea, QStringLiteral("900.0000"));
        selectCity(QStringLiteral("绵阳"));
        // The question about recalculating comes first, then the error box. No path is queued,
        // because the export must stop there.
        answer(QStringLiteral("重新计算"));
        answer(QMessageBox::Ok);
        click(5);
        QCOMPARE(m_seen.value(0), kStaleQuestion);
        QVERIFY2(m_seen.value(1).contains(QStringLiteral("流量超出了所选管材的管径上限")),
                 qPrintable(m_seen.value(1)));
        // File dialogs are not recorded in m_seen, but with no answer left one would land in
        // m_unexpected and fail cleanup().
        QCOMPARE(m_seen.size(), 2); // no file dialog
        QVERIFY(m_ctl->isStale());
        QVERIFY(shownStale());
    }

    // The comparison's workbook of an out-of-date line asks too; 取消 writes nothing.
    void comparisonExportAsks()
    {
        enterFourSegments();
        click(4);
        find<QAction>("menu_MultiPeriod")->trigger();
        auto *comparison = m_w->findChild<MultiPeriodDialog *>();
        // The comparison is calculated while the line is current, so it has segments to export.
        // The city is changed afterwards, with the dialog still open.
        QVERIFY(comparison && !comparison->result().segments.isEmpty());
        selectCity(QStringLiteral("绵阳"));
        answer(QStringLiteral("取消"));
        comparison->btn_ExportXlsx->click();
        // One question and nothing else: the comparison goes through the same check as the exports
        // of the main window.
        QCOMPARE(m_seen, QStringList{kStaleQuestion});
        comparison->close();
    }

    // 复制 of a line out of date copies its inputs and leaves the results out (a paste into a
    // spreadsheet would show them as the line's); current again, the results go along.
    void copyOfStaleLineLeavesOutResults_data()
    {
        // One change to an input and one to the segments, since both have to leave the results out
        // of the copy.
        QTest::addColumn<Change>("change");
        QTest::newRow("t1") << Change::T1;
        QTest::newRow("delete a segment") << Change::DeleteSegment;
    }
    void copyOfStaleLineLeavesOutResults()
    {
        QFETCH(Change, change);
        enterFourSegments();
        click(4);
        auto copied = [&](int row, int column) {
            m_panel->table()->clearSelection();
            m_panel->action("mni_Copy")->trigger();
            const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
            const QStringList header = lines.value(0).split(QLatin1Char('\t'));
            const qsizetype at = header.indexOf(SegmentColumnOf(column).header());
            return at < 0 ? QStringLiteral("(no column)")
                          : lines.value(row).split(QLatin1Char('\t')).value(at);
        };
        const QString q = table().cell(1, SegmentColumn::Intensity);
        QVERIFY(!q.isEmpty());
        // The results do go along while the line is current. Without this check the empty cells
        // below could come from a copy that leaves them out every time.
        QCOMPARE(copied(1, SegmentColumn::Intensity), q);
        if (change == Change::T1) {
            setText(find<QLineEdit>("EditStormTime"), QStringLiteral("12"));
        } else {
            m_panel->selectRow(2);
            answer(QMessageBox::Ok);
            m_ctl->DeleteDetailRow();
        }
        QVERIFY(m_ctl->isStale());
        for (const int column : {int(SegmentColumn::Intensity), int(SegmentColumn::DesignFlow),
                                 int(SegmentColumn::TransferredArea), int(SegmentColumn::DesignDiameter)})
            QCOMPARE(copied(1, column), QString());
        QCOMPARE(copied(1, SegmentColumn::Length), table().cell(1, SegmentColumn::Length));
        // Row 2 exists in both cases, since deleting one of four segments leaves three.
        QCOMPARE(copied(2, SegmentColumn::Slope), table().cell(2, SegmentColumn::Slope));
        click(4);
        QVERIFY(!m_ctl->isStale());
        QCOMPARE(copied(1, SegmentColumn::Intensity), table().cell(1, SegmentColumn::Intensity));
    }

    // The findings of results out of date are greyed with them, and say why.
    void checkListGreyedWhenStale()
    {
        enterFourSegments();
        // A minimum velocity no segment reaches: every segment has a finding.
        DesignCheckSettings checks = m_w->designCheckSettings();
        checks.minVelocity = 50;
        // Applied before the calculation, so the findings made by button 4 already use the new
        // limit.
        m_w->applyDesignCheckSettings(checks);
        click(4);
        QListWidget *list = m_panel->checkList();
        QVERIFY(list->count() > 0);
        // The colour of a current finding, kept to check that it comes back after the last
        // calculation.
        const QColor current = list->item(0)->foreground().color();
        // The stale grey has to differ from the normal colour, or the checks below could not tell
        // the two states apart.
        QVERIFY(current != QColor(0x90, 0x90, 0x90));
        QVERIFY(list->item(0)->toolTip().isEmpty());
        setText(find<QLineEdit>("EditStormTime"), QStringLiteral("12"));
        QVERIFY(m_ctl->isStale());
        for (int i = 0; i < list->count(); ++i) {
            QCOMPARE(list->item(i)->foreground().color(), QColor(0x90, 0x90, 0x90));
            QCOMPARE(list->item(i)->toolTip(), kStaleTip);
        }
        click(4);
        // The list was filled again by the calculation, so the item is fetched anew and not kept
        // from before.
        QCOMPARE(list->item(0)->foreground().color(), current);
        QVERIFY(list->item(0)->toolTip().isEmpty());
    }
};

// Supplies main() with a QApplication. The moc file below covers both Q_OBJECT classes defined
// here, the test and UrlCatcher.
QTEST_MAIN(TestGuiStale)
#include "test_gui_stale.moc"
