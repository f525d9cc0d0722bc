// The table side of the curves window: the return periods to draw, the table's durations and
// the table of the same numbers as the curves.
#include "app/tools/CurvesChart.h"

#include "app/tools/IntensitySolvePanel.h"
#include "calc/IntensityTable.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the right-hand pane from top to bottom and connects the fields' own signals last. The
// layouts nest under `right`, so every widget added here belongs to that pane and goes with the
// window. m_durations must already hold the starting list, because the durations field takes its
// first text from it.
QWidget *CurvesWindow::buildTableSide(QWidget *splitter)
{
    // Right: the return periods, the table and its durations, the panels.
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *periods = new QGroupBox(QStringLiteral("重现期P(年)"), right);
    periods->setObjectName(QStringLiteral("GroupPeriods"));
    auto *periodsLayout = new QVBoxLayout(periods);
    // The grid has to sit in the group box's layout before the first addPeriodBox() call, which
    // gets the boxes' parent from m_periodGrid->parentWidget(). A layout not yet installed on a
    // widget would give a null parent there.
    m_periodGrid = new QGridLayout;
    m_periodGrid->setHorizontalSpacing(12);
    periodsLayout->addLayout(m_periodGrid);
    auto *own = new QHBoxLayout;
    m_ownPeriodEdit = new QLineEdit(periods);
    m_ownPeriodEdit->setObjectName(QStringLiteral("EditOwnPeriod"));
    m_ownPeriodEdit->setAccessibleName(QStringLiteral("添加重现期"));
    m_ownPeriodEdit->setPlaceholderText(QStringLiteral("其他重现期，如 4"));
    auto *addButton = new QPushButton(QStringLiteral("添加"), periods);
    addButton->setObjectName(QStringLiteral("btn_AddPeriod"));
    addButton->setAccessibleName(QStringLiteral("添加重现期"));
    own->addWidget(m_ownPeriodEdit, 1);
    own->addWidget(addButton);
    periodsLayout->addLayout(own);
    rightLayout->addWidget(periods);
    // m_grid is still null here. That does no harm, because addPeriodBox() sets the tick before it
    // connects the signal, so no refreshTable() runs from this loop.
    for (double P : DefaultTablePeriods())
        addPeriodBox(P, true);

    auto *durations = new QHBoxLayout;
    auto *durationsCaption = new QLabel(QStringLiteral("历时t(min)："), right);
    m_durationsEdit = new QLineEdit(TableValuesText(m_durations), right);
    m_durationsEdit->setObjectName(QStringLiteral("EditDurations"));
    m_durationsEdit->setAccessibleName(QStringLiteral("历时t(min)"));
    m_durationsEdit->setToolTip(QStringLiteral("表格的降雨历时，以逗号或空格分隔，按回车生效"));
    durationsCaption->setBuddy(m_durationsEdit);
    durations->addWidget(durationsCaption);
    durations->addWidget(m_durationsEdit, 1);
    rightLayout->addLayout(durations);

    m_grid = new QTableWidget(right);
    m_grid->setObjectName(QStringLiteral("GridIntensity"));
    m_grid->setAccessibleName(QStringLiteral("暴雨强度表"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copyAction = new QAction(QStringLiteral("复制表格"), m_grid);
    copyAction->setObjectName(QStringLiteral("mni_CopyTable"));
    connect(copyAction, &QAction::triggered, this, [this] { copyTable(); });
    m_grid->addAction(copyAction);
    rightLayout->addWidget(m_grid, 1);
    m_panelArea = new QVBoxLayout;
    m_panelArea->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(m_panelArea);
    // Solving for P or t, on the same formula as the curves.
    m_solvePanel = new IntensitySolvePanel(right);
    addPanel(m_solvePanel);

    connect(addButton, &QPushButton::clicked, this, [this] { addOwnPeriod(); });
    connect(m_ownPeriodEdit, &QLineEdit::returnPressed, this, [this] { addOwnPeriod(); });
    // editingFinished comes on Enter and also when the field loses focus. Comparing with the
    // normal form of m_durations keeps a mere visit to the field from clearing the curves and
    // computing them again.
    connect(m_durationsEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_durationsEdit->text() != TableValuesText(m_durations))
            setDurationsText(m_durationsEdit->text());
    });
    return right;
}

// Creates one box, files it in m_periodBoxes and lays the whole grid out again, as a new P can
// fall between two existing ones. P must not be in the map yet: setPeriodTicked() looks it up
// first, since a second box would take over the entry while the first stayed on the pane.
void CurvesWindow::addPeriodBox(double P, bool ticked)
{
    auto *box = new QCheckBox(IntensityTable::periodHeader(P), m_periodGrid->parentWidget());
    box->setObjectName(QStringLiteral("chk_P%1").arg(FormatGeneral(P)));
    box->setChecked(ticked);
    m_periodBoxes[P] = box;
    // Boxes in order of P, five a row.
    while (QLayoutItem *item = m_periodGrid->takeAt(0))
        delete item;
    // Deleting a layout item leaves its widget alive, so the same boxes can be placed anew. The
    // map iterates in rising P; the seventh box has i = 6 and lands in row 1, column 1.
    int i = 0;
    for (const auto &[period, b] : m_periodBoxes) {
        m_periodGrid->addWidget(b, i / 5, i % 5);
        ++i;
    }
    // Connected after setChecked() above, so creating a box is silent and only later changes of
    // the tick refresh the table and the plot.
    connect(box, &QCheckBox::toggled, this, [this] {
        refreshTable();
        redraw();
    });
}

