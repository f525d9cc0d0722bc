/*
 * Builds a panel of five buttons, a read-only segment table and two totals, and places them by
 * hand at each resize instead of through a layout. Enlarging makes no second view: the panel
 * itself is moved into a modal window and put back once that window closes. One checkable action
 * drives both directions, so its tick and m_window have to agree: both are set while the window
 * runs and cleared when it ends.
 */
#include "app/DetailCalcPanel.h"

#include "app/UiFonts.h"
#include "detail/SegmentTable.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

const QStringList &SegmentTableHeaders()
{
    return SegmentTable::headers();
}

namespace
{
constexpr int kButtonHeight = 25;
constexpr int kTotalsHeight = 25;
constexpr int kGap = 4;

QLabel *makeLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
}

QLineEdit *makeTotal(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    pal.setColor(QPalette::Text, QColor(0x40, 0x40, 0x40));
    e->setPalette(pal);
    return e;
}
} // namespace

DetailCalcPanel::DetailCalcPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_CalcDetail"));
    static const char *const captions[5] = {"输入数据", "保存数据", "载入数据", "计  算", "输出结果"};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(i + 1));
        // The tag counts from 1, as button() expects: the button in slot 0 has tag 1.
        m_buttons[i]->setProperty("tag", i + 1);
        m_buttons[i]->setFlat(true);
        m_buttons[i]->setEnabled(false);
    }

    m_table = new QTableWidget(1, SegmentTableHeaders().size(), this);
    m_table->setObjectName(QStringLiteral("SG_DetailCalc"));
    m_table->setHorizontalHeaderLabels(SegmentTableHeaders());
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionsMovable(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Each column as wide as its header in the window font plus 10; the material column 120.
    const QFontMetrics fm(YaHeiPointFont(9));
    for (int c = 0; c < SegmentTableHeaders().size(); ++c)
        m_table->setColumnWidth(c, fm.horizontalAdvance(SegmentTableHeaders()[c]) + 10);
    // Has to follow the loop, which sets this column to its header's width as well.
    m_table->setColumnWidth(12, 120);

    // The table's popup menu; the segment operations add their entries before the last one.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu_StringGrid"));
    m_maximise = new QAction(QStringLiteral("最大化计算区"), this);
    m_maximise->setObjectName(QStringLiteral("mni_MaxXiangSuanArea"));
    m_maximise->setCheckable(true);
    m_maximise->setShortcut(QKeySequence(Qt::Key_F11));
    m_maximise->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_maximise); // F11 works wherever the panel is, in the main window or enlarged
    m_popup->addAction(m_maximise);
    // Queued: the modal window opens after the key press that asked for it has been handled, so
    // that the same key (F11) is recognised again inside that window.
    connect(m_maximise, &QAction::triggered, this, &DetailCalcPanel::mni_MaxXiangSuanAreaClick,
            Qt::QueuedConnection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_table->viewport()->mapToGlobal(at)); });

    m_lengthLabel = makeLabel(this, QStringLiteral("管段总长度："));
    m_lengthUnit = makeLabel(this, QStringLiteral("m"));
    m_areaLabel = makeLabel(this, QStringLiteral("区域总面积："));
    m_areaUnit = makeLabel(this, QStringLiteral("ha"));
    m_totalLength = makeTotal(this, "edt_TotalPipeLength");
    m_totalArea = makeTotal(this, "edt_TotalAreaNum");
    layoutChildren();
}

// Gives null for a tag outside 1 to 5, so callers must check the result unless the tag is known to
// be in range.
QPushButton *DetailCalcPanel::button(int tag) const
{
    return tag >= 1 && tag <= 5 ? m_buttons[tag - 1] : nullptr;
}

void DetailCalcPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    layoutChildren();
}

