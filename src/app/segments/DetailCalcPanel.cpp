/*
 * Builds and runs the widget that shows the segments of the detailed calculation: a row of
 * buttons, the table, a list of design-check findings and two totals. User actions leave it as
 * signals or as named menu actions that the owner looks up. Data comes back by changing the
 * segments in place and then calling tableChanged(), or through setChecks() and setStale(). The
 * stale label's hidden flag doubles as the stale state, which colouring and layout both read. For
 * the enlarged view the same widget moves into a modal window and back, so table, selection and
 * shortcuts go with it. Row numbers passed in and out count from 1, with 0 for none.
 */
#include "app/segments/DetailCalcPanel.h"

#include "app/segments/SegmentTableModel.h"
#include "app/window/UiFonts.h"
#include "calc/DesignChecks.h"
#include "detail/CheckColumns.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Fixed sizes in pixels, used by layoutChildren() and for the table's rows; kCheckListHeight is an
// upper limit that a low panel does not reach.
constexpr int kButtonHeight = 25;
constexpr int kTotalsHeight = 25;
constexpr int kGap = 4;
constexpr int kRowHeight = 22;
constexpr int kCheckListHeight = 96;

QLabel *makeLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
}

// A total is read-only rather than disabled, so its text can still be selected and copied. The
// text colour set here is the one setStale() puts back when results are current again, so the two
// must be changed together.
QLineEdit *makeTotal(QWidget *parent, const char *name, const QString &caption)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(caption);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    pal.setColor(QPalette::Text, QColor(0x40, 0x40, 0x40));
    e->setPalette(pal);
    return e;
}

// Keys the popup menu's shortcuts own while the grid has the focus. The view would otherwise
// take Ctrl+C and Ctrl+Insert as its own copy of one cell.
bool menuKey(const QKeyEvent *k)
{
    // The platform's standard keys are asked first because they can include combinations the list
    // below lacks, such as Shift+Insert for paste on Windows.
    if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Undo) ||
        k->matches(QKeySequence::Redo))
        return true;
    // The keypad flag is dropped so that Insert and Delete on the numeric keypad count too. The
    // comparison is exact: Ctrl+Shift+D, for example, is not taken for Ctrl+D.
    const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::ControlModifier) {
        switch (k->key()) {
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_U:
        case Qt::Key_D:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_Z:
        case Qt::Key_Y:
            return true;
        default:
            break;
        }
    }
    // F11 counts with or without modifiers, since the switch above falls through to here for keys
    // it does not list.
    return k->key() == Qt::Key_F11;
}
} // namespace

SegmentGridView::SegmentGridView(QWidget *parent) : QTableView(parent) {}

// Qt sends ShortcutOverride before a key press to ask whether the focused widget wants the key for
// itself. An ignored event means no, which lets the action's shortcut fire; the return value only
// says that the event was dealt with here.
bool SegmentGridView::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride && menuKey(static_cast<QKeyEvent *>(e))) {
        e->ignore(); // leave it to the shortcut
        return true;
    }
    return QTableView::event(e);
}

// A menu key that still arrives as a plain key press is passed on to the parent, so the view's
// built-in copy does not run for it.
void SegmentGridView::keyPressEvent(QKeyEvent *e)
{
    if (menuKey(e)) {
        e->ignore();
        return;
    }
    QTableView::keyPressEvent(e);
}

