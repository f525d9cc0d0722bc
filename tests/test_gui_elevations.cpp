// The elevations of the detailed mode in the window: the segment dialog's ground field, the
// dialog "管线标高", the columns shown only for a line with elevations, the calculation with its
// cover findings, undo, and the copy of the table.
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/LineElevationDialog.h"
#include "app/segments/SegmentTableModel.h"
#include "app/segments/UnitAddModifyData.h"
#include "app/window/UnitStormCalc.h"
#include "detail/SegmentTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace C = SegmentColumn;

// Each test runs against a fresh main window: init builds it and cleanup destroys it, while the
// QObject itself and m_boxes live on from test to test. The tests act through clicks, typed keys
// and triggered actions, then read the result from the segment table, the panel and the undo
// stack. m_ctl and m_panel are borrowed from the window in m_w, so they may be used only between
// init and cleanup.
class TestGuiElevations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<TFormStormCalc> m_w;
    DetailCalcController *m_ctl = nullptr;
    DetailCalcPanel *m_panel = nullptr;
    QStringList m_boxes; // title|text of the message boxes closed

    SegmentTable &table() const { return m_panel->segments(); }
    // Returns null when no child has that name and type; callers here use the result directly, so
    // a renamed widget crashes the test instead of failing it politely.
    template <class T = QWidget> T *find(const char *name) const
    {
        return m_w->findChild<T *>(QLatin1String(name));
    }
    // Types through key events, so whatever the field does on user input runs too, which a plain
    // QLineEdit::setText would bypass in part. Old content is selected and deleted first; an empty
    // text therefore leaves the field empty.
    static void setText(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    bool hidden(int column) const { return m_panel->table()->isColumnHidden(column); }

    // Runs an operation that opens a modal window; handle gets that window once it shows.
    template <class T>
    void withModal(const std::function<void()> &open, const std::function<void(T *)> &handle)
    {
        // open() is expected to block in the modal window's own event loop, and the timer keeps
        // firing inside that loop. So handle must close the window, or open() never returns. The
        // check at the end runs as soon as open() is back, and its failure leaves this helper
        // only, not the calling test.
        bool handled = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *m = qobject_cast<T *>(QApplication::activeModalWidget()); m && !handled) {
                // Set before handle runs, so that a later tick, while the window is still up,
                // cannot handle it a second time.
                handled = true;
                handle(m);
            }
        });
        poll.start(20);
        open();
        QVERIFY2(handled, "the expected window did not open");
    }
    // Needs the segment dialog to be open already. Area and slope are the same for all segments;
    // only length and ground vary, and an empty ground leaves that field blank.
    void enter(const QString &length, const QString &ground)
    {
        TFormAddDetailData *d = m_ctl->dialog();
        QVERIFY(d && d->isVisible());
        setText(d->edt_PipeLength, length);
        setText(d->edt_WaterArea, QStringLiteral("3000"));
        setText(d->EditHengGuanPoDu, QStringLiteral("3"));
        setText(d->edt_GroundLevel, ground);
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
    }
    // Passing balloon means the values are expected to be refused: the dialog stays open after OK,
    // so its message is read and the dialog is rejected here. Without balloon, OK itself has to
    // close the dialog, otherwise withModal stays blocked. The rule is the index in the connection
    // box; index 1 is later checked to be WaterSurface.
    void setLine(const QString &ground, const QString &depth, int rule, const QString &cover,
                 QString *balloon = nullptr)
    {
        withModal<LineElevationDialog>([this] { find<QAction>("mni_LineElevation")->trigger(); },
                                       [&](LineElevationDialog *d) {
                                           setText(d->edt_StartGround, ground);
                                           setText(d->edt_StartDepth, depth);
                                           d->cbb_Connection->setCurrentIndex(rule);
                                           setText(d->edt_MinCover, cover);
                                           QTest::mouseClick(d->btn_Ok, Qt::LeftButton);
                                           if (balloon) {
                                               *balloon = d->lastBalloonText();
                                               d->reject();
                                           }
                                       });
    }

  private Q_SLOTS:
    void initTestCase()
    {
        // The two variables are redirected before the first window exists, so a path looked up
        // through them leads into the temporary folder and not into the user's own settings.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    }
    void init()
    {
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_home.path() + QStringLiteral("/自定义暴雨强度公式.txt");
        m_w = std::make_unique<TFormStormCalc>(o);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The window reports its start separately from being shown, so the tests wait up to 15 s
        // for it before they touch the province and city lists.
        QVERIFY(QTest::qWaitFor([&] { return m_w->Started(); }, 15000));
        auto *province = find<QListWidget>("ListBoxProvince");
        province->setCurrentItem(province->findItems(QStringLiteral("四川"), Qt::MatchExactly).value(0));
        auto *city = find<QListWidget>("ListBoxCity");
        city->setCurrentItem(city->findItems(QStringLiteral("成都"), Qt::MatchExactly).value(0));
        QTest::mouseClick(find<QRadioButton>("RadioButton4"), Qt::LeftButton);
        m_ctl = m_w->DetailControl();
        m_panel = m_ctl->panel();
    }
    void cleanup()
    {
        // The undo stack is reached through the window's controller, so it has to be marked clean
        // before the window is destroyed.
        m_ctl->undoStack()->setClean();
        m_w.reset();
    }

    void lineWithElevationsInTheWindow()
    {
        // A line without elevations shows the 19 columns only.
        QTest::mouseClick(m_panel->button(1), Qt::LeftButton);
        enter(QStringLiteral("40"), QString());
        QVERIFY(hidden(C::DownGround) && hidden(C::DownDepth));
        QVERIFY(!m_ctl->segmentsAsText({}).contains(QStringLiteral("地面标高")));

        // A ground typed that is no number: the balloon at the field, nothing entered.
        TFormAddDetailData *d = m_ctl->dialog();
        setText(d->edt_GroundLevel, QStringLiteral("4x"));
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
        QCOMPARE(d->lastBalloonText(), QStringLiteral("出错：[地面标高]数值有误，请检查！"));
        // Still the one segment of 40 entered above: the refused click added no row.
        QCOMPARE(table().segmentCount(), 1);

        // The dialog is still open after the refusal, and typing replaces the bad "4x". Table rows
        // count from 1, so this segment is row 2, and 499.6 is shown with three decimals.
        enter(QStringLiteral("50"), QStringLiteral("499.6"));
        QCOMPARE(table().cell(2, C::DownGround), QStringLiteral("499.600"));
        // One ground in segment 2 is enough to show the columns for the whole line, although
        // segment 1 has none yet.
        QVERIFY(!hidden(C::DownGround) && !hidden(C::UpCover));

        // The first segment's ground, through modify: the dialog shows the row's ground.
        m_panel->selectRow(1);
        m_ctl->ModifyDetailData();
        // Empty because row 1 has no ground; the 499.6 typed for the previous segment must not
        // linger in the reused dialog.
        QCOMPARE(d->edt_GroundLevel->text(), QString());
        setText(d->edt_GroundLevel, QStringLiteral("499.8"));
        // After ModifyDetailData the same button writes to the selected row, so the ground appears
        // in row 1.
        QTest::mouseClick(d->btn_Add, Qt::LeftButton);
        QCOMPARE(table().cell(1, C::DownGround), QStringLiteral("499.800"));
        d->hide();

        // The line's start: a depth that is no number is refused in the dialog.
        QString balloon;
        // The value tried is -1, so a depth below zero is refused with the same message as a
        // malformed one.
        setLine(QStringLiteral("500"), QStringLiteral("-1"), 0, QStringLiteral("0.7"), &balloon);
        QCOMPARE(balloon, QStringLiteral("出错：[起点埋深]数值有误，请检查！"));
        QVERIFY(!table().lineElevation().isSet());
        // Counted after the refused attempt, so the +1 below belongs to the accepted dialog alone:
        // start, connection rule and minimum cover together make one undo step.
        const int steps = m_ctl->undoStack()->count();
        setLine(QStringLiteral("500"), QStringLiteral("0.9"), 1, QStringLiteral("0.8"));
        QCOMPARE(table().lineElevation().startDepth, QStringLiteral("0.9"));
        QCOMPARE(table().lineElevation().connection, PipeConnection::WaterSurface);
        QCOMPARE(m_ctl->minCover(), 0.8);
        QCOMPARE(m_ctl->undoStack()->count(), steps + 1);

        // Calculated: elevations written, the shallow start among the design checks' findings
        // (the "校核" column after the elevation columns, the list under the table), no box.
        QTimer closer;
        // A message box would block the click on the calculate button for good. This timer records
        // and closes any that appears, so the test goes on and fails with the box's text.
        connect(&closer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->close();
            }
        });
        closer.start(20);
        QTest::mouseClick(m_panel->button(4), Qt::LeftButton);
        closer.stop();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(table().cell(1, C::UpGround), QStringLiteral("500.000"));
        // Start ground minus start depth: 500 - 0.9 = 499.100.
        QCOMPARE(table().cell(1, C::UpInvert), QStringLiteral("499.100"));
        QVERIFY(!table().cell(2, C::DownDepth).isEmpty());
        // The check column comes last in the model, and C::AllCount, the number of table columns
        // before it, is also its index.
        const int checkColumn = m_panel->model()->columnCount() - 1;
        QCOMPARE(checkColumn, C::AllCount);
        QCOMPARE(m_panel->model()->headerData(checkColumn, Qt::Horizontal).toString(),
                 QStringLiteral("校核"));
        QVERIFY(!hidden(checkColumn));
        // Model rows count from 0, so row 0 is table row 1. The depth of 0.9 runs down to the
        // invert, so any pipe taking more than 0.1 of it leaves less than the 0.8 of cover asked
        // for.
        QVERIFY2(
            m_panel->model()->index(0, checkColumn).data().toString().contains(QStringLiteral("覆土不足")),
            qPrintable(m_panel->model()->index(0, checkColumn).data().toString()));
        QStringList listed;
        for (int i = 0; i < m_panel->checkList()->count(); ++i)
            listed << m_panel->checkList()->item(i)->text();
        QVERIFY2(listed.filter(QStringLiteral("管段\"1-2\""))
                     .join(QString())
                     .contains(QStringLiteral("小于最小覆土0.800 m")),
                 qPrintable(listed.join(QLatin1Char('\n'))));

        // Under RL_SCREENSHOT_DIR (set by hand), a picture of the calculated line to look at.
        if (const QByteArray dir = qgetenv("RL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            m_panel->window()->resize(2400, 700);
            m_panel->table()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/elevations.png"));
        }

        // Copy carries the elevation columns of a line that has them.
        const QStringList copied = m_ctl->segmentsAsText({}).split(QLatin1Char('\n'));
        // The first copied line holds the headers and the next one row 1, with fields in table
        // column order, so C::UpInvert also indexes the split text.
        QCOMPARE(copied.first().split(QLatin1Char('\t')), SegmentTable::allHeaders());
        QCOMPARE(copied.at(1).split(QLatin1Char('\t')).at(C::UpInvert), QStringLiteral("499.100"));

        // Undo of the calculation and of the start: the columns go with the last ground.
        m_ctl->undoStack()->undo();
        QVERIFY(table().cell(1, C::UpInvert).isEmpty());
        m_ctl->undoStack()->undo();
        QVERIFY(!table().lineElevation().isSet());
        // The two undos took back the calculation and the line start, but the grounds 499.8 and
        // 499.6 were entered earlier and remain, so the columns stay visible.
        QVERIFY(!hidden(C::DownGround));
    }

    // Segments with ground but no line start: the calculation's fault names a field kept in the
    // dialog "管线标高", so that dialog opens at the field with the balloon there (no box); filled
    // in, the line calculates.
    void lineFaultOpensItsDialog_data()
    {
        // ground and depth are the start the line has before calculating; field and balloon are
        // the focus and the message expected from it.
        QTest::addColumn<QString>("ground");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("no start") << QString() << QString() << "edt_StartGround"
                                  << "出错：有地面标高的管线需要[起点地面标高]";
        QTest::newRow("no depth") << "500" << QString() << "edt_StartDepth"
                                  << "出错：有地面标高的管线需要[起点埋深]";
    }
    void lineFaultOpensItsDialog()
    {
        QFETCH(QString, ground);
        QFETCH(QString, depth);
        QFETCH(QString, field);
        QFETCH(QString, balloon);
        QTest::mouseClick(m_panel->button(1), Qt::LeftButton);
        enter(QStringLiteral("40"), QStringLiteral("499.6"));
        m_ctl->dialog()->hide();
        if (!ground.isEmpty()) // a start as a loaded file may carry it: one of the two fields
            table().setLineElevation({ground, depth, PipeConnection::Crown});
        // m_boxes outlives a single test, so boxes noted by an earlier row must not count here.
        m_boxes.clear();
        QTimer closer;
        // Runs alongside the timer in withModal without clashing: this one reacts to message
        // boxes, the other to a LineElevationDialog.
        connect(&closer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->close();
            }
        });
        closer.start(20);
        QString shown, focused, tip;
        withModal<LineElevationDialog>([this] { QTest::mouseClick(m_panel->button(4), Qt::LeftButton); },
                                       [&](LineElevationDialog *d) {
                                           // Message, tooltip and focus are read before anything
                                           // is typed, because setText moves the focus. If no
                                           // tooltip shows within 2 s, tip stays empty and its
                                           // comparison fails.
                                           shown = d->lastBalloonText();
                                           if (QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000))
                                               tip = QToolTip::text();
                                           if (QWidget *f = d->focusWidget())
                                               focused = f->objectName();
                                           setText(d->edt_StartGround, QStringLiteral("500"));
                                           setText(d->edt_StartDepth, QStringLiteral("1.2"));
                                           QTest::mouseClick(d->btn_Ok, Qt::LeftButton);
                                       });
        // Compared after the dialog has closed: a failing QCOMPARE inside the handler would leave
        // it early, with the dialog still open and the click blocked.
        QCOMPARE(shown, balloon);
        QCOMPARE(tip, balloon);
        QCOMPARE(focused, field);
        QCOMPARE(table().lineElevation().startDepth, QStringLiteral("1.2"));
        // The first click ended in the dialog, so the line is calculated again with the completed
        // start: 500 - 1.2 = 498.800.
        QTest::mouseClick(m_panel->button(4), Qt::LeftButton);
        closer.stop();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(table().cell(1, C::UpInvert), QStringLiteral("498.800"));
    }
};

QTEST_MAIN(TestGuiElevations)
#include "test_gui_elevations.moc"