// Serves both the button and Enter in the field. Refused input stays in the field to be corrected;
// the field is cleared only once the period is ticked.
void CurvesWindow::addOwnPeriod()
{
    QString error;
    double P = 0;
    if (!ParseNumber(m_ownPeriodEdit->text(), &P)) {
        QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("请输入重现期P（年），如 4"));
        return;
    }
    if (!setPeriodTicked(P, true, &error)) {
        QMessageBox::warning(this, QStringLiteral("提示"), error);
        return;
    }
    m_ownPeriodEdit->clear();
}

// The one way to change a tick from code. It does not refresh anything itself: the box's toggled
// signal does, and only when the state really changes.
bool CurvesWindow::setPeriodTicked(double P, bool ticked, QString *error)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(P >= MinTablePeriod && P <= MaxTablePeriod)) {
        if (error)
            *error = QStringLiteral("重现期P应在%1～%2年之间")
                         .arg(FormatGeneral(MinTablePeriod), FormatGeneral(MaxTablePeriod));
        return false;
    }
    auto it = m_periodBoxes.find(P);
    if (it == m_periodBoxes.end()) {
        // Unticking a period that has no box is already fulfilled, so it succeeds without adding
        // one.
        if (!ticked)
            return true;
        // Added unticked on purpose: the setChecked(true) below then changes the state and fires
        // toggled, which draws the new period. A box added already ticked would cause no refresh.
        addPeriodBox(P, false);
        it = m_periodBoxes.find(P);
    }
    it->second->setChecked(ticked);
    return true;
}

// Follows the map's key order, so the periods, and with them the table's columns, come in rising P
// whatever order they were ticked in. Empty when nothing is ticked.
QList<double> CurvesWindow::tickedPeriods() const
{
    QList<double> periods;
    for (const auto &[P, box] : m_periodBoxes)
        if (box->isChecked())
            periods << P;
    return periods;
}

bool CurvesWindow::setDurationsText(const QString &text, QString *error)
{
    try {
        // The assignment happens only when parsing succeeds. If it throws, m_durations still holds
        // the last accepted list, which the handler puts back into the field.
        m_durations = ParseTableValues(text, MinTableDuration, MaxTableDuration, QStringLiteral("降雨历时t"));
    } catch (const RlError &e) {
        if (error)
            *error = e.message();
        else
            QMessageBox::warning(this, QStringLiteral("提示"), e.message());
        m_durationsEdit->setText(TableValuesText(m_durations));
        return false;
    }
    // Writes the list back in its normal form, the same text the editingFinished handler compares
    // with, so leaving the field afterwards does nothing.
    m_durationsEdit->setText(TableValuesText(m_durations));
    // The curves run over the durations chosen.
    m_curves.clear();
    refreshTable();
    redraw();
    return true;
}

// Rebuilds m_table from the ticks, durations and followed formula, then fills the grid from it.
// follow() must have run first: whenever m_contextError is empty, m_engine is dereferenced, and in
// a new window the pointer is still null.
void CurvesWindow::refreshTable()
{
    *m_table = IntensityTable{};
    const QList<double> periods = tickedPeriods();
    if (m_contextError.isEmpty()) {
        CalcRequest request;
        request.province = m_province;
        request.city = m_city;
        request.formulaIndex = m_formulaIndex;
        *m_table = BuildIntensityTable(*m_engine, request, periods, m_durations);
    } else {
        m_table->province = m_province;
        m_table->city = m_city;
    }
    // The unit goes only into the caption and the cell texts; the request to the engine does not
    // contain it.
    const IntensityUnit u = unit();
    const IntensityTable &t = *m_table;
    // clear() drops the items and header labels but keeps the grid's dimensions, so the counts are
    // set anew and the labels only after them.
    m_grid->clear();
    m_grid->setRowCount(int(t.durations.size()));
    m_grid->setColumnCount(int(t.periods.size()));
    QStringList columns, rows;
    for (double P : t.periods)
        columns << IntensityTable::periodHeader(P);
    for (double d : t.durations)
        rows << IntensityTable::durationHeader(d);
    m_grid->setHorizontalHeaderLabels(columns);
    m_grid->setVerticalHeaderLabels(rows);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setToolTip(t.caption(u) + QStringLiteral("；行：降雨历时t(min)，列：重现期P"));
    for (int r = 0; r < t.durations.size(); ++r) {
        for (int c = 0; c < t.periods.size(); ++c) {
            const QString text = t.cellText(r, c, u);
            // A cell without a value shows a dash, and its tooltip gives the message stored for
            // that point.
            auto *item = new QTableWidgetItem(text.isEmpty() ? QStringLiteral("—") : text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (text.isEmpty())
                item->setToolTip(t.at(r, c).message);
            m_grid->setItem(r, c, item);
        }
    }
}
