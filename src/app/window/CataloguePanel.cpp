/*
 * Lets the user pick a province, a city and a rainfall formula, and reports the combined choice
 * through selectionChanged. User clicks arrive as widget signals, while the program's own steps
 * change the widgets with their signals blocked; both end in stepTaken(), which copies the
 * widgets' state into m_selection. While a Change object lives, reports are held back, and the end
 * of the outermost one calls tell(), which sends at most one. There is no QLayout: columns()
 * measures the contents, the size hints are built from that, and place() positions the children.
 */
#include "app/window/CataloguePanel.h"

#include "app/window/FormulaFractionWidget.h"
#include "app/window/TextRowDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

// Ties go to the even number: 13 pixels give 19.5 and so 20, but 15 give 22.5 and so 22.
int ListRowHeight(int fontPixelSize)
{
    return int(std::nearbyint(1.5 * fontPixelSize)); // default rounding: half to even
}

namespace
{
// The widths add up with the gaps used in minimumSizeHint(): 8 + 90 + 7 + 90 + 15 + 233 + 8 = 451.
// Change one and the total has to follow.
constexpr int kDesignWidth = 451, kDesignHeight = 141;
constexpr int kDesignListWidth = 90, kDesignFormulaWidth = 233, kDesignSelectorWidth = 177;
constexpr int kDesignLabelHeight = 17, kListTop = 23;

// Catalogue rows: the text vertically centred, 2 pixels from the left, rows of the list's height.
class ListRowDelegate : public TextRowDelegate
{
  public:
    explicit ListRowDelegate(QObject *parent) : TextRowDelegate(Qt::AlignLeft | Qt::AlignVCenter, 2, parent)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // QFontInfo resolves the pixel size even for a font set in points, where
        // QFont::pixelSize() would return -1.
        s.setHeight(ListRowHeight(QFontInfo(option.font).pixelSize()));
        return s;
    }
};

QListWidget *makeList(QWidget *parent, const char *name)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    // setItemDelegate() does not take ownership, so the list is made the delegate's parent.
    l->setItemDelegate(new ListRowDelegate(l));
    l->setUniformItemSizes(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setMouseTracking(true);
    return l;
}

// Replaces a list's items, none current; each item's tooltip is its full text.
void setListItems(QListWidget *list, const QStringList &items)
{
    // Clearing would otherwise emit currentRowChanged and look like a choice made by the user.
    // Callers must follow up with stepTaken() themselves.
    const QSignalBlocker block(list);
    list->clear();
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setToolTip(text);
    }
}

// Gives the first match when a name occurs twice, and -1 when there is none.
int rowOf(const QListWidget *list, const QString &text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, cs) == 0)
            return i;
    return -1;
}