DetailCalcPanel::DetailCalcPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_CalcDetail"));
    static const char *const captions[5] = {"输入数据", "保存数据", "载入数据", "计  算", "输出结果"};
    // Index i is tag i + 1 throughout: in the object name, the property, the signal and button().
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(i + 1));
        m_buttons[i]->setAccessibleName(m_buttons[i]->text());
        m_buttons[i]->setProperty("tag", i + 1);
        m_buttons[i]->setFlat(true);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { Q_EMIT buttonClicked(i + 1); });
    }

    m_table = new SegmentGridView(this);
    m_table->setObjectName(QStringLiteral("SG_DetailCalc"));
    m_table->setAccessibleName(QStringLiteral("管段数据表"));
    // The model works on m_segments through this pointer, so segments changed from outside show
    // correctly only after tableChanged().
    m_model = new SegmentTableModel(&m_segments, this);
    // The header, and the columns sized to their titles, come when the panel is first shown:
    // measuring 30 titles in the header's font costs the start of the program a font of its own.
    m_table->horizontalHeader()->hide();
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum may be higher than kRowHeight, so it is lowered before the default
    // height is set.
    m_table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionsMovable(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Columns exist only once the model is set, so widths and hiding must come after setModel().
    // showEvent() later sizes the others by their titles but leaves this one.
    m_table->setColumnWidth(SegmentColumn::Material, 120);
    showElevationColumns();
    m_table->setColumnWidth(SegmentTableModel::checkColumn(), 120);
    // The model counts rows from 0, the signal from 1.
    connect(m_table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT rowDoubleClicked(index.row() + 1); });

    createPopup();

    m_lengthLabel = makeLabel(this, QStringLiteral("管段总长度："));
    m_lengthUnit = makeLabel(this, QStringLiteral("m"));
    m_areaLabel = makeLabel(this, QStringLiteral("区域总面积："));
    m_areaUnit = makeLabel(this, QStringLiteral("ha"));
    m_totalLength = makeTotal(this, "edt_TotalPipeLength", m_lengthLabel->text());
    m_totalArea = makeTotal(this, "edt_TotalAreaNum", m_areaLabel->text());

    m_staleLabel = makeLabel(this, QStringLiteral("计算结果已过期，请重新计算"));
    m_staleLabel->setObjectName(QStringLiteral("lbl_Stale"));
    m_staleLabel->setStyleSheet(QStringLiteral("color: #b71c1c;"));
    // Hidden means current. The code asks isHidden() and not isVisible(), because the latter is
    // also false while the panel itself is not on screen.
    m_staleLabel->setHidden(true);

    m_checkLabel = makeLabel(this, QStringLiteral("校核结果"));
    m_checkList = new QListWidget(this);
    m_checkList->setObjectName(QStringLiteral("list_DesignChecks"));
    m_checkList->setAccessibleName(m_checkLabel->text());
    m_checkList->setWordWrap(false);
    // A finding leads to its segment.
    connect(m_checkList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // The item carries what showCheckList() stored: the segment's row, then the column its
        // rule belongs to. A finding with no row of its own (below 1) leads nowhere, and one with
        // no column goes to the check column.
        const int row = item->data(Qt::UserRole).toInt();
        const int column = item->data(Qt::UserRole + 1).toInt();
        if (row >= 1)
            selectRow(row, column >= 0 ? column : SegmentTableModel::checkColumn());
    });
    m_checkLabel->setHidden(true);
    m_checkList->setHidden(true);
    // Comes last because it places the children created above and would meet null pointers
    // earlier.
    layoutChildren();
}

// The findings go to the model first, and the list is then filled from the model, so that the
// table's check column and the list show the same set.
void DetailCalcPanel::setChecks(const DesignCheckFindings &findings)
{
    m_model->setChecks(findings);
    showCheckList();
}

void DetailCalcPanel::clearChecks()
{
    m_model->clearChecks();
    showCheckList();
}

// The model is told on each call; the rest runs only when the state flips.
void DetailCalcPanel::setStale(bool stale)
{
    m_model->setStale(stale);
    // Equal values mean a flip: a hidden label (true) with stale true goes on, while a hidden
    // label with stale false is already right and returns.
    if (m_staleLabel->isHidden() != stale)
        return;
    // The totals and the findings are the calculation's too.
    for (QLineEdit *total : {m_totalLength, m_totalArea}) {
        QPalette pal = total->palette();
        pal.setColor(QPalette::Text, stale ? QColor(0x90, 0x90, 0x90) : QColor(0x40, 0x40, 0x40));
        total->setPalette(pal);
        total->setToolTip(stale ? m_staleLabel->text() : QString());
    }
    // The flag must change before the next two calls, as both read it.
    m_staleLabel->setHidden(!stale);
    tintCheckList();
    layoutChildren();
}

