// The detailed mode in the window, driven through its real widgets offscreen: the segment dialog,
// the table's popup menu and keys, the five buttons with their file dialogs, undo and redo, paste
// and copy, and the question about unsaved segments. Results are compared with the command line's.
#include "ModalAnswer.h"
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/window/AppSettings.h"
#include "app/window/CataloguePanel.h"
#include "app/window/InputPanel.h"
#include "app/window/UnitStormCalc.h"
#include "detail/DetailDataFile.h"
#include "detail/SegmentTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <memory>

namespace
{
using Rows = QList<QStringList>; // segment rows (table rows 1..n), all 19 cells

// Stands in for the system's default program: remembers what the window asked it to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    // URLs in the order they were handed over, so a test can check that exactly one file was
    // opened.
    QList<QUrl> opened;
  public Q_SLOTS:
    // QDesktopServices calls the handler by the name "open" through the meta-object system, so
    // this has to stay a slot of a Q_OBJECT class with a single QUrl parameter.
    void open(const QUrl &url) { opened << url; }
};
} // namespace

class TestGuiDetail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Modal windows (message boxes, file dialogs) are answered by the next queued handler; one
    // that nobody expects is recorded and closed, so a test fails instead of waiting.
    QTimer m_modal;
    // Used first in, first out, so the queue must match the order in which the dialogs open.
    // cleanup() fails a passed test that leaves a handler here.
    QList<std::function<void(QWidget *)>> m_handlers;
    QStringList m_seen; // texts of the message boxes answered or closed
    QStringList m_unexpected;
    // The dialog already dealt with. A QPointer turns null when the dialog is destroyed, so a
    // later dialog that happens to get the same address is not taken for the old one.
    QPointer<QWidget> m_lastModal;

    // The window owns the widgets behind the two pointers below; they are fetched again in init()
    // and must not be used after cleanup() has reset this.
    std::unique_ptr<TFormStormCalc> m_w;
    DetailCalcPanel *m_panel = nullptr;
    DetailCalcController *m_ctl = nullptr;

    // Runs on each tick of m_modal, also while a dialog's nested event loop is running, which is
    // what lets a single-threaded test answer a dialog that blocks it.
    void onModal()
    {
        QWidget *m = QApplication::activeModalWidget();
        // A dialog stays active for some ticks after it was answered, so the same one is skipped.
        // Modal windows of other kinds are left open, since the tests work in them directly.
        if (!m || m == m_lastModal || !(m->inherits("QMessageBox") || m->inherits("QFileDialog")))
            return;
        // Set before the handler runs, so a tick that arrives while this dialog is still closing
        // cannot spend the next handler on it.
        m_lastModal = m;
        // Recorded as "title|text" before any handler runs, for expected and unexpected boxes
        // alike. File dialogs add nothing, which matters where a test counts back from the end of
        // the list.
        if (auto *box = qobject_cast<QMessageBox *>(m))
            m_seen << box->windowTitle() + QLatin1Char('|') + box->text();
        if (!m_handlers.isEmpty()) {
            // The handler leaves the queue before it is called, so a tick during the call would
            // find the next one at the front.
            m_handlers.takeFirst()(m);
            return;
        }
        // A file dialog has no "text" property, so its entry ends after the colon; a message box
        // is reported with its text.
        m_unexpected << m->objectName() + QLatin1Char(':') + m->property("text").toString();
        m->close();
    }
    // Answers the next message box with a button.
    void answer(QMessageBox::StandardButton button)
    {
        // The click is posted to the event loop instead of being made here, so onModal() has
        // returned before the box starts to close. The button must be one that the box really
        // offers.
        m_handlers << [button](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            QVERIFY2(box, "a message box was expected");
            QTimer::singleShot(0, box->button(button), &QAbstractButton::click);
        };
    }
    // Chooses a file in the next file dialog (or cancels it for an empty path).
    void choose(const QString &path, QString *objectName = nullptr, QStringList *filters = nullptr)
    {
        // The two output pointers are copied and written later, when the dialog appears, so the
        // caller's variables must still exist then.
        m_handlers << [=](QWidget *m) {
            auto *d = qobject_cast<QFileDialog *>(m);
            QVERIFY2(d, "a file dialog was expected");
            // Name and filters are read before the dialog is answered, and so are available for a
            // cancelled dialog too.
            if (objectName)
                *objectName = d->objectName();
            if (filters)
                *filters = d->nameFilters();
            if (path.isEmpty()) {
                QTimer::singleShot(0, d, &QDialog::reject);
                return;
            }
            AnswerFileDialog(d, path);
        };
    }

    template <class T = QWidget> T *find(const char *name) const
    {
        // Looks through all descendants of the main window, actions included. A name that does not
        // exist gives null, and the warning tells which one it was before the caller uses the
        // result.
        T *c = m_w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no widget %s", name);
        return c;
    }
    QTableView *grid() const { return m_panel->table(); }
    SegmentTable &table() const { return m_panel->segments(); }
    // Null until the segment dialog has been opened for the first time; turnToMainWindow() depends
    // on being able to test for that.
    TFormAddDetailData *dialog() const { return m_ctl->dialog(); }

    Rows rows() const
    {
        // Table row 0 holds no segment and is skipped, so index k of the result is table row k +
        // 1. The list is a copy and serves as a snapshot to compare with after an operation.
        Rows out;
        for (int r = 1; r < table().rowCount(); ++r)
            out << table().rowCells(r);
        return out;
    }
    QStringList column(int c) const
    {
        // Uses the same offset as rows(): the first entry belongs to table row 1.
        QStringList out;
        for (int r = 1; r < table().rowCount(); ++r)
            out << table().cell(r, c);
        return out;
    }
    QStringList grab(const Rows &rs, int c) const
    {
        // Does for a saved snapshot what column() does for the live table, so the two results can
        // be compared directly.
        QStringList out;
        for (const QStringList &r : rs)
            out << r.at(c);
        return out;
    }

    // The tags are 1 add, 2 save, 3 load, 4 calculate and 5 export. Saving, loading and some other
    // cases open dialogs, whose answers must be queued before the click.
    void click(int tag) { QTest::mouseClick(m_panel->button(tag), Qt::LeftButton); }
    static void setText(QLineEdit *e, const QString &text)
    {
        // The text goes in by keyboard because QLineEdit::setText() would pass by the key handling
        // under test. Characters that the field refuses are dropped on the way: "ab" typed into
        // the area field leaves it empty.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    // Types a segment into the open dialog (units as given) and presses its button.
    void enter(const QString &length, const QString &area, const QString &runoff, const QString &slope,
               const QString &lengthUnit = QStringLiteral("m"),
               const QString &areaUnit = QStringLiteral("m2"), const QString &period = {})
    {
        // The dialog must already be open, in whichever operation the caller chose; adding,
        // modifying and inserting share the same fields and button.
        TFormAddDetailData *d = dialog();
        QVERIFY(d && d->isVisible());
        // Typing depends on keyboard focus, which a widget gets only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(d));
        // Units are set before the numbers, so whatever a change of unit does to the fields, the
        // typed numbers are the last word.
        d->cbb_PipeLengthUnit->setCurrentText(lengthUnit);
        d->cbb_WaterAreaUnit->setCurrentText(areaUnit);
        setText(d->edt_PipeLength, length);
        setText(d->edt_WaterArea, area);
        setText(d->edt_JingLiuXiShu, runoff);
        setText(d->EditHengGuanPoDu, slope);
        // An empty period leaves the field as it is, so a segment can take over the return period
        // of the one entered before it.
        if (!period.isEmpty())
            setText(d->edt_RepeatYear, period);
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
    }
    // Four segments of a line, in metres and square metres.
    void enterFourSegments()
    {
        // These values are relied on further down: lengths 40 + 55.5 + 30 + 62 = 187.5 m and areas
        // 0.25 + 0.4 + 0.18 + 0.6 = 1.43 ha. Each entry is one undo step, so the stack holds four
        // afterwards.
        click(1);
        enter(QStringLiteral("40"), QStringLiteral("2500"), QStringLiteral("0.65"), QStringLiteral("5"));
        enter(QStringLiteral("55.5"), QStringLiteral("4000"), QStringLiteral("0.9"), QStringLiteral("4"));
        enter(QStringLiteral("30"), QStringLiteral("1800"), QStringLiteral("0.5"), QStringLiteral("3.5"));
        enter(QStringLiteral("62"), QStringLiteral("6000"), QStringLiteral("0.7"), QStringLiteral("3"));
        // The dialog stays open from one entry to the next; it is hidden here so that the tests
        // start with the main window active.
        turnToMainWindow();
        QCOMPARE(table().segmentCount(), 4);
    }
    // Rows count from 1 as in SegmentTable, one more than the row of the grid's model.
    void selectRow(int row) { m_panel->selectRow(row); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        // The window that holds the grid at the moment, which need not be the main window: the
        // table can also be shown enlarged.
        QWidget *window = grid()->window();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        grid()->setFocus();
        // The key is sent to the native window, not straight to the grid, so it takes the path of
        // a real key press, shortcuts included. Ctrl is the default modifier; F11 has to be sent
        // with none.
        QTest::keyClick(grid()->window()->windowHandle(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    // The user clicks into the main window: the dialog hides.
    void turnToMainWindow()
    {
        activateMain();
        // Hiding follows the change of active window with some delay, so it is polled. There is
        // nothing to wait for if the dialog was never opened.
        if (dialog())
            QTRY_VERIFY(!dialog()->isVisible());
    }
    void activateMain()
    {
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
        QVERIFY(QFile::exists(kGuiWindowDb));
        connect(&m_modal, &QTimer::timeout, this, &TestGuiDetail::onModal);
    }
    void init()
    {
        m_handlers.clear();
        m_seen.clear();
        m_unexpected.clear();
        m_modal.start(20);
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_home.path() + QStringLiteral("/自定义暴雨强度公式.txt");
        m_w = std::make_unique<TFormStormCalc>(o);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        QVERIFY(QTest::qWaitFor([&] { return m_w->Started(); }, 15000));
        for (const char *name : {"ListBoxProvince", "ListBoxCity"}) {
            auto *list = find<QListWidget>(name);
            const QString wanted = QLatin1String(name) == QLatin1String("ListBoxCity")
                                       ? QStringLiteral("成都")
                                       : QStringLiteral("四川");
            list->setCurrentItem(list->findItems(wanted, Qt::MatchExactly).value(0));
        }
        QTest::mouseClick(find<QRadioButton>("RadioButton4"), Qt::LeftButton);
        m_ctl = m_w->DetailControl();
        m_panel = m_ctl->panel();
        QVERIFY(m_panel->isVisible());
        activateMain();
    }
    void cleanup()
    {
        // Nothing to keep: leave without the unsaved-segments question.
        m_ctl->undoStack()->setClean();
        m_w.reset();
        m_modal.stop();
        if (!QTest::currentTestFailed()) {
            QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(QLatin1Char('|'))));
            QVERIFY2(m_handlers.isEmpty(), "an expected dialog did not open");
        }
    }

    // A fresh table takes the first segment into its blank row as 1-2, the next as 2-3; units
    // are converted and every value is written to its decimals (half up); the dialog stays open
    // and its fields are rewritten in general form.
    void dialogAddsSegments()
    {
        // An empty table still shows one blank row. The first segment fills it, so the row count
        // is still 1 after the first entry below.
        QCOMPARE(grid()->model()->rowCount(), 1);
        click(1);
        TFormAddDetailData *d = dialog();
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("添加数据"));
        QCOMPARE(d->btn_Add->text(), QStringLiteral("添加"));
        // From the main window: return period, default slope, default material.
        QCOMPARE(d->edt_RepeatYear->text(), QStringLiteral("3"));
        QCOMPARE(d->EditHengGuanPoDu->text(), QStringLiteral("3.0"));
        // This index counts from 0; the command line's --material-index counts from 1, which is
        // why the comparison test passes 8 for the same material.
        QCOMPARE(d->cbb_Pipe->currentIndex(), 7);
        QCOMPARE(d->cbb_WaterAreaUnit->currentText(), QStringLiteral("m2"));

        // 0.5 km becomes 500.00 m and 1000 m2 becomes 0.1000 ha. The slope 2.25 lies exactly
        // between two one-decimal values and is exact in binary, so the expected "2.3" tells
        // rounding half up from rounding half to even, which would give 2.2.
        enter(QStringLiteral("0.5"), QStringLiteral("1000"), QStringLiteral("0.6"), QStringLiteral("2.25"),
              QStringLiteral("km"), QStringLiteral("m2"), QStringLiteral("2"));
        QVERIFY(d->isVisible());
        QCOMPARE(grid()->model()->rowCount(), 1);
        enter(QStringLiteral("030"), QStringLiteral("2.5"), QStringLiteral("0.65"), QStringLiteral("3"),
              QStringLiteral("m"), QStringLiteral("ha"));
        QCOMPARE(d->edt_PipeLength->text(), QStringLiteral("30")); // rewritten as read
        QCOMPARE(column(0), (QStringList{"1-2", "2-3"}));
        QCOMPARE(column(1), (QStringList{"500.00", "30.00"}));
        QCOMPARE(column(2), (QStringList{"0.1000", "2.5000"}));
        // The second entry typed no return period and kept the 2 of the first.
        QCOMPARE(column(4), (QStringList{"2.0", "2.0"}));
        QCOMPARE(column(8), (QStringList{"0.600", "0.650"}));
        QCOMPARE(column(15), (QStringList{"2.3", "3.0"}));
        QCOMPARE(column(12).value(1), find<QComboBox>("cbb_Pipe")->itemText(7));
        // The model counts rows from 0, so its row 1 is table row 2.
        QCOMPARE(grid()->model()->data(grid()->model()->index(1, 1)).toString(), QStringLiteral("30.00"));
        QCOMPARE(m_panel->selectedRow(), 2); // the new segment is selected
    }

    // A field that reads as no number: the balloon names it, the table does not change.
    void dialogRefusesBadValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // What the field holds after typing, which differs from "typed" where the field drops
        // keys.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("balloon");
        // Each character is acceptable by itself, so the field takes them all; only reading the
        // whole text as a number fails.
        QTest::newRow("length with two points") << "edt_PipeLength"
                                                << "1..2"
                                                << "1..2"
                                                << "出错：[管段长度]数值有误，请检查！";
        // Here the key handling leaves nothing over, so the case also shows that an empty field is
        // refused.
        QTest::newRow("letters dropped, area empty") << "edt_WaterArea"
                                                     << "ab"
                                                     << ""
                                                     << "出错：[汇水面积]数值有误，请检查！";
        QTest::newRow("slope takes any key") << "EditHengGuanPoDu"
                                             << "3x"
                                             << "3x"
                                             << "出错：[管段坡度]数值有误，请检查！";
        QTest::newRow("return period") << "edt_RepeatYear"
                                       << "."
                                       << "."
                                       << "出错：[重现期]数值有误，请检查！";
    }
    void dialogRefusesBadValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, balloon);
        enterFourSegments();
        const Rows before = rows();
        click(1);
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        auto *edit = dialog()->findChild<QLineEdit *>(field);
        setText(edit, typed);
        QCOMPARE(edit->text(), shown);
        QTest::mouseClick(dialog()->btn_Add, Qt::LeftButton);
        QCOMPARE(dialog()->lastBalloonText(), balloon);
        // The focus is in the refused field, ready for the correction.
        QCOMPARE(dialog()->focusWidget(), edit);
        QCOMPARE(rows(), before);
        // Four steps from the four segments; a refused entry must not leave a step that undoes
        // nothing.
        QCOMPARE(m_ctl->undoStack()->count(), 4);
    }

    // "," groups thousands: typed it is dropped, pasted it is dropped where it groups thousands,
    // and a paste with any other comma is refused with the balloon; it is never a decimal point.
    void dialogAreaWithCommas_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("area"); // the table's ha; empty: refused
        QTest::newRow("typed 1,000") << false << "1,000"
                                     << "1000"
                                     << "0.1000";
        QTest::newRow("typed 1，000") << false << "1，000"
                                      << "1000"
                                      << "0.1000";
        QTest::newRow("pasted 12,345.6") << true << "12,345.6"
                                         << "12345.6"
                                         << "1.2346";
        QTest::newRow("pasted 1,5") << true << "1,5"
                                    << ""
                                    << "";
    }
    void dialogAreaWithCommas()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, area);
        click(1);
        TFormAddDetailData *d = dialog();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("m2"));
        setText(d->edt_PipeLength, QStringLiteral("30"));
        QLineEdit *e = d->edt_WaterArea;
        setText(e, QString());
        if (pasted) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            for (QChar c : text) // "，" arrives as an input method commits it
                QTest::sendKeyEvent(QTest::Click, e,
                                    c.unicode() < 0x80 ? Qt::Key(c.toLatin1()) : Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
        QCOMPARE(e->text(), shown);
        if (area.isEmpty()) {
            QCOMPARE(d->lastBalloonText(), QStringLiteral("出错：[汇水面积]粘贴的内容不是数值，请检查！"));
            QVERIFY(QToolTip::isVisible());
            return;
        }
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
        QCOMPARE(column(2), QStringList{area});
    }

    // The units: m and m2 at the first use; beside length and area the value in the other unit
    // as it is typed (into the table's unit with the table's decimals); the user's choice of
    // both kept in the settings file for the next start.
    void dialogUnitsShownAndRemembered()
    {
        QFile::remove(SettingsFolder() + QStringLiteral("options.ini"));
        m_ctl->undoStack()->setClean();
        m_w.reset();
        init();
        click(1);
        TFormAddDetailData *d = dialog();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->cbb_PipeLengthUnit->currentText(), QStringLiteral("m"));
        QCOMPARE(d->cbb_WaterAreaUnit->currentText(), QStringLiteral("m2"));
        const struct {
            const char *length, *lengthUnit, *lengthShown, *area, *areaUnit, *areaShown;
        } rows[] = {
            {"30", "m", "= 0.03 km", "500", "m2", "= 0.0500 ha"},
            {"0.5", "km", "= 500.00 m", "0.5", "m2", "= 0.0001 ha"}, // 0.5 meant as ha shows at once
            {"1.25", "km", "= 1250.00 m", "0.5", "ha", "= 5000 m2"},
            {"", "km", "", "", "ha", ""},
        };
        for (const auto &r : rows) {
            d->cbb_PipeLengthUnit->setCurrentText(QString::fromUtf8(r.lengthUnit));
            d->cbb_WaterAreaUnit->setCurrentText(QString::fromUtf8(r.areaUnit));
            setText(d->edt_PipeLength, QString::fromUtf8(r.length));
            setText(d->edt_WaterArea, QString::fromUtf8(r.area));
            QCOMPARE(d->lbl_PipeLengthConverted->text(), QString::fromUtf8(r.lengthShown));
            QCOMPARE(d->lbl_WaterAreaConverted->text(), QString::fromUtf8(r.areaShown));
            const QByteArray dir = qgetenv("RL_SCREENSHOT_DIR"); // set by hand, to look at
            if (!dir.isEmpty() && &r == &rows[1])
                d->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/segment-dialog.png"));
        }
        // A unit changed after typing: the value beside follows.
        setText(d->edt_WaterArea, QStringLiteral("2"));
        d->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("m2"));
        QCOMPARE(d->lbl_WaterAreaConverted->text(), QStringLiteral("= 0.0002 ha"));
        d->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("ha"));

        // The next start opens the dialog in km and ha.
        m_ctl->undoStack()->setClean();
        m_w.reset();
        init();
        click(1);
        d = dialog();
        QCOMPARE(d->cbb_PipeLengthUnit->currentText(), QStringLiteral("km"));
        QCOMPARE(d->cbb_WaterAreaUnit->currentText(), QStringLiteral("ha"));
        // Back to the defaults, for the tests after this one.
        d->cbb_PipeLengthUnit->setCurrentText(QStringLiteral("m"));
        d->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("m2"));
    }

    // Modify shows the selected row in the dialog's units; the captions follow the operation;
    // double click opens it.
    void modifyInDialogUnits()
    {
        enterFourSegments();
        click(1);
        // The units are chosen in a dialog that is then hidden, so the values checked below also
        // show that the choice survives until it is opened again.
        dialog()->cbb_PipeLengthUnit->setCurrentText(QStringLiteral("km"));
        dialog()->cbb_WaterAreaUnit->setCurrentText(QStringLiteral("m2"));
        turnToMainWindow();
        // Model row 1 is table row 2, the segment of 55.5 m and 4000 m2.
        const QRect cell = grid()->visualRect(grid()->model()->index(1, 3));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        TFormAddDetailData *d = dialog();
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("修改数据"));
        QCOMPARE(d->btn_Add->text(), QStringLiteral("修改"));
        QCOMPARE(d->edt_PipeLength->text(), QStringLiteral("0.0555")); // 55.50 m
        QCOMPARE(d->edt_WaterArea->text(), QStringLiteral("4000"));    // 0.4000 ha
        // Runoff and slope have no unit to convert and appear with the table's decimals, unlike
        // length and area, which are rewritten in general form.
        QCOMPARE(d->edt_JingLiuXiShu->text(), QStringLiteral("0.900"));
        QCOMPARE(d->EditHengGuanPoDu->text(), QStringLiteral("4.0"));
        setText(d->edt_JingLiuXiShu, QStringLiteral("0.75"));
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
        QCOMPARE(table().cell(2, 8), QStringLiteral("0.750"));
        // The length goes from 55.50 m to 0.0555 km and back without losing a digit, although only
        // the runoff was edited.
        QCOMPARE(table().cell(2, 1), QStringLiteral("55.50"));
        QCOMPARE(table().segmentCount(), 4);

        selectRow(3);
        // The dialog is still open from the modification, so this checks that it changes its
        // operation in place.
        find<QAction>("mni_InsertRow")->trigger();
        QCOMPARE(d->windowTitle(), QStringLiteral("插入数据"));
        QCOMPARE(d->btn_Add->text(), QStringLiteral("插入"));
        // Placed above the table, centred on the main window.
        QVERIFY(d->frameGeometry().bottom() <= grid()->mapToGlobal(QPoint(0, 0)).y());
    }

    // Insert at row 2 of four, delete "2-3" of three, moves keep column 0 in place.
    void insertDeleteMove()
    {
        enterFourSegments();
        const Rows four = rows();
        selectRow(2);
        key(Qt::Key_Insert);
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("插入数据"));
        enter(QStringLiteral("12"), QStringLiteral("300"), QStringLiteral("0.8"), QStringLiteral("6"));
        QCOMPARE(column(0), (QStringList{"1-2", "2-3", "3-4", "4-5", "5-6"}));
        QCOMPARE(table().cell(2, 1), QStringLiteral("12.00"));
        // four.at(k) was table row k + 1 and is now one row lower, at index k + 1. mid(1) leaves
        // out column 0, because the segment numbers are assigned anew.
        for (int k = 1; k < 4; ++k)
            QCOMPARE(rows().at(k + 1).mid(1), four.at(k).mid(1));
        turnToMainWindow();

        // Move: values travel, numbers stay.
        selectRow(1);
        key(Qt::Key_U); // first row: nothing
        QCOMPARE(rows().at(0), four.at(0));
        // The lengths now run 12, 40, 55.5, 30, 62, and the selection has gone along with the
        // moved segment to row 2.
        key(Qt::Key_D);
        QCOMPARE(m_panel->selectedRow(), 2);
        QCOMPARE(table().cell(1, 1), QStringLiteral("12.00"));
        QCOMPARE(table().cell(2, 1), four.at(0).at(1));
        QCOMPARE(column(0), (QStringList{"1-2", "2-3", "3-4", "4-5", "5-6"}));
        selectRow(5);
        key(Qt::Key_D); // last row: nothing
        QCOMPARE(table().cell(5, 1), four.at(3).at(1));

        // Delete asks, Cancel keeps, OK removes the segment; the next takes its number.
        selectRow(2);
        answer(QMessageBox::Cancel);
        key(Qt::Key_Delete);
        QCOMPARE(table().segmentCount(), 5);
        QCOMPARE(m_seen.last(), QStringLiteral("删除|确定要删除管段“2-3”吗？"));
        answer(QMessageBox::Ok);
        // The same row must still be selected after the cancelled attempt, as nothing selects it
        // again. The 40 m segment goes, and the 55.5 m one, four.at(1), moves up to become "2-3".
        key(Qt::Key_Delete);
        QCOMPARE(table().segmentCount(), 4);
        QCOMPARE(table().cell(2, 0), QStringLiteral("2-3"));
        QCOMPARE(table().rowCells(2).mid(1), four.at(1).mid(1));
    }

    // Ctrl+Insert on an empty table opens the dialog for adding; clear all asks first.
    void ctrlInsertOnEmptyTableAndClearAll()
    {
        // Row 1 is the blank row here. With no segment to insert before, the command falls back to
        // adding.
        selectRow(1);
        key(Qt::Key_Insert);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("添加数据"));
        enter(QStringLiteral("20"), QStringLiteral("500"), QStringLiteral("0.6"), QStringLiteral("4"));
        QCOMPARE(column(0), QStringList{"1-2"});

        answer(QMessageBox::Cancel);
        find<QAction>("mni_ClearAllData")->trigger();
        QCOMPARE(table().segmentCount(), 1);
        answer(QMessageBox::Ok);
        find<QAction>("mni_ClearAllData")->trigger();
        QCOMPARE(m_seen.last(), QStringLiteral("确认|确定要清空所有的数据吗？"));
        QVERIFY(table().isEmpty());
        // Clearing brings back the single blank row of a new table.
        QCOMPARE(grid()->model()->rowCount(), 1);
    }

    // The dialog hides when the user turns to the main window, and stays for another program.
    void dialogHidesWhenMainWindowIsActive()
    {
        click(1);
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        activateMain();
        QTRY_VERIFY(!dialog()->isVisible());
        click(1);
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        // Leaves the application without an active window, as when the user switches to another
        // program.
        QApplication::setActiveWindow(nullptr);
        // That something does not happen cannot be polled for, so the dialog gets a fixed time in
        // which it could have hidden.
        QTest::qWait(50);
        QVERIFY(dialog()->isVisible());
    }

    void popupMenuEntries()
    {
        // The menu is read without being opened. Each entry becomes "name|text|shortcut", so one
        // comparison covers order, separators, captions and keys; an entry without a shortcut ends
        // in a bar.
        QMenu *menu = find<QMenu>("PopupMenu_StringGrid");
        QStringList seen;
        for (QAction *a : menu->actions())
            seen << (a->isSeparator() ? QStringLiteral("-")
                                      : a->objectName() + QLatin1Char('|') + a->text() + QLatin1Char('|') +
                                            a->shortcut().toString(QKeySequence::PortableText));
        const QStringList expected{"mni_Add|添加 ...|",
                                   "mni_Modify|修改 ...|",
                                   "mni_InsertRow|插入一行|Ctrl+Ins",
                                   "mni_DeleteRow|删除一行|Ctrl+Del",
                                   "-",
                                   "mni_moveUp|向上移动|Ctrl+U",
                                   "mni_MoveDown|向下移动|Ctrl+D",
                                   "-",
                                   "mni_ClearAllData|清空所有数据|",
                                   "mni_LineElevation|管线标高 ...|",
                                   "-",
                                   "mni_MaxXiangSuanArea|最大化计算区|F11",
                                   "-",
                                   "mni_Copy|复制|Ctrl+C",
                                   "mni_PasteSegments|粘贴管段|Ctrl+V",
                                   "-",
                                   "mni_Undo|撤销|Ctrl+Z",
                                   "mni_Redo|重做|Ctrl+Y"};
        QCOMPARE(seen, expected);
        QVERIFY(find<QAction>("mni_MaxXiangSuanArea")->isCheckable());
    }

    // The button "计  算" on four segments gives the command line's cells and totals.
    void calculateMatchesCommandLine()
    {
        enterFourSegments();
        const QString input = m_home.filePath(QStringLiteral("four.txt"));
        SaveDetailData(table(), input);
        click(4);
        QVERIFY(!table().cell(4, 13).isEmpty());

        QProcess cli;
        cli.start(kCli, {QStringLiteral("detail"), input, QStringLiteral("--province"),
                         QStringLiteral("四川"), QStringLiteral("--city"), QStringLiteral("成都"),
                         QStringLiteral("--catalogue"), kGuiWindowDb, QStringLiteral("--user-file"),
                         m_home.filePath(QStringLiteral("none.txt")), QStringLiteral("--t1"),
                         QStringLiteral("10"), QStringLiteral("--slope"), QStringLiteral("3.0"),
                         QStringLiteral("--material-index"), QStringLiteral("8"), QStringLiteral("--json")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        const QJsonArray cliRows = o.value(QStringLiteral("rows")).toArray();
        QCOMPARE(cliRows.size(), 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < SegmentColumn::Count; ++c)
                QCOMPARE(grid()->model()->data(grid()->model()->index(r, c)).toString(),
                         cliRows.at(r).toArray().at(c).toString());
        QCOMPARE(find<QLineEdit>("edt_TotalPipeLength")->text(),
                 o.value(QStringLiteral("edt_TotalPipeLength")).toString());
        QCOMPARE(find<QLineEdit>("edt_TotalAreaNum")->text(),
                 o.value(QStringLiteral("edt_TotalAreaNum")).toString());
        QCOMPARE(find<QLineEdit>("edt_TotalPipeLength")->text(), QStringLiteral("187.50"));
        QCOMPARE(find<QLineEdit>("edt_TotalAreaNum")->text(), QStringLiteral("1.4300"));
        // Result columns are right-aligned.
        QVERIFY(grid()->model()->data(grid()->model()->index(0, 7), Qt::TextAlignmentRole).toInt() &
                Qt::AlignRight);
    }

    // A segment no pipe of its material carries: the message names it, the segment is selected.
    void calculateStopsAtTooBigSegment()
    {
        enterFourSegments();
        // Written straight into the table, without the dialog's checks or conversion: 900 ha in
        // place of 0.18 ha.
        table().setCell(3, SegmentColumn::OwnArea, QStringLiteral("900.0000"));
        answer(QMessageBox::Ok);
        click(4);
        QCOMPARE(
            m_seen.last(),
            QStringLiteral("错误|管段\"3-4\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"));
        QCOMPARE(m_panel->selectedRow(), 3);
        // The segment after the refused one has no result, which shows that the calculation
        // stopped there.
        QVERIFY(table().cell(4, 13).isEmpty());

        // A cell that is no number: the message, and the cell is shown.
        table().setCell(3, SegmentColumn::OwnArea, QStringLiteral("0.1800"));
        table().setCell(2, SegmentColumn::Runoff, QStringLiteral("abc"));
        answer(QMessageBox::Ok);
        click(4);
        QVERIFY2(m_seen.last().startsWith(QStringLiteral("错误|出错：")), qPrintable(m_seen.last()));
        QCOMPARE(m_panel->selectedRow(), 2);
        QCOMPARE(grid()->currentIndex().column(), int(SegmentColumn::Runoff));
    }

    // Save, clear, load: the same cells; the dialogs carry their names and filters; a file of
    // another kind is refused with the table unchanged.
    void saveClearLoad()
    {
        enterFourSegments();
        // The results are calculated first, so the file must carry them as well as the inputs for
        // the loaded table to equal this one.
        click(4);
        const Rows calculated = rows();
        // The chosen name ends in .dat, yet the file is expected as line.txt: the extension is
        // replaced, not appended.
        const QString chosen = m_home.filePath(QStringLiteral("line.dat"));
        QString name;
        QStringList filters;
        choose(chosen, &name, &filters);
        click(2);
        QCOMPARE(name, QStringLiteral("SaveDialogData"));
        QCOMPARE(filters.value(0), QStringLiteral("文本文件（*.txt） (*.txt)"));
        const QString saved = m_home.filePath(QStringLiteral("line.txt"));
        QVERIFY(QFileInfo::exists(saved));
        // Saving marks the current undo position as clean, and isModified() follows from that.
        QVERIFY(!m_ctl->isModified());

        answer(QMessageBox::Ok);
        find<QAction>("mni_ClearAllData")->trigger();
        QVERIFY(table().isEmpty());
        choose(saved, &name);
        click(3); // an empty table: no question
        QCOMPARE(name, QStringLiteral("OpenDialogData"));
        QCOMPARE(rows(), calculated);
        // The table was modified by the clearing; loading makes the state clean again, although
        // the load is itself a step that can be undone.
        QVERIFY(!m_ctl->isModified());

        // Undo of the load gives back the cleared table, redo the loaded one.
        key(Qt::Key_Z);
        QVERIFY(table().isEmpty());
        key(Qt::Key_Y);
        QCOMPARE(rows(), calculated);

        QFile bad(m_home.filePath(QStringLiteral("other.txt")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a segment file\r\n");
        bad.close();
        // Three dialogs in this order: the question, the file dialog and the error. The question
        // about saving does not appear, because undo and redo have led back to the clean position
        // left by the load.
        answer(QMessageBox::Ok); // 载入数据会使现有的数据丢失，继续吗？
        choose(bad.fileName());
        answer(QMessageBox::Ok);
        click(3);
        // The second last entry is the question, since the file dialog between the two boxes is
        // not recorded.
        QCOMPARE(m_seen.value(m_seen.size() - 2),
                 QStringLiteral("询问|载入数据会使现有的数据丢失，继续吗？"));
        QCOMPARE(m_seen.last(), QStringLiteral("错误|该文件不是室外详细计算数据文件！！"));
        QCOMPARE(rows(), calculated);
    }

    // "输出结果" writes the workbook under the chosen name with .xlsx and hands it to the
    // system's default program; openpyxl reads the table's values.
    void exportThroughButton()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        enterFourSegments();
        click(4);
        QString name;
        choose(m_home.filePath(QStringLiteral("result.dat")), &name);
        click(5);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(name, QStringLiteral("SaveDialogXLSX"));
        const QString xlsx = m_home.filePath(QStringLiteral("result.xlsx"));
        QVERIFY(QFileInfo::exists(xlsx));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(xlsx)});

        QProcess py;
        py.start(Python(), {QStringLiteral(RL_FIXTURES "/detail/read_xlsx.py"), xlsx});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(py.exitCode(), 0);
        const QJsonObject sheet = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        const QJsonObject sheetRows = sheet.value(QStringLiteral("rows")).toObject();
        for (int r = 1; r <= 4; ++r) {
            const QJsonArray values =
                sheetRows.value(QString::number(r + 13)).toObject().value(QStringLiteral("values")).toArray();
            for (int c = 0; c < SegmentColumn::Count; ++c) {
                const QString cell = table().cell(r, c);
                const QJsonValue v = values.at(c);
                if (v.isDouble())
                    QCOMPARE(v.toDouble(), cell.toDouble());
                else
                    QCOMPARE(v.toString(), cell);
            }
        }

        m_handlers.clear();
        // An empty table has nothing to export.
        answer(QMessageBox::Ok);
        answer(QMessageBox::Ok);
        find<QAction>("mni_ClearAllData")->trigger();
        click(5);
        QCOMPARE(m_seen.last(), QStringLiteral("提示|没有计算结果可以输出！"));
    }

    // Every operation is one undo step: Ctrl+Z gives back the table before it, Ctrl+Y the
    // table after it.
    void undoRedoRoundTrip_data()
    {
        QTest::addColumn<QString>("operation");
        // Each operation's name is both the row's label and its data, and selects the branch in
        // the test below.
        for (const char *op :
             {"add", "modify", "insert", "delete", "move", "clear", "load", "calculate", "paste"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void undoRedoRoundTrip()
    {
        QFETCH(QString, operation);
        enterFourSegments();
        const QString file = m_home.filePath(QStringLiteral("two.txt"));
        {
            // A file with two default segments, built without the window so that the undo stack
            // under test is not touched.
            SegmentTable two;
            SegmentEntry e;
            two.acceptEntry(SegmentEntryMode::Add, -1, e);
            two.acceptEntry(SegmentEntryMode::Add, -1, e);
            SaveDetailData(two, file);
        }
        // Modify, insert, delete and move act on the selected row. Row 2 of 4 can be moved down,
        // so the move does change the table.
        selectRow(2);
        const Rows before = rows();
        const int steps = m_ctl->undoStack()->count();
        if (operation == QLatin1String("add")) {
            click(1);
            enter(QStringLiteral("9"), QStringLiteral("90"), QStringLiteral("0.9"), QStringLiteral("9"));
        } else if (operation == QLatin1String("modify")) {
            find<QAction>("mni_Modify")->trigger();
            enter(QStringLiteral("9"), QStringLiteral("90"), QStringLiteral("0.9"), QStringLiteral("9"));
        } else if (operation == QLatin1String("insert")) {
            key(Qt::Key_Insert);
            enter(QStringLiteral("9"), QStringLiteral("90"), QStringLiteral("0.9"), QStringLiteral("9"));
        } else if (operation == QLatin1String("delete")) {
            answer(QMessageBox::Ok);
            key(Qt::Key_Delete);
        } else if (operation == QLatin1String("move")) {
            key(Qt::Key_D);
        } else if (operation == QLatin1String("clear")) {
            answer(QMessageBox::Ok);
            find<QAction>("mni_ClearAllData")->trigger();
        } else if (operation == QLatin1String("load")) {
            // Two questions come before the file dialog here: the table is not empty, and its
            // segments were never saved. Answering No to the second goes on without saving.
            answer(QMessageBox::Ok); // 载入数据会使现有的数据丢失
            answer(QMessageBox::No); // 管段数据已修改，是否保存？
            choose(file);
            click(3);
        } else if (operation == QLatin1String("calculate")) {
            click(4);
        } else if (operation == QLatin1String("paste")) {
            // The columns are length, area, return period, runoff, material and slope; the last
            // two are blank and take the defaults.
            QApplication::clipboard()->setText(QStringLiteral("10\t0.1\t3\t0.6\t\t\n20\t0.2\t3\t0.6\t\t\n"));
            key(Qt::Key_V);
        }
        // Some operations leave the dialog open; it has to be hidden before the undo keys go to
        // the main window.
        turnToMainWindow();
        const Rows after = rows();
        // Without this check an operation that did nothing would pass the round trip.
        QVERIFY(after != before);
        // Loading and pasting change several rows but must still count as one step, and the load
        // must not empty the stack.
        QCOMPARE(m_ctl->undoStack()->count(), steps + 1);
        key(Qt::Key_Z);
        QCOMPARE(rows(), before);
        key(Qt::Key_Y);
        QCOMPARE(rows(), after);
        // Ends in the middle of the stack, with the four added segments to undo and the operation
        // to redo, so both actions have to be enabled.
        key(Qt::Key_Z);
        QCOMPARE(find<QAction>("mni_Undo")->isEnabled(), true);
        QCOMPARE(find<QAction>("mni_Redo")->isEnabled(), true);
    }

    // A loaded file kept the conditions it was calculated under (北京/北京, its second formula 乙式,
    // P 5, t1 7, HDPE, slope 2.5, by the inner diameter); the window shows 四川/成都 and the mode's
    // defaults. "切换" takes the file's, "保持当前" keeps the window's; a city or formula the
    // catalogue holds no longer is said so and nothing changes; the window's own asks nothing.
    void savedConditionsOnLoading_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("formulaId");
        QTest::addColumn<int>("button");    // the answer; NoButton: no box expected
        QTest::addColumn<QString>("shown"); // the box's title and text
        QTest::addColumn<bool>("switched");
        const QString asked =
            QStringLiteral("询问|此管线保存时的计算条件为 北京/北京、公式二 乙式，是否切换到该条件？");
        QTest::newRow("切换") << "北京"
                              << "4" << int(QMessageBox::Yes) << asked << true;
        QTest::newRow("保持当前") << "北京"
                                  << "4" << int(QMessageBox::No) << asked << false;
        QTest::newRow("city gone") << "海淀"
                                   << "4" << int(QMessageBox::Ok)
                                   << "提示|此管线保存时的计算条件为 北京/海淀、公式“乙式”（编号4），"
                                      "但公式库中已没有城市“北京/海淀”，仍按当前的计算条件。"
                                   << false;
        QTest::newRow("formula gone") << "北京"
                                      << "99" << int(QMessageBox::Ok)
                                      << "提示|此管线保存时的计算条件为 北京/北京、公式“乙式”（编号99），"
                                         "但北京的公式中已没有这个公式，仍按当前的计算条件。"
                                      << false;
        QTest::newRow("the window's own")
            << QString() << QString() << int(QMessageBox::NoButton) << QString() << false;
    }
    void savedConditionsOnLoading()
    {
        QFETCH(QString, city);
        QFETCH(QString, formulaId);
        QFETCH(int, button);
        QFETCH(QString, shown);
        QFETCH(bool, switched);
        enterFourSegments();
        InputPanel *in = m_w->BottomGroup();
        const std::optional<DetailLineContext> before = m_ctl->lineContext();
        QVERIFY(before.has_value());
        QCOMPARE(before->city, QStringLiteral("成都"));
        // The window stores its inputs when it closes: the next test's window starts as this one did.
        const auto restore = qScopeGuard([&] {
            in->EditStormTime->setText(before->t1);
            in->EditHengGuanPoDu->setText(before->slope);
            in->cbb_Pipe->setCurrentIndex(in->cbb_Pipe->findText(before->material));
            in->chk_CalcByInner->setChecked(before->calcByInner);
            m_ctl->selectCatalogue({before->province, before->city, 0, false}, before->repeatYear);
            QCOMPARE(m_ctl->lineContext(), before);
        });
        DetailLineContext saved{QStringLiteral("北京"),
                                city,
                                formulaId,
                                QStringLiteral("乙式"),
                                QStringLiteral("5"),
                                QStringLiteral("7"),
                                QStringLiteral("HDPE双壁波纹管"),
                                QStringLiteral("2.5"),
                                true};
        if (city.isEmpty())
            saved = *before;
        const QString file = m_home.filePath(QStringLiteral("kept.txt"));
        SaveDetailData(table(), file, TextEncoding::Gbk, saved);
        QStringList texts;
        if (button != QMessageBox::NoButton)
            m_handlers << [&texts, button](QWidget *m) {
                auto *box = qobject_cast<QMessageBox *>(m);
                QVERIFY2(box, "a message box was expected");
                for (QAbstractButton *b : box->buttons())
                    texts << b->text();
                QTimer::singleShot(0, box->button(QMessageBox::StandardButton(button)),
                                   &QAbstractButton::click);
            };
        QVERIFY(m_ctl->LoadDetailFile(file));
        QTRY_VERIFY(m_handlers.isEmpty());
        QCOMPARE(m_seen.value(0), shown);
        if (button == QMessageBox::Yes || button == QMessageBox::No)
            QCOMPARE(QSet<QString>(texts.begin(), texts.end()),
                     (QSet<QString>{QStringLiteral("切换"), QStringLiteral("保持当前")}));

        const std::optional<DetailLineContext> after = m_ctl->lineContext();
        QVERIFY(after.has_value());
        QCOMPARE(*after, switched ? saved : *before);
        QCOMPARE(m_w->TopGroup()->selection().formulaIndex, switched ? 1 : 0);
        QCOMPARE(in->chk_CalcByInner->isChecked(), switched);
        if (!switched)
            return;
        // Saving now keeps the conditions switched to, as loaded.
        choose(m_home.filePath(QStringLiteral("again.txt")));
        click(2);
        SegmentTable again;
        std::optional<DetailLineContext> kept;
        LoadDetailData(again, m_home.filePath(QStringLiteral("again.txt")), nullptr, &kept);
        QCOMPARE(kept, std::optional<DetailLineContext>(saved));
    }

    // `rainledger FILE` (the desktop entry passes the file opened with the program): the window
    // starts in the detailed mode with the file's segments, asking first, as 载入数据 does,
    // whether to switch to the conditions the file was calculated under.
    void opensFileGivenOnCommandLine()
    {
        enterFourSegments();
        const Rows entered = rows();
        const std::optional<DetailLineContext> before = m_ctl->lineContext();
        QVERIFY(before.has_value());
        DetailLineContext saved = *before;
        saved.province = saved.city = QStringLiteral("北京");
        saved.formulaId = QStringLiteral("4");
        saved.formulaTitle = QStringLiteral("乙式");
        const QString file = m_home.filePath(QStringLiteral("命令行管线.txt"));
        SaveDetailData(table(), file, TextEncoding::Gbk, saved);
        m_ctl->undoStack()->setClean();
        // The next start restores the first mode, as a user left it.
        QTest::mouseClick(find<QRadioButton>("RadioButton1"), Qt::LeftButton);
        m_w.reset();

        answer(QMessageBox::No);
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_home.path() + QStringLiteral("/自定义暴雨强度公式.txt");
        o.segmentFile = file;
        m_w = std::make_unique<TFormStormCalc>(o);
        m_w->show();
        QVERIFY(QTest::qWaitFor([&] { return m_w->Started(); }, 15000));
        m_ctl = m_w->DetailControl();
        m_panel = m_ctl->panel();
        QVERIFY(find<QRadioButton>("RadioButton4")->isChecked());
        QVERIFY(m_panel->isVisible());
        QCOMPARE(rows(), entered);
        QVERIFY(m_handlers.isEmpty());
        QCOMPARE(m_seen.value(0),
                 QStringLiteral("询问|此管线保存时的计算条件为 北京/北京、公式二 乙式，是否切换到该条件？"));
        QCOMPARE(m_ctl->lineContext(), before);
    }

    // Undoing a load that switched to the file's conditions goes back to the conditions before it
    // as well, and redoing it to the file's; a condition the user chose since stays as chosen.
    void undoOfLoadUndoesItsSwitch_data()
    {
        QTest::addColumn<bool>("choseSince");
        QTest::newRow("nothing chosen since") << false;
        QTest::newRow("t1 chosen since") << true;
    }
    void undoOfLoadUndoesItsSwitch()
    {
        QFETCH(bool, choseSince);
        enterFourSegments();
        InputPanel *in = m_w->BottomGroup();
        const std::optional<DetailLineContext> before = m_ctl->lineContext();
        QVERIFY(before.has_value());
        const auto restore = qScopeGuard([&] {
            in->EditStormTime->setText(before->t1);
            in->EditHengGuanPoDu->setText(before->slope);
            in->cbb_Pipe->setCurrentIndex(in->cbb_Pipe->findText(before->material));
            in->chk_CalcByInner->setChecked(before->calcByInner);
            m_ctl->selectCatalogue({before->province, before->city, 0, false}, before->repeatYear);
        });
        const QStringList lengths = column(1);
        const DetailLineContext saved{
            QStringLiteral("北京"),           QStringLiteral("北京"), QStringLiteral("4"),
            QStringLiteral("乙式"),           QStringLiteral("5"),    QStringLiteral("7"),
            QStringLiteral("HDPE双壁波纹管"), QStringLiteral("2.5"),  true};
        SegmentTable line;
        SegmentEntry e;
        e.length = QStringLiteral("12");
        e.lengthUnit = QStringLiteral("m");
        e.area = QStringLiteral("0.05");
        e.areaUnit = QStringLiteral("ha");
        e.returnPeriod = QStringLiteral("3");
        e.runoff = QStringLiteral("0.8");
        e.material = QStringLiteral("HDPE双壁波纹管");
        e.slope = QStringLiteral("2.25");
        QVERIFY(line.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
        const QString file = m_home.filePath(QStringLiteral("switched.txt"));
        SaveDetailData(line, file, TextEncoding::Gbk, saved);
        answer(QMessageBox::Yes); // 切换
        QVERIFY(m_ctl->LoadDetailFile(file));
        QTRY_VERIFY(m_handlers.isEmpty());
        QCOMPARE(m_ctl->lineContext(), std::optional<DetailLineContext>(saved));
        if (choseSince)
            in->EditStormTime->setText(QStringLiteral("9"));

        find<QAction>("mni_Undo")->trigger();
        QCOMPARE(column(1), lengths);
        const std::optional<DetailLineContext> undone = m_ctl->lineContext();
        QVERIFY(undone.has_value());
        if (choseSince) {
            QCOMPARE(undone->city, saved.city);
            QCOMPARE(undone->t1, QStringLiteral("9"));
        } else {
            QCOMPARE(*undone, *before);
            QCOMPARE(m_w->TopGroup()->selection().formulaIndex, 0);
        }
        find<QAction>("mni_Redo")->trigger();
        QCOMPARE(column(1), QStringList{QStringLiteral("12.00")});
        if (!choseSince)
            QCOMPARE(m_ctl->lineContext(), std::optional<DetailLineContext>(saved));
    }

    // Closing with unsaved segments asks; Cancel keeps the program running, No ends it.
    void unsavedQuestionOnClose()
    {
        enterFourSegments();
        QVERIFY(m_ctl->isModified());
        answer(QMessageBox::Cancel);
        // close() returns false when the window refuses the close event.
        QVERIFY(!m_w->close());
        QVERIFY(m_w->isVisible());
        QCOMPARE(m_seen.last(), QStringLiteral("询问|管段数据已修改，是否保存？"));
        // Yes saves first; cancelling the save dialog keeps the program running as well.
        answer(QMessageBox::Yes);
        // The empty path cancels the save dialog that follows the answer Yes.
        choose(QString());
        QVERIFY(!m_w->close());
        answer(QMessageBox::No);
        QVERIFY(m_w->close());
    }

    // Five rows with a header row; a blank material or slope takes the mode's defaults.
    void pasteRowsWithHeader()
    {
        // Rows end in CR LF here and in a bare LF in the other paste tests, so both line ends are
        // covered. The second row gives a material but no slope, the others a slope but no
        // material.
        QApplication::clipboard()->setText(QStringLiteral("长度\t面积\t重现期\t径流系数\t材质\t坡度\r\n"
                                                          "40\t0.25\t3\t0.65\t\t5\r\n"
                                                          "55.5\t0.4\t2\t0.9\t钢筋混凝土管\t\r\n"
                                                          "30\t0.18\t3\t0.5\t\t3.5\r\n"
                                                          "62\t0.6\t5\t0.7\t\t3\r\n"
                                                          "12\t0.05\t3\t0.8\t\t2.25\r\n"));
        find<QAction>("mni_PasteSegments")->trigger();
        QCOMPARE(column(0), (QStringList{"1-2", "2-3", "3-4", "4-5", "5-6"}));
        QCOMPARE(column(1), (QStringList{"40.00", "55.50", "30.00", "62.00", "12.00"}));
        QCOMPARE(column(2), (QStringList{"0.2500", "0.4000", "0.1800", "0.6000", "0.0500"}));
        QCOMPARE(column(4), (QStringList{"3.0", "2.0", "3.0", "5.0", "3.0"}));
        // The blank slope in row 2 becomes the default 3.0, and 2.25 is rounded half up to 2.3 as
        // in the dialog.
        QCOMPARE(column(15), (QStringList{"5.0", "3.0", "3.5", "3.0", "2.3"}));
        const QString defaultMaterial = find<QComboBox>("cbb_Pipe")->currentText();
        QCOMPARE(column(12), (QStringList{defaultMaterial, "钢筋混凝土管", defaultMaterial, defaultMaterial,
                                          defaultMaterial}));
        // Five pasted rows make one undo step.
        QCOMPARE(m_ctl->undoStack()->count(), 1);
    }

    // One bad cell: nothing is added and the message names its row and column.
    void pasteRefusesBadCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The first row is good and the second bad, so the unchanged table shows that good rows
        // before the error are not kept.
        QTest::newRow("runoff") << "40\t0.25\t3\t0.65\n30\t0.1\t3\tabc\n"
                                << "错误|出错：第2行 径流系数：abc 不是数值";
        // Row numbers count the header line: the empty area stands in the third data row and is
        // reported as row 4.
        QTest::newRow("after header")
            << "管段长度m\t本段面积ha\t重现期Y\t径流系数\t管道材质\t管道坡度‰\n1\t1\t3\t0.6\t\t\n"
               "2\t2\t3\t0.6\t\t\n2\t\t3\t0.6\t\t\n"
            << "错误|出错：第4行 本段面积ha：（空） 不是数值";
        // A material must be one of the listed ones; a blank would have been taken as the default.
        QTest::newRow("material") << "40\t0.25\t3\t0.65\t铝管\t3\n"
                                  << "错误|出错：第1行 管道材质：铝管 不在管材列表中";
    }
    void pasteRefusesBadCell()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        enterFourSegments();
        const Rows before = rows();
        QApplication::clipboard()->setText(text);
        answer(QMessageBox::Ok);
        key(Qt::Key_V);
        QCOMPARE(m_seen.last(), message);
        QCOMPARE(rows(), before);
    }

    // Copy puts the selected rows (or all) with the header row on the clipboard; pasting that
    // text gives the same inputs.
    void copyThenPaste()
    {
        enterFourSegments();
        click(4);
        const Rows original = rows();
        // With nothing selected, copying takes the whole table: one header line and four segments.
        grid()->clearSelection();
        key(Qt::Key_C);
        const QString all = QApplication::clipboard()->text();
        QStringList lines = all.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(), SegmentTable::headers().join(QLatin1Char('\t')));
        // Copied lines hold all columns, results included, in the same text as the table.
        QCOMPARE(lines.at(4), original.at(3).join(QLatin1Char('\t')));

        selectRow(2);
        key(Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);

        // Copying the single row has replaced the clipboard, so the full text is put back before
        // pasting.
        QApplication::clipboard()->setText(all);
        answer(QMessageBox::Ok);
        find<QAction>("mni_ClearAllData")->trigger();
        key(Qt::Key_V);
        // Pasting restores inputs, not results: these are segment number, length, area, return
        // period, runoff, material and slope. The calculated columns are left out of the
        // comparison.
        const int inputs[] = {0, 1, 2, 4, 8, 12, 15};
        for (int c : inputs)
            QCOMPARE(column(c), grab(original, c));
    }

    // The enlarged table offers the same operations: the dialog opens over it and is usable.
    void enlargedWindowOperations()
    {
        enterFourSegments();
        bool done = false;
        QTimer poll;
        // The steps are put on a timer before F11 is pressed, so they run even if showing the
        // enlarged window blocks the key press until it is closed.
        connect(&poll, &QTimer::timeout, this, [&] {
            QDialog *window = m_panel->enlargedWindow();
            if (done || !window || !window->isVisible())
                return;
            // Set before anything that waits: qWaitForWindowActive() runs the event loop, and
            // another tick during it would start the steps a second time.
            done = true;
            poll.stop();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            selectRow(1);
            grid()->setFocus();
            QTest::keyClick(window->windowHandle(), Qt::Key_Insert, Qt::ControlModifier);
            QVERIFY(dialog()->isVisible());
            // The dialog has been given the enlarged window as its parent, which keeps it above
            // that window and usable if the window is modal.
            QCOMPARE(dialog()->parentWidget(), window);
            enter(QStringLiteral("7"), QStringLiteral("70"), QStringLiteral("0.7"), QStringLiteral("7"));
            QCOMPARE(table().segmentCount(), 5);
            // The dialog is active after the entry, so the enlarged window must be activated again
            // for the undo key to reach it.
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            grid()->setFocus();
            QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(table().segmentCount(), 4);
            // Closing lets the call that opened the window return if it was blocking.
            window->close();
        });
        poll.start(20);
        key(Qt::Key_F11, Qt::NoModifier);
        // Both conditions are needed: the steps were reached, and the panel no longer has an
        // enlarged window.
        QTRY_VERIFY(done && !m_panel->enlargedWindow());
        // The dialog went back to the main window and still works there.
        QCOMPARE(dialog()->parentWidget(), m_w.get());
        click(1);
        QVERIFY(dialog()->isVisible());
    }
};

// Creates the QApplication and runs the private slots as tests, with initTestCase, init and
// cleanup called at their fixed places. The .moc file has to be included below because the
// Q_OBJECT classes are defined in a source file, not a header.
QTEST_MAIN(TestGuiDetail)
#include "test_gui_detail.moc"
