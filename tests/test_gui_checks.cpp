// The design checks in the window, offscreen: the column "校核", the tinted cell and the list
// "校核结果" after a calculation, and a changed limit that re-runs the checks.
#include "TestSupport.h"
#include "app/segments/DetailCalcController.h"
#include "app/segments/DetailCalcPanel.h"
#include "app/segments/SegmentTableModel.h"
#include "app/tools/DesignCheckDialog.h"
#include "app/window/UnitStormCalc.h"

#include <QBrush>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

// Drives one real main window through a single long scenario in which each step builds on the
// state left by the one before: choose a city, enter two segments, calculate, change a limit, undo
// and redo. One segment breaches the velocity limit and the other passes, so model row 1 acts as
// the control for row 0. Results are read from the table model and the list widget, as a user
// would see them.
class TestGuiChecks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before a window exists, so settings looked up under the home folder land in the
        // temporary directory.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    }

    void columnListAndChangedLimit()
    {
        StormCalcOptions o;
        o.catalogueFile = kGuiWindowDb;
        o.userFormulaFile = m_home.filePath(QStringLiteral("user.txt"));
        o.iniFileName = m_home.filePath(QStringLiteral("options.ini"));
        TFormStormCalc w(o);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 15000));
        // The list is searched inside the loop, so the city is looked up only after the province
        // has been chosen.
        for (const auto &[name, wanted] :
             {std::pair{"ListBoxProvince", "四川"}, std::pair{"ListBoxCity", "成都"}}) {
            auto *list = w.findChild<QListWidget *>(QLatin1String(name));
            list->setCurrentItem(list->findItems(QString::fromUtf8(wanted), Qt::MatchExactly).value(0));
        }
        QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("RadioButton4")), Qt::LeftButton);
        DetailCalcController *ctl = w.DetailControl();
        DetailCalcPanel *panel = ctl->panel();
        SegmentTable &t = panel->segments();
        // d600 at 0.8‰ runs 0.61 m/s, below 0.75; the second segment (d600 at 5‰) passes.
        for (const char *slope : {"0.8", "5"}) {
            SegmentEntry e;
            e.length = QStringLiteral("100");
            // The count is read before the entry is added: 0 gives the first segment 0.5 ha, 1
            // gives the second 1 ha.
            e.area = t.segmentCount() == 0 ? QStringLiteral("0.5") : QStringLiteral("1");
            e.areaUnit = QStringLiteral("ha");
            e.material = QStringLiteral("钢筋混凝土管");
            e.slope = QString::fromUtf8(slope);
            QVERIFY(t.acceptEntry(SegmentEntryMode::Add, -1, e).accepted());
        }
        // The entries went straight into the table object, so the panel has to be told before its
        // model and list are read.
        panel->tableChanged(1);
        QListWidget *list = panel->checkList();
        QAbstractItemModel *m = panel->table()->model();
        const int col = SegmentTableModel::checkColumn();
        QCOMPARE(m->headerData(col, Qt::Horizontal).toString(), QStringLiteral("校核"));
        QVERIFY(m->data(m->index(0, col)).toString().isEmpty()); // not calculated yet
        QVERIFY(list->isHidden());

        QTest::mouseClick(panel->button(4), Qt::LeftButton);
        // The table numbers segments from 1 and the model numbers rows from 0: cell(1, …) and
        // index(0, …) are the same segment.
        QCOMPARE(t.cell(1, SegmentColumn::Velocity), QStringLiteral("0.61"));
        QCOMPARE(m->data(m->index(0, col)).toString(), QStringLiteral("流速过小"));
        QCOMPARE(m->data(m->index(1, col)).toString(), QStringLiteral("✓"));
        QVERIFY(m->data(m->index(0, col), Qt::ToolTipRole).toString().contains(QStringLiteral("0.61m/s")));
        QVERIFY(m->data(m->index(0, SegmentColumn::Velocity), Qt::BackgroundRole)
                    .value<QBrush>()
                    .color()
                    .isValid());
        // The tint belongs to one cell: neither the same column of the passing row nor another
        // column of the breaching row may carry it.
        QVERIFY(!m->data(m->index(1, SegmentColumn::Velocity), Qt::BackgroundRole).isValid());
        QVERIFY(!m->data(m->index(0, SegmentColumn::Slope), Qt::BackgroundRole).isValid());
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("× 管段\"1-2\"：满流流速0.61m/s")));
        QVERIFY(list->geometry().top() > panel->table()->geometry().bottom());

        // The dialog shows the limits with their clauses and restores the defaults.
        DesignCheckSettings lower;
        lower.minVelocity = 0.5;
        // The dialog works on its own copy: restoring defaults there leaves lower at 0.5 for the
        // step below.
        DesignCheckDialog dialog(lower, &w);
        auto *minVelocity = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("edt_MinVelocity"));
        QCOMPARE(minVelocity->value(), 0.5);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btn_RestoreDefaults")),
                          Qt::LeftButton);
        QCOMPARE(dialog.settings(), DesignCheckSettings());

        // A lower limit re-runs the checks: nothing breached any more, and it is kept.
        w.applyDesignCheckSettings(lower);
        // The velocity is still 0.61 m/s, which now clears 0.5; no new calculation is started
        // here.
        QCOMPARE(m->data(m->index(0, col)).toString(), QStringLiteral("✓"));
        QVERIFY(list->isHidden());
        // The file is read while the window is still open, so the limit must have been written
        // when it was applied, not on closing.
        QFile ini(o.iniFileName);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("最小设计流速=0.5")));

        // Undoing the calculation leaves a table the checks are not about; redoing brings both back.
        w.applyDesignCheckSettings(DesignCheckSettings());
        QCOMPARE(list->count(), 1);
        ctl->undoStack()->undo();
        QVERIFY(t.cell(1, SegmentColumn::Velocity) != QStringLiteral("0.61"));
        QVERIFY(m->data(m->index(0, col)).toString().isEmpty());
        QVERIFY(list->isHidden());
        ctl->undoStack()->redo();
        QCOMPARE(m->data(m->index(0, col)).toString(), QStringLiteral("流速过小"));
        QVERIFY(list->isVisible());
        // Marks the present state as saved, so the stack does not count as modified when the
        // window is destroyed.
        ctl->undoStack()->setClean();
    }
};

QTEST_MAIN(TestGuiChecks)
#include "test_gui_checks.moc"