// Called after a refill as well as after a flip of the state, so findings listed while results are
// out of date come out grey at once. Grey wins over the amber of a warning and the red of other
// findings.
void DetailCalcPanel::tintCheckList()
{
    // Findings of results out of date are greyed like the results.
    const bool stale = !m_staleLabel->isHidden();
    for (int i = 0; i < m_checkList->count(); ++i) {
        QListWidgetItem *item = m_checkList->item(i);
        item->setForeground(stale                                   ? QColor(0x90, 0x90, 0x90)
                            : item->data(Qt::UserRole + 2).toBool() ? QColor(0x80, 0x60, 0x00)
                                                                    : QColor(0xC0, 0x00, 0x00));
        item->setToolTip(stale ? m_staleLabel->text() : QString());
    }
    m_checkList->setToolTip(stale ? m_staleLabel->text() : QString());
}

void DetailCalcPanel::showCheckList()
{
    const DesignCheckFindings &findings = m_model->checks();
    m_checkList->clear();
    for (const DesignCheckFinding &f : findings) {
        // Passing the list to the constructor appends the item and makes the list its owner;
        // clear() above deletes the old ones.
        auto *item = new QListWidgetItem(DesignCheckLine(f), m_checkList);
        item->setData(Qt::UserRole, f.segment);
        item->setData(Qt::UserRole + 1, SegmentColumnOfRule(f.ruleId));
        item->setData(Qt::UserRole + 2, f.warning);
    }
    tintCheckList();
    const bool shown = !findings.empty();
    m_checkLabel->setHidden(!shown);
    m_checkList->setHidden(!shown);
    layoutChildren();
}

// Apart from the maximise entry, the actions get no handler here. They are children of the panel
// with fixed object names, by which action() finds them, so renaming one breaks its lookup.
void DetailCalcPanel::createPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu_StringGrid"));
    // Shortcuts work wherever the panel is, in the main window or enlarged.
    auto entry = [this](const char *name, const QString &caption, const QKeySequence &key = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        // The shortcut's context is counted from the widget the action is added to. Adding it to
        // the panel as well as the menu makes the key work while the menu is closed, as long as
        // the focus is inside the panel.
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        m_popup->addAction(a);
        return a;
    };
    entry("mni_Add", QStringLiteral("添加 ..."));
    entry("mni_Modify", QStringLiteral("修改 ..."));
    entry("mni_InsertRow", QStringLiteral("插入一行"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    entry("mni_DeleteRow", QStringLiteral("删除一行"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_popup->addSeparator();
    entry("mni_moveUp", QStringLiteral("向上移动"), QKeySequence(Qt::CTRL | Qt::Key_U));
    entry("mni_MoveDown", QStringLiteral("向下移动"), QKeySequence(Qt::CTRL | Qt::Key_D));
    m_popup->addSeparator();
    entry("mni_ClearAllData", QStringLiteral("清空所有数据"));
    entry("mni_LineElevation", QStringLiteral("管线标高 ..."));
    m_popup->addSeparator();
    m_maximise = entry("mni_MaxXiangSuanArea", QStringLiteral("最大化计算区"), QKeySequence(Qt::Key_F11));
    // Being checkable, the action reports its new tick with triggered: ticked opens the window, a
    // second F11 unticks it and closes the window.
    m_maximise->setCheckable(true);
    // Queued: the modal window opens after the key press that asked for it has been handled, so
    // that the same key (F11) is recognised again inside that window.
    connect(m_maximise, &QAction::triggered, this, &DetailCalcPanel::mni_MaxXiangSuanAreaClick,
            Qt::QueuedConnection);
    m_popup->addSeparator();
    entry("mni_Copy", QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_C));
    entry("mni_PasteSegments", QStringLiteral("粘贴管段"), QKeySequence(Qt::CTRL | Qt::Key_V));
    m_popup->addSeparator();
    entry("mni_Undo", QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    entry("mni_Redo", QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y));

    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position comes in the viewport's coordinates, so it is mapped from
    // there and not from the table.
    connect(m_table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_table->viewport()->mapToGlobal(at)); });
}

// Null when no action has that name.
QAction *DetailCalcPanel::action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