// Works from the current size only, so it can run at any time. The max(0, ...) guards keep widths
// and the table's height from going negative while the panel is very small.
void DetailCalcPanel::layoutChildren()
{
    const int w = contentsRect().width();
    const int h = contentsRect().height();
    // Five equal buttons: (client width - 20) div 5 each, 4 pixels apart.
    const int bw = std::max(0, (w - 20) / 5);
    // The 20 pixels are four gaps of 4 and a margin of 2 at each side. With w = 640, bw is 124,
    // the buttons start at 2, 130, 258, 386 and 514, and the last ends at 638.
    for (int i = 0; i < 5; ++i)
        m_buttons[i]->setGeometry(2 + i * (bw + 4), 2, bw, kButtonHeight);
    const int tableTop = 2 + kButtonHeight + kGap;
    const int totalsTop = h - kTotalsHeight - 2;
    // The table takes the height left between buttons and totals. With h = 300, tableTop is 31 and
    // totalsTop 273, so the table is 238 high and ends 4 pixels above the totals.
    m_table->setGeometry(2, tableTop, std::max(0, w - 4), std::max(0, totalsTop - kGap - tableTop));

    const QFontMetrics fm(font());
    const int labelW = fm.horizontalAdvance(m_lengthLabel->text()) + 4;
    const int unitW = fm.horizontalAdvance(QStringLiteral("ha")) + 8;
    const int half = std::max(0, (w - 4) / 2);
    // Both halves share the label width of the first caption and the unit width of "ha", so the
    // two fields come out equally wide. A longer second caption would need its own measure.
    const int editW = std::max(0, half - labelW - unitW - 8);
    int x = 4;
    m_lengthLabel->setGeometry(x, totalsTop, labelW, kTotalsHeight);
    m_totalLength->setGeometry(x + labelW, totalsTop, editW, kTotalsHeight);
    m_lengthUnit->setGeometry(x + labelW + editW + 3, totalsTop, unitW, kTotalsHeight);
    x = 2 + half + 4;
    m_areaLabel->setGeometry(x, totalsTop, labelW, kTotalsHeight);
    m_totalArea->setGeometry(x + labelW, totalsTop, editW, kTotalsHeight);
    m_areaUnit->setGeometry(x + labelW + editW + 3, totalsTop, unitW, kTotalsHeight);
}

// The flag is the action's state after the click. Ticking opens the window and stays in this
// method until it closes; unticking arrives as a second call, nested inside the first one's
// exec().
void DetailCalcPanel::mni_MaxXiangSuanAreaClick(bool ticked)
{
    if (!ticked) {
        // Closing only ends exec() in the outer call, which then puts the panel back.
        if (m_window)
            m_window->close();
        return;
    }
    if (m_window)
        return;
    int width = 10;
    for (int c = 0; c < m_table->columnCount(); ++c)
        width += m_table->columnWidth(c) + 4;

    // Parent and geometry must be read before the panel moves. The QPointer turns null if the
    // parent is destroyed while the window is open, so no dangling pointer reaches setParent().
    QPointer<QWidget> parent = parentWidget();
    const QRect geometry = this->geometry();
    auto *window = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("FormDetailArea"));
    // Closing must only hide the window: the code after exec() still uses it and its layout, and
    // deletes it itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowTitle(QStringLiteral("室外详算"));
    window->resize(width, 518);
    if (const QScreen *s = screen())
        window->move(s->availableGeometry().center() - QPoint(width / 2, 518 / 2));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Set before exec(), so that a nested call finds the window to close.
    m_window = window;
    setParent(window);
    layout->addWidget(this);
    // setParent() hides a widget, so it has to be shown again after each move.
    show();
    m_table->setFont(YaHeiPointFont(9));

    window->exec();

    // Back into the main window, as it was; the table keeps its new font.
    layout->removeWidget(this);
    // The panel must leave the window before the delete below, which would destroy it along with
    // the window's other children.
    setParent(parent);
    setGeometry(geometry);
    show();
    {
        const QSignalBlocker block(m_maximise);
        // The window's own close button leaves the action ticked. Without this reset the next F11
        // would only untick it and open nothing.
        m_maximise->setChecked(false);
    }
    m_window = nullptr;
    delete window;
}
