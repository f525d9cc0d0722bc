// The main window driven through its real widgets, offscreen: start, modes, key filter, input
// errors, browsing, the return-period selector, help pictures and the settings round trip.
#include "TestSupport.h"
#include "app/help/HelpPictureDialog.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/window/CataloguePanel.h"
#include "app/window/FormulaFractionWidget.h"
#include "app/window/InputPanel.h"
#include "app/window/ProgramArguments.h"
#include "app/window/QtTranslations.h"
#include "app/window/UnitStormCalc.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>

#include <memory>

namespace
{
// Compared in full with the balloon, the tooltip and the report, so a change to the program's
// wording has to be repeated here.
const QString kBalloonP = QStringLiteral("出错：[重现期P]数值有误，请检查！");
} // namespace

// Each window test builds its own window and reaches its widgets by object name, which makes those
// names part of what the tests fix. The windows share one temporary home directory, and through it
// one settings file, so a test that depends on stored inputs must write them before it builds its
// window.
class TestGuiWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Message boxes are modal; the watchdog closes any that opens and counts it, so that a test
    // fails on an unexpected box instead of waiting for a click.
    QTimer m_watchdog;
    // One entry per closed box, in the form "objectName:text". init() empties the list and
    // cleanup() demands that it is still empty.
    QStringList m_boxes;
    // Set by a test that provokes a box on purpose. It excuses that one run: cleanup() turns it
    // off again, so the next data row is strict unless it sets the flag itself.
    bool m_expectBoxes = false;

    // Has to match the place the program derives from XDG_CONFIG_HOME, which initTestCase() points
    // at the "config" folder under m_home. startsWithoutSettings() ends by checking that a closed
    // window really wrote its file here.
    QString iniPath() const
    {
        return m_home.path() + QStringLiteral("/config/aqualune/RainLedger/options.ini");
    }

    // Must run before the window is started, since the stored inputs are taken over during the
    // start. A failed check returns from this helper alone; the failure is recorded and the
    // calling test goes on.
    void writeIni(const QString &text)
    {
        // QFile creates no folders, so the settings folder has to exist by now. The file is
        // flushed and closed when f goes out of scope, which is before the caller starts its
        // window.
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // Returns a shown window whose delayed start has run. With builtIn the catalogue file name
    // stays empty and the program uses its own catalogue; otherwise the small fixture is opened,
    // on whose provinces, cities and formulas the other tests rely. The caller owns the window, so
    // it is destroyed even when a failed check leaves the test early.
    std::unique_ptr<TFormStormCalc> start(bool builtIn = false)
    {
        StormCalcOptions o;
        if (!builtIn)
            o.catalogueFile = kGuiWindowDb;
        // Keeps the user's formula file inside the temporary home, so that formulas saved on the
        // machine running the tests cannot change the results.
        o.userFormulaFile = m_home.path() + QStringLiteral("/自定义暴雨强度公式.txt");
        auto w = std::make_unique<TFormStormCalc>(o);
        w->show();
        // The start is not finished when show() returns; qWaitFor runs the event loop until it is.
        // After 15 seconds there is only a warning and the window is returned as it is, so the
        // checks of the test itself report the failure.
        if (!QTest::qWaitFor([&] { return w->Started(); }, 15000))
            qWarning("window did not start");
        return w;
    }

    // Searches all descendants by object name and by type, so a widget of another class does not
    // match even if its name does. The result is null when nothing matches; callers use it
    // unchecked, and the warning tells which name was looked for.
    template <class T> static T *find(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no widget %s", name);
        return c;
    }
    static QString text(QWidget *w, const char *name) { return find<QLineEdit>(w, name)->text(); }
    // The result box holds either a calculation, which begins with "计算过程：", or the message about
    // the field at fault. Tests tell the two apart by that beginning. In mode 4 the box is hidden
    // and empty.
    static QString report(QWidget *w) { return find<QPlainTextEdit>(w, "Memo_Result")->toPlainText(); }

    // Selects an item by a real click, so that the window reacts as it does to a user.
    // visualItemRect() is in viewport coordinates, hence the click goes to the viewport and not to
    // the list. The item has to lie in the visible part of the list.
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        // A missing item ends this helper before items.first() could be called on an empty list.
        // The calling test continues with the failure recorded.
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // The order matters: the click on the province fills the city list in which the second click
    // looks for its item.
    static void selectCity(QWidget *w, const QString &province, const QString &city)
    {
        clickItem(find<QListWidget>(w, "ListBoxProvince"), province);
        clickItem(find<QListWidget>(w, "ListBoxCity"), city);
    }
    // Types a text key by key; characters with no key of their own (full-width forms of an input
    // method) arrive as key events carrying the text, as an input method commits them.
    static void typeText(QWidget *e, const QString &text)
    {
        // For "1，500" the digits go through keyClick, while the full-width comma (U+FF0C) is at or
        // above 0x80 and takes the other branch.
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(e, c.toLatin1());
            } else {
                // The text sits in the event itself, since Key_unknown says nothing about the
                // character. Press and release are both sent, because the press inserts and the
                // release recalculates.
                QTest::sendKeyEvent(QTest::Press, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    // Replaces a field's text the way a user does: clear, type, and the last key release recalculates.
    static void typeInto(QWidget *w, const char *field, const QString &typed)
    {
        // The field needs the focus for typing, and clear() sends no key event, so the emptied
        // field alone does not trigger a calculation through the key release.
        QLineEdit *e = find<QLineEdit>(w, field);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, typed);
        // keyClicks() sends nothing for an empty text. The End key leaves the text alone but
        // supplies the key release that makes the window calculate with the empty field.
        if (typed.isEmpty())
            QTest::keyClick(e, Qt::Key_End);
    }

  private Q_SLOTS:
    // If a check fails here, QtTest runs none of the test functions, so a missing fixture shows up
    // as one failure instead of one per test.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Both variables are set before the first window exists, so the settings are read and
        // written under the temporary directory and the real home directory stays untouched.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
        QVERIFY(QFile::exists(kGuiWindowDb));
        // A modal box runs its own event loop, in which this timer still fires; that is how the
        // box can be closed while the code that opened it is waiting.
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            // Restricted to message boxes, because the help picture and the enlarged segment table
            // are also modal dialogs and their tests close them themselves.
            if (m && m->inherits("QMessageBox")) {
                // The object name comes first so that a test can check which box it was:
                // restoresLastInputs() looks for the beginning "ErrorBox:出错：".
                m_boxes << m->objectName() + QLatin1Char(':') + m->property("text").toString();
                m->close();
            }
        });
    }
    // Runs before every test function and before every data row.
    void init()
    {
        // Closing a started window writes the settings file. Without this removal a test would
        // start with the mode, city and values the previous one left behind.
        QFile::remove(iniPath());
        m_boxes.clear();
        m_watchdog.start(20);
    }
    // Runs after every test function and data row, also after a failed one.
    void cleanup()
    {
        m_watchdog.stop();
        // A test that has already failed is not checked again, so that its first failure stays the
        // one reported.
        if (!QTest::currentTestFailed() && !m_expectBoxes)
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
        // The check above may return early, but then the flag was false already, so no value is
        // carried into the next run.
        m_expectBoxes = false;
    }

    // No settings file: mode 1 with its defaults, the first province, city and formula, a report.
    // Closing deletes the temporary catalogue and writes the settings file.
    void startsWithoutSettings()
    {
        QVERIFY(!QFile::exists(iniPath()));
        auto w = start(true);
        QVERIFY(w->Started());
        QCOMPARE(w->windowTitle(), QStringLiteral("澄川汛算通(Ver2.03)"));
        QVERIFY(find<QRadioButton>(w.get(), "RadioButton1")->isChecked());
        QCOMPARE(text(w.get(), "EditRepeatYear"), QStringLiteral("5"));
        QCOMPARE(text(w.get(), "EditStormTime"), QStringLiteral("5"));
        QCOMPARE(text(w.get(), "EditRunoffCoefficient"), QStringLiteral("1.00"));
        QCOMPARE(text(w.get(), "EditHengGuanPoDu"), QStringLiteral("10.0"));
        QCOMPARE(text(w.get(), "EditFlowK"), QStringLiteral("1.0"));
        QCOMPARE(text(w.get(), "EditFlowArea"), QStringLiteral("500"));
        QComboBox *pipe = find<QComboBox>(w.get(), "cbb_Pipe");
        // Modes 3 and 4 preselect index 7, so the list needs at least eight materials.
        QVERIFY(pipe->count() >= 8);
        QCOMPARE(pipe->currentIndex(), 3);
        QListWidget *provinces = find<QListWidget>(w.get(), "ListBoxProvince");
        QCOMPARE(provinces->currentRow(), 0);
        // The list has to keep the order of the engine: its first row is the engine's first
        // province.
        QCOMPARE(provinces->currentItem()->text(), w->Engine().Provinces().value(0));
        QCOMPARE(find<QListWidget>(w.get(), "ListBoxCity")->currentRow(), 0);
        QCOMPARE(find<QComboBox>(w.get(), "ComboBoxFormulaInCity")->currentIndex(), 0);
        QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        QScrollBar *bar = find<QPlainTextEdit>(w.get(), "Memo_Result")->verticalScrollBar();
        QVERIFY(bar->maximum() > 0); // the report is longer than the box and shows its end
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("menu_ShowAreaDefine"))->isChecked());
        QVERIFY(!find<QLabel>(w.get(), "LabelFormulaTop")->text().isEmpty());

        // The name is copied while the window is open, to look for the file afterwards.
        const QString temp = w->DBTempFileName;
        QVERIFY(QFile::exists(temp));
        // The window object still exists after this line, so the next checks show that closing,
        // not destruction, removes the temporary catalogue and writes the settings.
        QVERIFY(w->close());
        QVERIFY(!QFile::exists(temp));
        QVERIFY(QFile::exists(iniPath()));
    }

    // One row per calculation mode. The expected visible widgets are computed from the hidden
    // ones, so every widget in the list is checked in every mode, one way or the other.
    void modeLayoutAndDefaults_data()
    {
        QTest::addColumn<int>("tag");            // of the mode button
        QTest::addColumn<QStringList>("values"); // P, t, ψ, slope, n, k
        QTest::addColumn<int>("pipe");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("slopeCaption");
        QTest::addColumn<QString>("timeCaption");
        const QStringList all{"EditRepeatYear",   "EditStormTime",   "EditFlowArea", "EditRunoffCoefficient",
                              "EditHengGuanPoDu", "EditPipeNum",     "EditFlowK",    "EditXuanDiaoGuanPoDu",
                              "cbb_Pipe",         "chk_CalcByInner", "Memo_Result",  "Panel_CalcDetail"};
        // Of the 12 names in "all", mode 1 hides two, which leaves 10 that must be visible; mode 4
        // hides six and leaves 6.
        auto minus = [&](const QStringList &hidden) {
            QStringList v = all;
            for (const QString &h : hidden)
                v.removeAll(h);
            return v;
        };
        QStringList h1{"EditXuanDiaoGuanPoDu", "Panel_CalcDetail"};
        QTest::newRow("屋面单斗") << 1 << QStringList{"5", "5", "1.00", "10.0", "1", "1.0"} << 3 << minus(h1)
                                  << h1 << "排出管坡度(‰)："
                                  << "降雨历时t(分钟)：";
        // Mode 2 differs from mode 1 in one respect here: EditXuanDiaoGuanPoDu is shown. Values,
        // material and captions are the same.
        QStringList h2{"Panel_CalcDetail"};
        QTest::newRow("屋面多斗") << 2 << QStringList{"5", "5", "1.00", "10.0", "1", "1.0"} << 3 << minus(h2)
                                  << h2 << "排出管坡度(‰)："
                                  << "降雨历时t(分钟)：";
        // The empty last value stands for k, whose field this mode hides; the test does not
        // compare empty entries. The slope caption has no colon in this mode.
        QStringList h3{"EditXuanDiaoGuanPoDu", "EditFlowK", "Panel_CalcDetail"};
        QTest::newRow("室外估算") << 3 << QStringList{"3", "20", "0.65", "3.0", "1", ""} << 7 << minus(h3)
                                  << h3 << "管道坡度(‰)"
                                  << "降雨历时t(分钟)：";
        // Mode 4 replaces the result box with the segment panel. The entry 0.65 is still compared
        // although EditRunoffCoefficient is hidden: switching the mode sets its text all the same.
        QStringList h4{"EditFlowArea", "EditRunoffCoefficient", "EditPipeNum",
                       "EditFlowK",    "EditXuanDiaoGuanPoDu",  "Memo_Result"};
        QTest::newRow("室外详算") << 4 << QStringList{"3", "10", "0.65", "3.0", "", ""} << 7 << minus(h4)
                                  << h4 << "默认坡度(‰)："
                                  << "地面集水t1(分钟)";
    }
    void modeLayoutAndDefaults()
    {
        QFETCH(int, tag);
        QFETCH(QStringList, values);
        QFETCH(int, pipe);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QFETCH(QString, slopeCaption);
        QFETCH(QString, timeCaption);
        auto w = start();
        // Leave mode 1 first so that every mode is entered from another one.
        QTest::mouseClick(find<QRadioButton>(w.get(), tag == 2 ? "RadioButton3" : "RadioButton2"),
                          Qt::LeftButton);
        // Typed in the intermediate mode, where the field is visible. The comparison after the
        // switch then shows that the entered area survives, even in mode 4, which hides the field.
        typeInto(w.get(), "EditFlowArea", QStringLiteral("1234"));
        QRadioButton *button = w->findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(tag));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());

        const char *fields[] = {"EditRepeatYear",   "EditStormTime", "EditRunoffCoefficient",
                                "EditHengGuanPoDu", "EditPipeNum",   "EditFlowK"};
        // An empty expected value means that the mode has no default to check for this field.
        for (int i = 0; i < 6; ++i)
            if (!values[i].isEmpty())
                QCOMPARE(text(w.get(), fields[i]), values[i]);
        QCOMPARE(text(w.get(), "EditFlowArea"), QStringLiteral("1234")); // no mode sets F
        QCOMPARE(find<QComboBox>(w.get(), "cbb_Pipe")->currentIndex(), pipe);
        // isVisible() also depends on the parents, so these checks work only because start() has
        // shown the window.
        for (const QString &name : visible)
            QVERIFY2(w->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!w->findChild<QWidget *>(name)->isVisible(), qPrintable(name));
        QCOMPARE(find<QPushButton>(w.get(), "btn_HengGuanPoDu")->text(), slopeCaption);
        QCOMPARE(find<QPushButton>(w.get(), "btn_StormTime")->text(), timeCaption);

        InputPanel *in = w->BottomGroup();
        // The widget that takes up the rest of the panel: the segment panel in mode 4, the result
        // box in the others.
        QWidget *below = tag == 4 ? static_cast<QWidget *>(in->Panel_CalcDetail) : in->Memo_Result;
        // QRect::bottom() is top + height - 1, so this leaves two free pixel rows. In a panel 300
        // pixels high the last row used is 297, and rows 298 and 299 stay empty.
        QCOMPARE(below->geometry().bottom(), in->height() - 3);
        // EditFlowArea is hidden in mode 4 but keeps its geometry, so its y can still serve as the
        // reference for the row of the material.
        if (tag == 4) {
            // Three rows: P and t1; material and 按内径计算; slope. The panel starts below the slope row.
            QCOMPARE(in->cbb_Pipe->y(), in->EditFlowArea->y());
            QVERIFY(in->Panel_CalcDetail->y() > in->EditHengGuanPoDu->geometry().bottom());
            QVERIFY(report(w.get()).isEmpty());
        } else {
            QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        }
        // Resizing keeps the area below filling the space under the last row.
        w->resize(w->width() + 60, w->height() + 80);
        // Lets the event loop deliver the resize before the geometry is read again.
        QTest::qWait(20);
        QCOMPARE(below->geometry().bottom(), in->height() - 3);
        // The distance to the bottom edge would also be right for an area squeezed to almost
        // nothing, so its height is checked too.
        QVERIFY(below->height() > 100);
        w->close();
    }

    // Looks at the segment table while the window is still in mode 1. The table is hidden then,
    // but its model, columns and settings are already in place.
    void segmentPanel()
    {
        auto w = start();
        QTableView *table = find<QTableView>(w.get(), "SG_DetailCalc");
        QAbstractItemModel *model = table->model();
        // The 19 columns, the elevation columns (hidden for a line without elevations), then "校核".
        QCOMPARE(model->columnCount(), 30);
        // Columns 0 to 18 are shown, the ten columns 19 to 28 are hidden and column 29 is shown,
        // which makes 30.
        for (int c = 0; c < 30; ++c)
            QCOMPARE(table->isColumnHidden(c), c >= 19 && c < 29);
        QCOMPARE(model->headerData(29, Qt::Horizontal).toString(), QStringLiteral("校核"));
        QCOMPARE(model->rowCount(), 1); // one blank segment row
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("管段编号"));
        QCOMPARE(model->headerData(18, Qt::Horizontal).toString(), QStringLiteral("管道坡降m"));
        QCOMPARE(table->columnWidth(12), 120);
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 22);
        // Neither a double click nor a key opens a cell editor, and a click selects the whole
        // segment.
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        for (int tag = 1; tag <= 5; ++tag)
            QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btn_XiangSuan%1").arg(tag))->isEnabled());
        // The two totals are results of the table, so typing must not change them.
        QVERIFY(find<QLineEdit>(w.get(), "edt_TotalPipeLength")->isReadOnly());
        QVERIFY(find<QLineEdit>(w.get(), "edt_TotalAreaNum")->isReadOnly());
        w->close();
    }

    // F11 in the segment table opens the enlarged window; F11 inside it closes it and the panel
    // is back in the main window.
    void enlargedSegmentTable()
    {
        auto w = start();
        QTest::mouseClick(find<QRadioButton>(w.get(), "RadioButton4"), Qt::LeftButton);
        auto *panel = w->findChild<DetailCalcPanel *>(QStringLiteral("Panel_CalcDetail"));
        QTableView *table = panel->table();
        // Geometry and parent are noted because the panel itself moves into the enlarged window
        // and has to come back to exactly this place.
        const QRect before = panel->geometry();
        QWidget *home = panel->parentWidget();
        // The expected width is 10 plus, for each column, its width and 4. A hidden column has
        // width 0 but still adds its 4, so 30 columns give 130 pixels plus the widths of the
        // visible ones.
        int expectedWidth = 10;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            expectedWidth += table->columnWidth(c) + 4;
        QString title;
        QSize size;
        QRect avail, placed;
        bool inside = false;
        bool closedByKey = false;
        bool seen = false;
        // The enlarged window runs its own event loop while it is open. The checks on it must
        // therefore come from a timer that fires inside that loop; statements after the key press
        // would come too late.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QDialog *window = panel->enlargedWindow();
            if (seen || !window || !window->isVisible())
                return;
            // Set before the waits below, which run the event loop themselves, so that this
            // handler does its work once however often the timer fires.
            seen = true;
            title = window->windowTitle();
            // Everything about the open window is copied out here and compared after it has
            // closed. A failed check inside this handler would end the handler alone, not the
            // test.
            size = window->size();
            avail = window->screen()->availableGeometry();
            placed = window->frameGeometry();
            // The panel is the same object as in the main window, now with the dialog as its
            // top-level window.
            inside = panel->window() == window && panel->isVisible();
            QVERIFY(panel->maximiseAction()->isChecked());
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            table->setFocus();
            // Through the window system, as a real key press, so that the shortcut map sees it.
            QTest::keyClick(window->windowHandle(), Qt::Key_F11);
            QTest::qWait(50);
            closedByKey = !window->isVisible(); // exec() returns once this handler is done
            // If the key had no effect the window is closed anyway; otherwise its event loop would
            // go on and the test would hang instead of failing.
            if (!closedByKey)
                window->close();
        });
        poll.start(20);
        // The shortcut reacts only in the active window, so the main window has to be active
        // before the key is sent.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        table->setFocus();
        QTest::keyClick(w->windowHandle(), Qt::Key_F11);
        // Waits for both: the handler has seen the window, and the panel has let go of it again.
        QTRY_VERIFY(seen && !panel->enlargedWindow());
        poll.stop();
        QCOMPARE(title, QStringLiteral("室外详算"));
        // The designed size, fitted into the screen: no column starts off its left edge.
        QVERIFY(avail.contains(placed));
        // The size may be smaller than designed, where the screen forces it, but not larger.
        QVERIFY(size.width() <= expectedWidth && size.height() <= 518);
        // The exact size is demanded only where the screen has room for it and for a margin of 16
        // pixels in width and 40 in height. For the height this means at least 558 available
        // pixels; on a smaller screen the limits above have to do.
        if (expectedWidth + 16 <= avail.width() && 518 + 40 <= avail.height())
            QCOMPARE(size, QSize(expectedWidth, 518));
        QVERIFY(inside);
        QVERIFY(closedByKey);
        QVERIFY(!panel->enlargedWindow());
        QCOMPARE(panel->parentWidget(), home);
        QCOMPARE(panel->geometry(), before);
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->maximiseAction()->isChecked());
        w->close();
    }

    // What the field holds after the given keys. Characters the filter does not accept vanish
    // singly, and the rest of the input stays.
    void keyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter") << "a"
                                << "";
        QTest::newRow("minus") << "-"
                               << "";
        QTest::newRow("comma") << ","
                               << "";
        QTest::newRow("decimal") << "1.5"
                                 << "1.5";
        // The letters, the minus and the comma are dropped and the digits close up to 125. The
        // comma is not taken for a decimal point, or the result would be 12.5.
        QTest::newRow("mixed") << "1a-2,5e"
                               << "125";
        QTest::newRow("thousands comma") << "1,500"
                                         << "1500";
        QTest::newRow("full-width comma") << "1，500"
                                          << "1500";
        // A full stop from an input method counts as the decimal point, unlike the full-width
        // comma above, which is dropped.
        QTest::newRow("ideographic full stop") << "2。5"
                                               << "2.5";
        // Full-width digits are stored as plain ones, so the text in the field can be read as a
        // number.
        QTest::newRow("full-width digits and point") << "２．５"
                                                     << "2.5";
    }
    void keyFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto w = start();
        // The same filter is expected in all three fields. Even the pipe count accepts "1.5" while
        // typing; that it must be whole is decided by the calculation, as balloonAfterEveryEdit()
        // shows with 2.5.
        for (const char *name : {"EditRepeatYear", "EditFlowArea", "EditPipeNum"}) {
            QLineEdit *e = find<QLineEdit>(w.get(), name);
            e->setFocus();
            e->clear();
            typeText(e, typed);
            QCOMPARE(e->text(), expected);
        }
        w->close();
    }

    // Covers the ways a field could change without a typed character: paste, select-all, arrow
    // keys, drop and the middle mouse button.
    void pasteAndArrowKeys()
    {
        auto w = start();
        QLineEdit *e = find<QLineEdit>(w.get(), "EditStormTime");
        QApplication::clipboard()->setText(QStringLiteral("-7"));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        // The refused paste leaves the field at 5, the default of mode 1.
        QCOMPARE(e->text(), QStringLiteral("5"));
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString()); // select-all was discarded: only the last character went

        // An arrow key is no character, yet its release recalculates.
        QTest::keyClicks(e, QStringLiteral("10"));
        QPlainTextEdit *memo = find<QPlainTextEdit>(w.get(), "Memo_Result");
        // A marker text: it disappears only if the key release really calculates again. Without it
        // an old report would look like a new one.
        memo->setPlainText(QStringLiteral("stale"));
        QTest::keyClick(e, Qt::Key_Left);
        QVERIFY(memo->toPlainText().startsWith(QStringLiteral("计算过程：")));

        // Nor does text arrive by the mouse: no drop, no middle-button paste of the selection.
        QVERIFY(!e->acceptDrops());
        // Not every platform has a separate mouse selection, so this part runs only where the
        // clipboard supports one.
        if (QApplication::clipboard()->supportsSelection()) {
            QApplication::clipboard()->setText(QStringLiteral("-7"), QClipboard::Selection);
            QTest::mouseClick(e, Qt::MiddleButton);
            QCOMPARE(e->text(), QStringLiteral("10"));
        }
        w->close();
    }

    // Four texts that give no usable period: a number that is not positive, letters, nothing at
    // all, and digits with one point too many.
    void badReturnPeriod_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("two points") << "1.2.3";
    }
    void badReturnPeriod()
    {
        QFETCH(QString, text);
        auto w = start();
        QLineEdit *p = find<QLineEdit>(w.get(), "EditRepeatYear");
        // Makes sure that there is a report, so that the message found later has really replaced
        // it.
        QVERIFY(!report(w.get()).isEmpty());
        p->setFocus();
        p->setText(text); // "abc" cannot be typed; it may still arrive by other ways
        // setText() causes no key release; the End key supplies it without changing the text, and
        // the calculation finds the bad value.
        QTest::keyClick(p, Qt::Key_End);
        QCOMPARE(w->lastBalloonText(), kBalloonP);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), kBalloonP);
        QCOMPARE(report(w.get()), kBalloonP); // the report names the field while the balloon is away
        // The focus stays in the faulty field, so the user can correct it at once.
        QVERIFY(p->hasFocus());
        // A mouse press in a field hides the balloon; a good value brings the report back.
        QTest::mouseClick(p, Qt::LeftButton);
        // Another tooltip may be showing by now, so it is enough that this balloon is gone.
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != kBalloonP);
        typeInto(w.get(), "EditRepeatYear", QStringLiteral("2"));
        QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        w->close();
    }

    // While a field holds a bad value its balloon stays up after every edit (Qt's tooltip would
    // otherwise hide a balloon shown again with the same text), and the report names the field.
    void balloonAfterEveryEdit_data()
    {
        // Each row names a field, the texts typed into it one after the other, and the one message
        // they must all produce. Repeating the same message is the point, since that is the case
        // in which a tooltip could vanish.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("balloon");
        const QString p = kBalloonP;
        const QString f = QStringLiteral("出错：[汇水面积F]数值有误，请检查！");
        QTest::newRow("P empty, 0, 00, 000") << "EditRepeatYear" << QStringList{"", "0", "00", "000"} << p;
        // typeInto() clears the field between the two entries, so the second is a complete new
        // input with the same result.
        QTest::newRow("F 1.2.3 typed twice") << "EditFlowArea" << QStringList{"1.2.3", "1.2.3"} << f;
        // Points pass the key filter one by one, yet without a digit they make no number.
        QTest::newRow("F points") << "EditFlowArea" << QStringList{".", "..", "..."} << f;
        // The message uses the caption of mode 3, in which the test runs; in modes 1 and 2 the
        // slope button is labelled differently.
        QTest::newRow("slope 0") << "EditHengGuanPoDu" << QStringList{"0", "00"}
                                 << QStringLiteral("出错：[管道坡度(‰)]数值有误，请检查！");
        // A pipe count is a whole number of pipes: the balloon, never an error box at each key.
        QTest::newRow("n 2.5, 0") << "EditPipeNum" << QStringList{"2.5", "0", "00"}
                                  << QStringLiteral("出错：[管道数量]数值有误，请检查！");
        // These periods are positive numbers and pass as field values. They fail later, because
        // the formula gives an intensity not above 0, and so they bring a message of their own.
        QTest::newRow("P too small for the formula")
            << "EditRepeatYear" << QStringList{"0.01", "0.05"}
            << QStringLiteral("出错：[重现期P]数值过小，暴雨强度计算结果不大于0");
    }
    void balloonAfterEveryEdit()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, edits);
        QFETCH(QString, balloon);
        auto w = start();
        // Mode 3 shows all four fields used in the rows.
        QTest::mouseClick(find<QRadioButton>(w.get(), "RadioButton3"), Qt::LeftButton);
        for (const QString &typed : edits) {
            typeInto(w.get(), qPrintable(field), typed);
            QTest::qWait(400); // past the moment a hidden tip would close
            QVERIFY2(QToolTip::isVisible(), qPrintable(typed));
            // The tooltip only has to begin with the message, while the report has to equal it.
            QVERIFY2(QToolTip::text().startsWith(balloon), qPrintable(typed));
            QCOMPARE(report(w.get()), balloon);
        }
        // 3 is acceptable as a period, an area, a slope and a pipe count, so one value can end
        // every row.
        typeInto(w.get(), qPrintable(field), QStringLiteral("3"));
        QTest::qWait(400);
        QVERIFY(!QToolTip::isVisible() || !QToolTip::text().startsWith(balloon));
        QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        w->close();
    }

    // Paste takes a value from a spreadsheet through the key filter's rules and recalculates;
    // commas grouping thousands are dropped; a text that is no number, or with a comma that could
    // be meant as a decimal point, is refused with the balloon.
    void pasteNormalisesOrRefuses_data()
    {
        // For refused rows the "expected" column stays empty and is not read; the test compares
        // with the text the field had before.
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "12.5"
                               << "12.5" << false;
        QTest::newRow("cell with blanks and newline") << " 7\n"
                                                      << "7" << false;
        // The comma is followed by exactly three digits, so it can only group thousands and is
        // dropped.
        QTest::newRow("thousands") << "1,500"
                                   << "1500" << false;
        QTest::newRow("thousands and decimals") << "12,345.6"
                                                << "12345.6" << false;
        QTest::newRow("thousands, full width") << "１，５００"
                                               << "1500" << false;
        QTest::newRow("full stop of an input method") << "２。５"
                                                      << "2.5" << false;
        // Here the comma could mean 1.5. Dropping it would turn the value into 15, so the whole
        // text is refused. When typed, a comma is simply ignored, because the user sees the result
        // at once.
        QTest::newRow("comma that groups nothing") << "1,5"
                                                   << "" << true;
        QTest::newRow("comma, full width") << "２，５"
                                           << "" << true;
        // Four digits after the comma are no group of thousands, so this is refused as well.
        QTest::newRow("groups of four") << "1,5000"
                                        << "" << true;
        // Paste is stricter than typing: the key filter would drop the minus and keep the 7, while
        // a pasted -7 is refused whole.
        QTest::newRow("negative") << "-7"
                                  << "" << true;
        QTest::newRow("text") << "abc"
                              << "" << true;
    }
    void pasteNormalisesOrRefuses()
    {
        QFETCH(QString, clip);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        auto w = start();
        QLineEdit *e = find<QLineEdit>(w.get(), "EditFlowArea");
        // A refused paste must leave this value in place, although the text is selected when the
        // paste arrives.
        const QString before = e->text();
        e->setFocus();
        e->selectAll(); // a user double-clicks the value to replace it
        // Overwritten only if the paste triggers a calculation.
        find<QPlainTextEdit>(w.get(), "Memo_Result")->setPlainText(QStringLiteral("stale"));
        QApplication::clipboard()->setText(clip);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        if (refused) {
            QCOMPARE(e->text(), before);
            // The message names the field by its accessible name, so this name also has to be set
            // and fit for display.
            QCOMPARE(w->lastBalloonText(),
                     QStringLiteral("出错：[%1]粘贴的内容不是数值，请检查！").arg(e->accessibleName()));
            QVERIFY(QToolTip::isVisible());
        } else {
            QCOMPARE(e->text(), expected);
            QVERIFY(w->lastBalloonText().isEmpty());
            QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
            // Shows that the cleaned value reached the calculation and not just the field: "1,500"
            // has to appear as 1500 in the report.
            QVERIFY(report(w.get()).contains(QStringLiteral("汇水面积 F = %1m2").arg(expected)));
        }
        w->close();
    }

    // Qt's own texts are Chinese in a Chinese locale; other locales keep Qt's English.
    void qtTextsInChinese()
    {
        // A null result means that no translator was installed, so there is nothing to remove
        // here.
        QVERIFY(!InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
        // The returned translator belongs to the caller, who removes and deletes it below.
        QTranslator *t = InstallQtTranslations(QLocale(QLocale::Chinese, QLocale::China));
        QVERIFY2(t, "qtbase_zh_CN.qm not found");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        // Translators apply to the whole application. Taking this one out again keeps the Chinese
        // texts from reaching the tests that run later, and the last comparison confirms it.
        QCoreApplication::removeTranslator(t);
        delete t;
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // Extra width goes to the lists and the selector; the selector's drop-down fits its longest item.
    void listsAndSelectorGrowWithTheWindow()
    {
        auto w = start();
        QListWidget *provinces = find<QListWidget>(w.get(), "ListBoxProvince");
        QListWidget *cities = find<QListWidget>(w.get(), "ListBoxCity");
        QComboBox *selector = find<QComboBox>(w.get(), "ComboBoxFormulaInCity");
        // The three widths at the window's initial size are the baseline; the growth below is
        // measured against them.
        QCOMPARE(provinces->width(), 90);
        QCOMPARE(cities->width(), 90);
        QCOMPARE(selector->width(), 177);
        w->resize(w->width() + 200, w->height());
        // The new size may take effect only after further events, so the first width is waited for
        // and the others are read afterwards.
        QTRY_VERIFY(provinces->width() > 90);
        QVERIFY(cities->width() > 90);
        QVERIFY(selector->width() > 177);
        // The grown widgets must neither overlap nor change places, and the selector must end
        // inside the window.
        QVERIFY(cities->geometry().left() > provinces->geometry().right());
        QVERIFY(selector->geometry().left() > cities->geometry().right());
        QVERIFY(selector->geometry().right() < w->centralWidget()->width());
        selector->addItem(QStringLiteral("公式九 一个很长很长很长很长很长很长很长的公式标题"));
        // Measured with the font of the drop-down list, which draws the items. The long title was
        // added last, so it is the item at count - 1.
        const int longest =
            selector->view()->fontMetrics().horizontalAdvance(selector->itemText(selector->count() - 1));
        QVERIFY(selector->view()->minimumWidth() >= longest);
        w->close();
    }

    // The lowest period depends on the city's formula, not on the field: 0.5 is refused in 成都, and
    // the same 0.5 is accepted in 绵阳.
    void chengduNeedsOneYear()
    {
        auto w = start();
        selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("成都"));
        QCOMPARE(find<QListWidget>(w.get(), "ListBoxCity")->currentItem()->text(), QStringLiteral("成都"));
        typeInto(w.get(), "EditRepeatYear", QStringLiteral("0.5"));
        QCOMPARE(w->lastBalloonText(), kBalloonP);
        QCOMPARE(report(w.get()), kBalloonP);
        typeInto(w.get(), "EditRepeatYear", QStringLiteral("1"));
        // A successful calculation also clears the remembered balloon text, which is why an empty
        // text can serve as proof that nothing was reported.
        QVERIFY(w->lastBalloonText().isEmpty());
        QVERIFY(!report(w.get()).isEmpty());

        // Both cities belong to the same province, so the city list is already filled and one
        // click is enough.
        clickItem(find<QListWidget>(w.get(), "ListBoxCity"), QStringLiteral("绵阳"));
        typeInto(w.get(), "EditRepeatYear", QStringLiteral("0.5"));
        QVERIFY(w->lastBalloonText().isEmpty());
        QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        w->close();
    }

    void browsingFillsSelectorAndNotice()
    {
        auto w = start();
        QListWidget *provinces = find<QListWidget>(w.get(), "ListBoxProvince");
        // The fixture has exactly three provinces.
        QCOMPARE(provinces->count(), 3);
        QCOMPARE(provinces->item(0)->toolTip(), provinces->item(0)->text());
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        QComboBox *selector = find<QComboBox>(w.get(), "ComboBoxFormulaInCity");
        QCOMPARE(selector->count(), 3);
        QCOMPARE(selector->itemText(2), QStringLiteral("公式三 丙式"));
        // The number in the notice is the number of entries in the selector.
        QCOMPARE(find<QLabel>(w.get(), "Label_Notice")->text(), QStringLiteral("共包括3个公式"));
        // Picking a formula recalculates with it.
        selector->setCurrentIndex(2);
        // QComboBox emits activated() for a choice by the user, not for setCurrentIndex(). The
        // test has to emit it itself, or the window would not take note of the choice.
        Q_EMIT selector->activated(2);
        QCOMPARE(find<QLabel>(w.get(), "LabelFormulaTop")->text(), QStringLiteral("1000"));
        QVERIFY(report(w.get()).contains(QStringLiteral("1000/(t+10)^0.7")));
        w->close();
    }

    // The panel tells each change of the selection once, complete: a province with the city and
    // formula it brings. The formula an automatic city's calculation chooses is shown and carried
    // by the next request, but is no change; the user's pick of a formula is.
    void selectionToldOncePerChange()
    {
        auto w = start();
        CataloguePanel *top = w->TopGroup();
        // The spy is attached after the start, so the selection made by the start itself is not
        // counted.
        QSignalSpy told(top, &CataloguePanel::selectionChanged);
        clickItem(find<QListWidget>(w.get(), "ListBoxProvince"), QStringLiteral("年限省"));
        // The click changes province, city and formula together, and still there must be a single
        // signal that already carries all three.
        QCOMPARE(told.count(), 1);
        // takeFirst() also empties the spy, so the later count of 0 means that nothing new was
        // told.
        const auto first = told.takeFirst().at(0).value<CatalogueSelection>();
        QCOMPARE(first.province, QStringLiteral("年限省"));
        QCOMPARE(first.city, QStringLiteral("年限城"));
        QVERIFY(first.isAuto);
        QComboBox *years = find<QComboBox>(w.get(), "ComboBoxRepeatYear");
        years->setCurrentIndex(years->findText(QStringLiteral("10")));
        Q_EMIT years->activated(years->currentIndex());
        // 10 is the third period of this city, which is index 2. The panel and the next request
        // both carry the index although no signal announced it.
        QCOMPARE(top->selection().formulaIndex, 2);
        QCOMPARE(w->DetailControl()->request().formulaIndex, 2);
        QCOMPARE(told.count(), 0);

        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("昌平"));
        QCOMPARE(told.count(), 2); // the province, then the city
        const auto last = told.last().at(0).value<CatalogueSelection>();
        QCOMPARE(last.province, QStringLiteral("北京"));
        QCOMPARE(last.city, QStringLiteral("昌平"));
        QVERIFY(!last.isAuto);
        clickItem(find<QListWidget>(w.get(), "ListBoxCity"), QStringLiteral("北京"));
        QComboBox *selector = find<QComboBox>(w.get(), "ComboBoxFormulaInCity");
        selector->setCurrentIndex(2);
        Q_EMIT selector->activated(2);
        // Two signals from before, one for the click on the city 北京 and one for the picked formula
        // make four.
        QCOMPARE(told.count(), 4);
        QCOMPARE(told.last().at(0).value<CatalogueSelection>().formulaIndex, 2);
        w->close();
    }

    // A list's tooltip is the full text of the item under the pointer and follows the pointer
    // from item to item; below the last item there is none.
    void listTooltipsFollowPointer()
    {
        auto w = start();
        QListWidget *list = find<QListWidget>(w.get(), "ListBoxProvince");
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(list->sizeHintForRow(0), 18);
        QWidget *viewport = list->viewport();
        const QPoint first = list->visualItemRect(list->item(0)).center();
        const QPoint second = list->visualItemRect(list->item(1)).center();
        QCursor::setPos(viewport->mapToGlobal(first));
        // Stands in for the event Qt sends when the pointer rests on a widget, so the test need
        // not wait for that delay.
        QHelpEvent help(QEvent::ToolTip, first, viewport->mapToGlobal(first));
        QApplication::sendEvent(viewport, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), list->item(0)->text());
        // No help event is sent this time: the tip has to change through the movement of the
        // pointer alone.
        QCursor::setPos(viewport->mapToGlobal(second));
        QTRY_COMPARE(QToolTip::text(), list->item(1)->text());
        const QPoint below(first.x(), list->visualItemRect(list->item(list->count() - 1)).bottom() + 10);
        // The point lies below the last item but still inside the list. Otherwise the tip could
        // vanish merely because the pointer had left the widget.
        QVERIFY(below.y() < viewport->height());
        QCursor::setPos(viewport->mapToGlobal(below));
        QTRY_VERIFY(!QToolTip::isVisible());
        w->close();
    }

    // A city with one formula per period shows a selector in place of the input field. The hidden
    // field stays in use: it takes over the chosen period.
    void returnPeriodSelector()
    {
        auto w = start();
        selectCity(w.get(), QStringLiteral("年限省"), QStringLiteral("年限城"));
        QComboBox *years = find<QComboBox>(w.get(), "ComboBoxRepeatYear");
        QLineEdit *p = find<QLineEdit>(w.get(), "EditRepeatYear");
        QVERIFY(years->isVisible());
        QVERIFY(!p->isVisible());
        QCOMPARE(years->count(), 3);
        QCOMPARE(years->itemText(2), QStringLiteral("10"));
        // The periods are 2, 5 and 10. Choosing the city selects the first of them, although the
        // field held the default 5 before.
        QCOMPARE(p->text(), QStringLiteral("2"));
        QComboBox *selector = find<QComboBox>(w.get(), "ComboBoxFormulaInCity");
        // The formula follows from the period here, so the user cannot choose it.
        QVERIFY(!selector->isEnabled());
        QCOMPARE(selector->itemText(selector->count() - 1).isEmpty(), false);
        QVERIFY(find<QLabel>(w.get(), "Label_Notice")->text().endsWith(QStringLiteral(" [按P-t自动计算]")));
        years->setCurrentIndex(1);
        Q_EMIT years->activated(1);
        QCOMPARE(p->text(), QStringLiteral("5"));
        QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        // Another city gives the field back.
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("昌平"));
        QVERIFY(!years->isVisible());
        QVERIFY(p->isVisible());
        QVERIFY(selector->isEnabled());
        w->close();
    }

    // In a city with one formula per return period, the period shown in the selector is the one
    // calculated, whatever mode the user switches to.
    void returnPeriodSelectorFollowsModes()
    {
        auto w = start();
        selectCity(w.get(), QStringLiteral("年限省"), QStringLiteral("年限城"));
        QComboBox *years = find<QComboBox>(w.get(), "ComboBoxRepeatYear");
        QLineEdit *p = find<QLineEdit>(w.get(), "EditRepeatYear");
        // Selects a period as a user would; the explicit signal is needed because
        // setCurrentIndex() does not emit activated().
        auto pick = [&](const QString &period) {
            years->setCurrentIndex(years->findText(period));
            Q_EMIT years->activated(years->currentIndex());
        };
        // Checks that selector, field and report name the same period. A failed check leaves this
        // lambda only, and the test then goes on to the next mode.
        auto agree = [&](const QString &period, int tag) {
            QCOMPARE(years->currentText(), period);
            QCOMPARE(p->text(), period);
            QVERIFY(years->isVisible());
            // Mode 4 writes no report, so for it the selector and the field have to suffice.
            if (tag == 4)
                return;
            const QString r = report(w.get());
            QVERIFY2(r.contains(QStringLiteral("重现期 P = %1年").arg(period)), qPrintable(r));
            QVERIFY2(!r.contains(QStringLiteral("没有对应的公式")), qPrintable(r));
        };
        pick(QStringLiteral("10"));
        agree(QStringLiteral("10"), 1);
        // Every switch brings a default period that would be wrong here: 5 in modes 1 and 2, which
        // the city does offer, and 3 in modes 3 and 4, which it does not. The chosen 10 has to
        // survive both kinds.
        for (int tag : {2, 3, 4, 1}) {
            QTest::mouseClick(
                find<QRadioButton>(w.get(), qPrintable(QStringLiteral("RadioButton%1").arg(tag))),
                Qt::LeftButton);
            agree(QStringLiteral("10"), tag);
        }
        pick(QStringLiteral("5"));
        QTest::mouseClick(find<QRadioButton>(w.get(), "RadioButton3"), Qt::LeftButton);
        agree(QStringLiteral("5"), 3);
        w->close();
    }

    // A mode button switches the mode however it becomes checked (an assistive tool toggles it
    // without a click).
    void modeButtonCheckedWithoutClick()
    {
        auto w = start();
        selectCity(w.get(), QStringLiteral("北京"), QStringLiteral("北京"));
        // The report of mode 1, kept to show that the switch really calculated again.
        const QString before = report(w.get());
        // setChecked() emits toggled() but not clicked(), so a window that listened only for
        // clicks would stay in mode 1.
        find<QRadioButton>(w.get(), "RadioButton3")->setChecked(true);
        QCOMPARE(w->BottomGroup()->mode(), CalcMode::OutdoorEstimate);
        QCOMPARE(text(w.get(), "EditRepeatYear"), QStringLiteral("3"));
        QVERIFY(report(w.get()) != before);
        QVERIFY(report(w.get()).contains(QStringLiteral("重现期 P = 3年")));
        find<QRadioButton>(w.get(), "RadioButton4")->setChecked(true);
        QVERIFY(find<QWidget>(w.get(), "Panel_CalcDetail")->isVisible());
        QVERIFY(!find<QPlainTextEdit>(w.get(), "Memo_Result")->isVisible());
        w->close();
    }

    // Rows with an error leave the other columns empty, since the test does not look at the
    // options then.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("segmentFile");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{} << QString() << QString() << false;
        QTest::newRow("catalogue") << QStringList{"--catalogue", "x.db"} << "x.db" << QString() << false;
        QTest::newRow("catalogue=") << QStringList{"--catalogue=y.db"} << "y.db" << QString() << false;
        QTest::newRow("value missing") << QStringList{"--catalogue"} << QString() << QString() << true;
        // A misspelled option is an error and does not pass silently as a segment file.
        QTest::newRow("unknown option") << QStringList{"--catalog", "x.db"} << QString() << QString() << true;
        QTest::newRow("a segment file") << QStringList{"line.txt"} << QString() << "line.txt" << false;
        // The segment file may stand before the option; its position does not matter.
        QTest::newRow("file and catalogue") << QStringList{"管线.txt", "--catalogue", "x.db"} << "x.db"
                                            << "管线.txt" << false;
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << QString() << QString() << true;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, catalogue);
        QFETCH(QString, segmentFile);
        QFETCH(bool, error);
        // The first element is the program's name, as in the argument list of a real start, and
        // must not be taken for a segment file.
        const ProgramArguments a = ParseProgramArguments(QStringList{QStringLiteral("rainledger")} + args);
        QCOMPARE(!a.error.isEmpty(), error);
        if (!error) {
            QCOMPARE(a.options.catalogueFile, catalogue);
            QCOMPARE(a.options.segmentFile, segmentFile);
        }
    }

    // The window takes its catalogue from the command line: the fixture's provinces are listed.
    void windowOpensCatalogueFromCommandLine()
    {
        const ProgramArguments a = ParseProgramArguments(
            {QStringLiteral("rainledger"), QStringLiteral("--catalogue"), kGuiWindowDb});
        // A copy, because the parsed result is const and the user's formula file still has to be
        // redirected into the temporary home.
        StormCalcOptions o = a.options;
        o.userFormulaFile = m_home.path() + QStringLiteral("/自定义暴雨强度公式.txt");
        // Built directly and not through start(), which would set the catalogue file itself and so
        // bypass the command line.
        TFormStormCalc w(o);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 15000));
        QListWidget *provinces = find<QListWidget>(&w, "ListBoxProvince");
        QStringList names;
        for (int i = 0; i < provinces->count(); ++i)
            names << provinces->item(i)->text();
        QCOMPARE(names.size(), 3);
        QVERIFY(names.contains(QStringLiteral("年限省")));
        QVERIFY(QFile::exists(kGuiWindowDb));
        w.close();
    }

    // The title is the caption of the clicked button without its colon, so the same slope button
    // gives two different titles in modes 1 and 3 while the window size stays the same.
    void helpWindowTitleAndSize_data()
    {
        QTest::addColumn<QString>("modeButton");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("slope mode 1") << "RadioButton1"
                                      << "btn_HengGuanPoDu"
                                      << "排出管坡度(‰)" << QSize(446, 517);
        QTest::newRow("slope mode 3") << "RadioButton3"
                                      << "btn_HengGuanPoDu"
                                      << "管道坡度(‰)" << QSize(446, 517);
        QTest::newRow("return period") << "RadioButton1"
                                       << "btn_RepeatYear"
                                       << "重现期P(年)" << QSize(426, 309);
        QTest::newRow("pipe count") << "RadioButton1"
                                    << "btn_CalcAreaNum"
                                    << "管道数量n" << QSize(362, 39);
        QTest::newRow("material") << "RadioButton4"
                                  << "btn_Pipe"
                                  << "默认管道材质" << QSize(409, 192);
    }
    void helpWindowTitleAndSize()
    {
        QFETCH(QString, modeButton);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        auto w = start();
        QTest::mouseClick(w->findChild<QRadioButton *>(modeButton), Qt::LeftButton);
        QString seenTitle;
        QSize seenSize;
        // Has to be queued before the click: the click opens a modal dialog and returns only after
        // it is closed. The timer fires inside the dialog's event loop, notes title and size and
        // closes the dialog.
        QTimer::singleShot(0, w.get(), [&] {
            auto *dlg = qobject_cast<HelpPictureDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            seenTitle = dlg->windowTitle();
            seenSize = dlg->size();
            // The name of the picture label is put together from the dialog's current tag, so this
            // also checks that the picture shown belongs to the current topic.
            QLabel *picture = dlg->findChild<QLabel *>(QStringLiteral("ImageHelp%1").arg(dlg->currentTag()));
            QVERIFY(picture && picture->isVisible());
            QTest::mouseClick(picture, Qt::LeftButton); // a click on the picture closes the window
        });
        QTest::mouseClick(w->findChild<QPushButton *>(caption), Qt::LeftButton);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenSize, size);
        // The dialog object outlives its closing and is merely hidden, so it can still be asked
        // here.
        QVERIFY(!w->helpDialog()->isVisible());
        w->close();
    }

    // Each row is a settings file and the state it must lead to. A missing or empty entry falls
    // back to the default of the stored mode, and a name the catalogue lacks falls back to an
    // existing entry.
    void restoresLastInputs_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("formula");
        QTest::addColumn<QString>("repeatYear");
        QTest::addColumn<QString>("stormTime");
        QTest::addColumn<QString>("flowArea");
        QTest::addColumn<int>("pipe");
        // Stored values win over the defaults of mode 3: period 2 instead of 3 and material 5
        // instead of 7. The missing duration becomes the mode's 20, and the empty area becomes
        // 500.
        QTest::newRow("mode 3, P 2, third formula")
            << "[LASTDATA]\n省=北京\n市=北京\n公式编号=2\n重现期=2\n汇水面积=\n管材序号=5\n计算类型序号=3\n"
            << 3 << "北京"
            << "北京" << 2 << "2"
            << "20"
            << "500" << 5;
        QTest::newRow("province case-insensitive, city, values")
            << "[LASTDATA]\n省=四川\n市=成都\n重现期=1.5\n降雨历时=7\n汇水面积=800\n计算类型序号=2\n"
            << 2 << "四川"
            << "成都" << 0 << "1.5"
            << "7"
            << "800" << 3;
        // With the province unknown, the stored formula position is dropped as well. 北京 does have
        // a third formula, but the position was meant for another place, so the first one is
        // selected.
        QTest::newRow("province gone") << "[LASTDATA]\n省=火星\n市=成都\n公式编号=2\n计算类型序号=1\n"
                                       << 1 << "北京"
                                       << "北京" << 0 << "5"
                                       << "5"
                                       << "500" << 3;
        // The province is kept and only the city is replaced. Without a stored mode the window
        // starts in mode 1.
        QTest::newRow("city gone") << "[LASTDATA]\n省=四川\n市=不存在\n公式编号=2\n"
                                   << 1 << "四川"
                                   << "成都" << 0 << "5"
                                   << "5"
                                   << "500" << 3;
        // The stored 5 is the second of the periods 2, 5 and 10, so the formula index is 1, and
        // the default 3 of mode 3 does not displace it.
        QTest::newRow("stored period the city offers")
            << "[LASTDATA]\n省=年限省\n市=年限城\n重现期=5\n计算类型序号=3\n"
            << 3 << "年限省"
            << "年限城" << 1 << "5"
            << "20"
            << "500" << 7;
        // The city has no formula for 3 years, so its first period, 2, is taken with formula 0.
        QTest::newRow("stored period the city lacks")
            << "[LASTDATA]\n省=年限省\n市=年限城\n重现期=3\n计算类型序号=3\n"
            << 3 << "年限省"
            << "年限城" << 0 << "2"
            << "20"
            << "500" << 7;
        // An impossible mode becomes mode 1, whereas positions beyond the end of the formula and
        // material lists leave those selectors without a selection, which is index -1.
        QTest::newRow("out of range values")
            << "[LASTDATA]\n省=北京\n市=昌平\n公式编号=9\n管材序号=40\n计算类型序号=9\n"
            << 1 << "北京"
            << "昌平" << -1 << "5"
            << "5"
            << "500" << -1;
    }
    void restoresLastInputs()
    {
        QFETCH(QString, ini);
        QFETCH(int, mode);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(int, formula);
        QFETCH(QString, repeatYear);
        QFETCH(QString, stormTime);
        QFETCH(QString, flowArea);
        QFETCH(int, pipe);
        // Has to come before start(), and after init(), which deletes the file for every row.
        writeIni(ini);
        // A stored formula position beyond the list leaves no selection: the calculation says so in its box.
        m_expectBoxes = formula < 0;
        auto w = start();
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(mode))->isChecked());
        QCOMPARE(find<QListWidget>(w.get(), "ListBoxProvince")->currentItem()->text(), province);
        QCOMPARE(find<QListWidget>(w.get(), "ListBoxCity")->currentItem()->text(), city);
        QCOMPARE(find<QComboBox>(w.get(), "ComboBoxFormulaInCity")->currentIndex(), formula);
        QCOMPARE(text(w.get(), "EditRepeatYear"), repeatYear);
        QCOMPARE(text(w.get(), "EditStormTime"), stormTime);
        QCOMPARE(text(w.get(), "EditFlowArea"), flowArea);
        QCOMPARE(find<QComboBox>(w.get(), "cbb_Pipe")->currentIndex(), pipe);
        QComboBox *years = find<QComboBox>(w.get(), "ComboBoxRepeatYear");
        // Only the rows with 年限城 show the period selector; there it must agree with the hidden
        // field.
        if (years->isVisible())
            QCOMPARE(years->currentText(), repeatYear);
        // With a formula selected the start has already calculated. Without one, the error box is
        // recorded by the watchdog timer, so the test waits for the entry and demands exactly one.
        if (formula >= 0)
            QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        else
            QTRY_VERIFY(m_boxes.size() == 1 && m_boxes.first().startsWith(QStringLiteral("ErrorBox:出错：")));
        w->close();
    }

    // What the user leaves is what the next start shows; the file stays readable as typed.
    void settingsRoundTrip()
    {
        {
            auto w = start();
            QTest::mouseClick(find<QRadioButton>(w.get(), "RadioButton2"), Qt::LeftButton);
            selectCity(w.get(), QStringLiteral("四川"), QStringLiteral("绵阳"));
            typeInto(w.get(), "EditRepeatYear", QStringLiteral("20"));
            typeInto(w.get(), "EditXuanDiaoGuanPoDu", QStringLiteral("7.5"));
            QCheckBox *inner = find<QCheckBox>(w.get(), "chk_CalcByInner");
            QTest::mouseClick(inner, Qt::LeftButton);
            // The entry is checked by default, so triggering it once turns it off and the file
            // must say 0.
            w->findChild<QAction *>(QStringLiteral("menu_ShowAreaDefine"))->trigger();
            QVERIFY(w->close());
        }
        // The first window has been closed and destroyed by now, so the file is complete.
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(f.readAll());
        // The keys are searched as plain UTF-8 text, so an escaped form of the Chinese names would
        // fail here even if the program could read it back.
        for (const char *line : {"省=四川", "市=绵阳", "重现期=20", "悬吊管坡度=7.5", "计算类型序号=2",
                                 "显示适用范围图示=0", "[OPTIONS]", "[LASTDATA]"})
            QVERIFY2(written.contains(QString::fromUtf8(line)), line);

        // init() does not run between the two windows, so this one finds the file the first one
        // wrote.
        auto w = start();
        QVERIFY(find<QRadioButton>(w.get(), "RadioButton2")->isChecked());
        QCOMPARE(find<QListWidget>(w.get(), "ListBoxCity")->currentItem()->text(), QStringLiteral("绵阳"));
        QCOMPARE(text(w.get(), "EditRepeatYear"), QStringLiteral("20"));
        QCOMPARE(text(w.get(), "EditXuanDiaoGuanPoDu"), QStringLiteral("7.5"));
        QVERIFY(!w->findChild<QAction *>(QStringLiteral("menu_ShowAreaDefine"))->isChecked());
        QVERIFY(report(w.get()).startsWith(QStringLiteral("计算过程：")));
        w->close();
    }

    // A window closed before its start ran leaves the stored inputs alone.
    void closingBeforeStartKeepsSettings()
    {
        writeIni(QStringLiteral("[LASTDATA]\n省=四川\n"));
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        QString temp;
        {
            // The window is neither shown nor given an event loop, so its delayed start cannot run
            // before it is destroyed at the end of the block.
            TFormStormCalc w(o);
            temp = w.DBTempFileName;
            // The temporary copy of the catalogue is already made by the constructor.
            QVERIFY(QFile::exists(temp));
        }
        // close() was not called, so the destructor has to remove the temporary file by itself.
        QVERIFY(!QFile::exists(temp));
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole content is compared: the single stored entry must be unchanged and no defaults
        // may have been added.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[LASTDATA]\n省=四川\n"));
    }
};

// Supplies main() with the QApplication the widgets need. The moc output is included below because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestGuiWindow)
#include "test_gui_window.moc"