QPushButton *DetailCalcPanel::button(int tag) const
{
    return tag >= 1 && tag <= 5 ? m_buttons[tag - 1] : nullptr;
}

// The current row wins if it is part of the selection: with rows 3 to 6 selected and the cursor on
// 6, the result is 6. The check is needed because clearSelection() leaves the current index where
// it was.
int DetailCalcPanel::selectedRow() const
{
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && m_table->selectionModel()->isRowSelected(current.row(), {}))
        return current.row() + 1;
    // Without a selected current row, the first entry of the selection is taken, which need not be
    // the topmost row.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

// A row out of range, 0 included, clears the selection. A column out of range keeps the current
// one, or the first when there is no current cell, whose column reads as -1.
void DetailCalcPanel::selectRow(int row, int column)
{
    if (row < 1 || row > m_model->rowCount()) {
        m_table->clearSelection();
        return;
    }
    if (column < 0 || column >= m_model->columnCount())
        column = std::max(0, m_table->currentIndex().column());
    const QModelIndex at = m_model->index(row - 1, column);
    m_table->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    m_table->scrollTo(at);
}

// To be called after the segments were changed in place; row is the one to select in the new
// table, and one out of range leaves the selecting out. Column and scroll position are read before
// the model is told, so that they are those the user last saw.
void DetailCalcPanel::tableChanged(int row)
{
    const int column = m_table->currentIndex().column();
    const int scroll = m_table->verticalScrollBar()->value();
    m_model->tableReplaced();
    showElevationColumns();
    showCheckList();
    // The old position is restored first; scrollTo() then moves the view only if the selected row
    // lies outside it.
    m_table->verticalScrollBar()->setValue(scroll);
    if (row >= 1 && row <= m_model->rowCount()) {
        const QModelIndex at = m_model->index(row - 1, std::max(0, column));
        m_table->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        m_table->scrollTo(at);
    }
}

void DetailCalcPanel::showElevationColumns()
{
    const bool shown = m_segments.hasElevations();
    for (const SegmentColumnInfo &c : SegmentColumns())
        if (c.elevation)
            m_table->setColumnHidden(c.column, !shown);
}

// Sizes the columns once. Later shows, such as those when the panel changes windows, keep the
// widths the user has dragged.
void DetailCalcPanel::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    if (m_columnsSized)
        return;
    m_columnsSized = true;
    // Each column as wide as its header in the window font plus 10; the material column 120.
    const QFontMetrics fm(YaHeiPointFont(9));
    for (const SegmentColumnInfo &c : SegmentColumns())
        if (c.column != SegmentColumn::Material)
            m_table->setColumnWidth(c.column, fm.horizontalAdvance(c.header()) + 10);
    m_table->horizontalHeader()->show();
    m_table->doItemsLayout();
}

void DetailCalcPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    layoutChildren();
}