// The same choice for whoever follows the selection: an automatic city's formula is the
// calculation's, not the user's.
bool sameChoice(const CatalogueSelection &a, const CatalogueSelection &b)
{
    return a.province == b.province && a.city == b.city && a.isAuto == b.isAuto &&
           (a.isAuto || a.formulaIndex == b.formulaIndex);
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

// The width a list needs for its longest name: the rows' 2-pixel indent on both sides, the frame
// and room for the scroll bar, which comes and goes with the count.
int listWidth(const QListWidget *list)
{
    const QFontMetrics fm(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(list->item(i)->text()));
    return widest + 4 + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

// The width the selector needs to show its longest title closed.
int selectorWidth(const QComboBox *box)
{
    // Asks the style how much of a box of the designed width is left for text; the remainder is
    // arrow and frame. If 150 of the 177 pixels are left, those take 27, and a title 200 pixels
    // wide needs 200 + 2 + 27 = 229.
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.rect = QRect(0, 0, kDesignSelectorWidth, 25);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    const QFontMetrics fm(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(box->itemText(i)));
    return widest + 2 + kDesignSelectorWidth - field.width();
}
} // namespace

// The geometries set here are the designed ones; place() recomputes them on a resize or when
// contents change.
CataloguePanel::CataloguePanel(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("GroupBox1"));
    m_provinceLabel = makeLabel(this, QStringLiteral("省/直辖市："), QRect(8, 5, 65, 17));
    ListBoxProvince = makeList(this, "ListBoxProvince");
    ListBoxProvince->setGeometry(8, 23, 90, 109);
    m_cityLabel = makeLabel(this, QStringLiteral("市/地："), QRect(105, 5, 41, 17));
    ListBoxCity = makeList(this, "ListBoxCity");
    ListBoxCity->setGeometry(105, 23, 90, 79);

    buttonAdd = new QPushButton(QStringLiteral("添加"), this);
    buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
    buttonAdd->setProperty("tag", 1);
    buttonAdd->setGeometry(103, 107, 43, 25);
    ButtonModify = new QPushButton(QStringLiteral("修改"), this);
    ButtonModify->setObjectName(QStringLiteral("ButtonModify"));
    ButtonModify->setProperty("tag", 2);
    ButtonModify->setGeometry(152, 107, 43, 25);
    // The user formula dialog connects to these; until then they offer nothing.
    buttonAdd->setEnabled(false);
    ButtonModify->setEnabled(false);

    LabelFormulaTitle = makeLabel(this, QStringLiteral("暴雨强度："), QRect(210, 27, 60, 17));
    LabelFormulaTitle->setObjectName(QStringLiteral("LabelFormulaTitle"));
    ComboBoxFormulaInCity = new QComboBox(this);
    ComboBoxFormulaInCity->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
    ComboBoxFormulaInCity->setGeometry(266, 23, 177, 25);
    QAbstractItemModel *items = ComboBoxFormulaInCity->model();
    // These are the model's signals, so a blocker on the combo box does not stop them and a refill
    // by the program is still measured. No item may be added before PanelFormula and Label_Notice
    // exist, since contentsChanged() measures both.
    connect(items, &QAbstractItemModel::rowsInserted, this, &CataloguePanel::contentsChanged);
    connect(items, &QAbstractItemModel::dataChanged, this, &CataloguePanel::contentsChanged);
    connect(items, &QAbstractItemModel::modelReset, this, &CataloguePanel::contentsChanged);
    PanelFormula = new FormulaFractionWidget(this);
    PanelFormula->setGeometry(210, 58, 233, 46);
    Label_Notice = new QLabel(this);
    Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
    Label_Notice->setAlignment(Qt::AlignCenter);
    // Plain text keeps a "<" in a notice from being read as markup.
    Label_Notice->setTextFormat(Qt::PlainText);
    Label_Notice->setGeometry(210, 112, 233, 20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The user's choices; the window's steps change the widgets under a signal blocker.
    connect(ListBoxProvince, &QListWidget::currentRowChanged, this, [this] {
        // Listeners of provinceChosen may refill the cities and formulas, each a step of its own.
        // The guard holds selectionChanged until they have finished, so followers see the final
        // state and not the stages between.
        const Change change(*this);
        // Must come before the signal, so that m_selection already holds the new row when
        // listeners run.
        stepTaken();
        Q_EMIT provinceChosen();
    });
    connect(ListBoxCity, &QListWidget::currentRowChanged, this, [this] {
        const Change change(*this);
        stepTaken();
        Q_EMIT cityChosen();
    });
    connect(ComboBoxFormulaInCity, &QComboBox::currentIndexChanged, this, &CataloguePanel::stepTaken);
    // activated fires only on user action, also when the current item is picked again;
    // currentIndexChanged above follows any unblocked change of index.
    connect(ComboBoxFormulaInCity, &QComboBox::activated, this, &CataloguePanel::formulaChosen);
    // Nothing can be connected yet, so a signal sent from here reaches no one. Setting m_told
    // afterwards makes the empty state the one later choices are compared with.
    stepTaken();
    m_told = m_selection;
}

// Guards may nest: with two alive the count is 2, the inner end brings it to 1 and stays silent,
// and the outer end brings it to 0 and reports.
CataloguePanel::Change::Change(CataloguePanel &panel) : m_panel(panel)
{
    ++m_panel.m_changes;
}

CataloguePanel::Change::~Change()
{
    if (--m_panel.m_changes == 0)
        m_panel.tell();
}

bool CataloguePanel::hasProvince() const
{
    return ListBoxProvince->currentRow() >= 0;
}

bool CataloguePanel::hasCity() const
{
    return ListBoxCity->currentRow() >= 0;
}

QString CataloguePanel::formulaTitle() const
{
    return ComboBoxFormulaInCity->currentText();
}

int CataloguePanel::provinceCount() const
{
    return ListBoxProvince->count();
}

int CataloguePanel::cityCount() const
{
    return ListBoxCity->count();
}

int CataloguePanel::formulaCount() const
{
    return ComboBoxFormulaInCity->count();
}

int CataloguePanel::provinceRow(const QString &province, Qt::CaseSensitivity cs) const
{
    return rowOf(ListBoxProvince, province, cs);
}

int CataloguePanel::cityRow(const QString &city) const
{
    return rowOf(ListBoxCity, city, Qt::CaseSensitive);
}

// Leaves no province current but does not touch the cities or the formulas; the caller has to
// refill those. Outside a Change each such step may report by itself, so wrap a sequence of them
// in one.
void CataloguePanel::setProvinces(const QStringList &provinces)
{
    setListItems(ListBoxProvince, provinces);
    contentsChanged();
    stepTaken();
}

void CataloguePanel::setCities(const QStringList &cities)
{
    setListItems(ListBoxCity, cities);
    contentsChanged();
    stepTaken();
}

// Row -1 deselects. With the list blocked provinceChosen is not emitted, so nothing refills the
// cities from here, and stepTaken() has to be called by hand.
void CataloguePanel::selectProvince(int row)
{
    {
        const QSignalBlocker block(ListBoxProvince);
        ListBoxProvince->setCurrentRow(row);
    }
    stepTaken();
}

void CataloguePanel::selectCity(int row)
{
    {
        const QSignalBlocker block(ListBoxCity);
        ListBoxCity->setCurrentRow(row);
    }
    stepTaken();
}

// Starts at the first title, if there is one. For an automatic city the selector is disabled,
// because the calculation picks the formula.
void CataloguePanel::setFormulas(const QStringList &titles, bool isAuto)
{
    {
        const QSignalBlocker block(ComboBoxFormulaInCity);
        ComboBoxFormulaInCity->clear();
        ComboBoxFormulaInCity->addItems(titles);
        if (ComboBoxFormulaInCity->count() > 0)
            ComboBoxFormulaInCity->setCurrentIndex(0);
    }
    ComboBoxFormulaInCity->setEnabled(!isAuto);
    m_selection.isAuto = isAuto;
    // Index 0 may now stand for another formula although province, city and index compare equal,
    // so the next tell() must report regardless.
    m_refilled = true;
    stepTaken();
}

// Leaves the index at -1 and the selector's enabled state as the last setFormulas() set it.
void CataloguePanel::clearFormulas()
{
    {
        const QSignalBlocker block(ComboBoxFormulaInCity);
        ComboBoxFormulaInCity->clear();
    }
    m_selection.isAuto = false;
    m_refilled = true;
    stepTaken();
}

// Does not emit formulaChosen. In an automatic city a move from index 0 to 2 updates m_selection
// but sends no selectionChanged, since sameChoice() ignores the index there.
void CataloguePanel::selectFormula(int index)
{
    {
        const QSignalBlocker block(ComboBoxFormulaInCity);
        ComboBoxFormulaInCity->setCurrentIndex(index);
    }
    stepTaken();
}

// Renames the last item and does nothing when the selector is empty. The model's dataChanged then
// has the panel measured again.
void CataloguePanel::setPlaceholderTitle(const QString &title)
{
    if (ComboBoxFormulaInCity->count() > 0)
        ComboBoxFormulaInCity->setItemText(ComboBoxFormulaInCity->count() - 1, title);
}

// Reads all three widgets each time, so it does not matter which of them changed or in what order.
void CataloguePanel::stepTaken()
{
    const QListWidgetItem *p = ListBoxProvince->currentItem();
    const QListWidgetItem *c = ListBoxCity->currentItem();
    m_selection.province = p ? p->text() : QString();
    m_selection.city = c ? c->text() : QString();
    m_selection.formulaIndex = ComboBoxFormulaInCity->currentIndex();
    if (m_changes == 0)
        tell();
}

void CataloguePanel::tell()
{
    // Compares with the last report, not the last step: going from city A to B and back to A
    // inside one Change sends nothing, unless the formulas were refilled.
    if (!m_refilled && sameChoice(m_selection, m_told))
        return;
    // Both are set before the signal because a listener may change the panel and come back in
    // here; with the old values it would report the same choice again.
    m_refilled = false;
    m_told = m_selection;
    Q_EMIT selectionChanged(m_selection);
}

CataloguePanel::Columns CataloguePanel::columns() const
{
    Columns c;
    c.labelHeight = kDesignLabelHeight;
    for (const QLabel *l : {m_provinceLabel, m_cityLabel, LabelFormulaTitle})
        c.labelHeight = std::max(c.labelHeight, l->sizeHint().height());
    c.province =
        std::max({kDesignListWidth, listWidth(ListBoxProvince), m_provinceLabel->sizeHint().width()});
    c.city = std::max({kDesignListWidth, listWidth(ListBoxCity), m_cityLabel->sizeHint().width()});
    // The title label may reach 4 pixels under the selector, as drawn.
    c.selectorLeft = std::max(56, LabelFormulaTitle->sizeHint().width() - 4);
    c.formula = std::max({kDesignFormulaWidth, c.selectorLeft + selectorWidth(ComboBoxFormulaInCity),
                          PanelFormula->minimumSizeHint().width(), Label_Notice->sizeHint().width()});
    return c;
}

QSize CataloguePanel::minimumSizeHint() const
{
    const Columns c = columns();
    // The designed gaps: 8 | province | 7 | city | 15 | formula | 8.
    return {8 + c.province + 7 + c.city + 15 + c.formula + 8,
            kDesignHeight + std::max(0, 5 + c.labelHeight - kListTop)};
}

QSize CataloguePanel::sizeHint() const
{
    return minimumSizeHint();
}

// Width beyond the minimum goes half to the two lists (long city names such as
// "深圳（东部沿海）"), half to the formula column; at the designed size every control sits as drawn.
void CataloguePanel::resizeEvent(QResizeEvent *e)
{
    QGroupBox::resizeEvent(e);
    place();
}

void CataloguePanel::place()
{
    const Columns c = columns();
    // With designed columns and a width of 551, dx is 100 and each list gains 25. The city list
    // then starts at 130 and the formula column at 260, with 283 pixels, 50 more than designed.
    // That column takes what is left, so the remainder of the division by 4 lands there too.
    const int dx = std::max(0, width() - minimumSizeHint().width());
    const int list = dx / 4;
    const int dy = std::max(0, 5 + c.labelHeight - kListTop); // taller labels push the rest down
    const int top = kListTop + dy;
    const int provinceW = c.province + list, cityW = c.city + list;
    const int cityX = 8 + provinceW + 7;
    const int formulaX = cityX + cityW + 15;
    const int formulaW = std::max(0, width() - 8 - formulaX);
    m_provinceLabel->setGeometry(8, 5, provinceW, c.labelHeight);
    ListBoxProvince->setGeometry(8, top, provinceW, 109);
    m_cityLabel->setGeometry(cityX, 5, cityW, c.labelHeight);
    ListBoxCity->setGeometry(cityX, top, cityW, 79);
    // The two buttons stand centred under the city list, as they do under the designed one.
    const int buttons = cityX - 2 + (cityW - kDesignListWidth) / 2;
    buttonAdd->move(buttons, top + 84);
    ButtonModify->move(buttons + 49, top + 84);
    // Centres the label on the 25-pixel selector: 23 + (25 - 17) / 2 = 27 in the design.
    LabelFormulaTitle->setGeometry(formulaX, top + (25 - c.labelHeight) / 2, c.selectorLeft + 4,
                                   c.labelHeight);
    ComboBoxFormulaInCity->setGeometry(formulaX + c.selectorLeft, top, std::max(0, formulaW - c.selectorLeft),
                                       25);
    PanelFormula->setGeometry(formulaX, top + 35, formulaW, 46);
    Label_Notice->setGeometry(formulaX, top + 89, formulaW, 20);
}

// A child whose text changed (the formula, the notice) asks for room.
bool CataloguePanel::event(QEvent *e)
{
    // Qt sends this event to the parent when a child calls updateGeometry(). With no layout here
    // to handle it, the panel has to measure again itself.
    if (e->type() == QEvent::LayoutRequest)
        contentsChanged();
    return QGroupBox::event(e);
}

// New names or titles may need more room: the window's layout asks again.
void CataloguePanel::contentsChanged()
{
    fitSelectorPopup();
    updateGeometry();
    // The surrounding layout may leave the size as it is, and then no resizeEvent comes; the
    // children still have to move to the new column widths.
    place();
}

// The selector's drop-down is as wide as its longest item, so no formula title is cut.
void CataloguePanel::fitSelectorPopup()
{
    const QFontMetrics fm(ComboBoxFormulaInCity->view()->font());
    int widest = 0;
    for (int i = 0; i < ComboBoxFormulaInCity->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(ComboBoxFormulaInCity->itemText(i)));
    // The scroll bar is counted even while hidden, so a list long enough to need it does not lose
    // title width to it.
    const int frame = 2 * ComboBoxFormulaInCity->view()->frameWidth() + 16 +
                      ComboBoxFormulaInCity->view()->verticalScrollBar()->sizeHint().width();
    ComboBoxFormulaInCity->view()->setMinimumWidth(widest + frame);
}