void DetailCalcPanel::layoutChildren()
{
    const int w = contentsRect().width();
    const int h = contentsRect().height();
    // Five equal buttons: (client width - 20) div 5 each, 4 pixels apart.
    const int bw = std::max(0, (w - 20) / 5);
    // The 20 pixels are 2 at each end and four gaps of 4. At a width of 520 each button gets 100,
    // they start at 2, 106, 210, 314 and 418, and the last ends at 518.
    for (int i = 0; i < 5; ++i)
        m_buttons[i]->setGeometry(2 + i * (bw + 4), 2, bw, kButtonHeight);
    const int tableTop = 2 + kButtonHeight + kGap;
    const int totalsTop = h - kTotalsHeight - 2;
    int tableBottom = totalsTop - kGap;
    if (!m_staleLabel->isHidden()) {
        const int labelH = QFontMetrics(font()).height() + 2;
        m_staleLabel->setGeometry(4, tableBottom - labelH, std::max(0, w - 8), labelH);
        tableBottom -= labelH + 2;
    }
    // With a height of 400 the table starts at 31 and the totals at 373; a third of that is 114,
    // so the list gets its full 96. With 250 it gets (223 - 31) / 3 = 64.
    if (!m_checkList->isHidden()) {
        // "校核结果" between the table and the totals, taking at most a third of the height.
        const int listH = std::min(kCheckListHeight, std::max(0, (totalsTop - tableTop) / 3));
        const int labelH = QFontMetrics(font()).height() + 2;
        const int listTop = totalsTop - kGap - listH;
        m_checkList->setGeometry(2, listTop, std::max(0, w - 4), listH);
        m_checkLabel->setGeometry(4, listTop - labelH, std::max(0, w - 8), labelH);
        tableBottom = listTop - labelH - 2;
    }
    // The clamps keep sizes from going negative when the panel is lower or narrower than its fixed
    // parts.
    m_table->setGeometry(2, tableTop, std::max(0, w - 4), std::max(0, tableBottom - tableTop));

    // Both totals use the width of the length caption and of the wider unit, so the two fields
    // come out equal. At a width of 520 each half has 258; with a caption of 80 and a unit of 24
    // the field gets 146.
    const QFontMetrics fm(font());
    const int labelW = fm.horizontalAdvance(m_lengthLabel->text()) + 4;
    const int unitW = fm.horizontalAdvance(QStringLiteral("ha")) + 8;
    const int half = std::max(0, (w - 4) / 2);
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

// Opening blocks in exec() until the window closes, and the code after it brings the panel back.
// An untick arrives inside that nested event loop and only closes the window; the first call then
// resumes and does the cleaning up.
void DetailCalcPanel::mni_MaxXiangSuanAreaClick(bool ticked)
{
    if (!ticked) {
        if (m_window)
            m_window->close();
        return;
    }
    if (m_window)
        return;
    int width = 10;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_table->isColumnHidden(c))
            width += m_table->columnWidth(c) + 4;

    // The main window's widget could be destroyed while the modal window runs; the guarded pointer
    // then turns null instead of dangling.
    QPointer<QWidget> parent = parentWidget();
    const QRect geometry = this->geometry();
    auto *window = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("FormDetailArea"));
    // The window must survive its closing, because the panel is still its child then and would be
    // deleted along with it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowTitle(QStringLiteral("室外详算"));
    // The designed size, fitted into the available part of the main window's screen (a table
    // wider than a 1366-pixel screen would start off its left edge and cut the first column).
    int height = 518;
    QPoint topLeft;
    // On a screen with 1366 x 768 available, the margins leave 1350 x 728. A width of 1500 is cut
    // to 1350, while 1290 stays and is centred at x = 8 + 30 = 38.
    if (const QScreen *s = screen()) {
        // Room for the window frame and title bar, which are not known before the window shows.
        const QRect avail = s->availableGeometry().adjusted(8, 32, -8, -8);
        width = std::min(width, avail.width());
        height = std::min(height, avail.height());
        topLeft = avail.topLeft() + QPoint((avail.width() - width) / 2, (avail.height() - height) / 2);
    }
    window->resize(width, height);
    window->move(topLeft);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_window = window;
    // Changing the parent hides a widget, hence the show() here and again on the way back.
    setParent(window);
    layout->addWidget(this);
    show();
    m_table->setFont(YaHeiPointFont(9));
    // The shortcuts need the focus inside the panel, F11 for closing among them.
    m_table->setFocus();

    window->exec();

    // Back into the main window, as it was; the table keeps its new font. Windows opened over
    // the enlarged table (the segment dialog) go back to the main window rather than die with it.
    QWidget *home = parent ? parent->window() : nullptr;
    const auto children = window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (child != this && child->isWindow() && home) {
            // The window flags are passed along because setParent() without them would turn the
            // dialog into an embedded child.
            child->hide();
            child->setParent(home, child->windowFlags());
        }
    layout->removeWidget(this);
    // Must happen before the window is deleted, or the panel would go with it.
    setParent(parent);
    setGeometry(geometry);
    show();
    {
        // Closing by the title bar leaves the action ticked, so it is unticked here, without
        // signals, to make the next F11 open the window again.
        const QSignalBlocker block(m_maximise);
        m_maximise->setChecked(false);
    }
    m_window = nullptr;
    delete window;
}
