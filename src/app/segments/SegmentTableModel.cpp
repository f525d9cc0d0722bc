/*
 * Answers the view's queries straight from a borrowed SegmentTable and lays the results of the
 * last calculation over them. setChecks() keeps the findings together with a copy of the table,
 * and tableReplaced() compares the two after a change to decide whether findings and formulas may
 * still be shown. For each cell data() asks in a fixed order: the stale look, then the findings,
 * then the table itself. The stale flag is independent of that comparison and is set from outside.
 */
#include "app/segments/SegmentTableModel.h"

#include "calc/DesignChecks.h"
#include "detail/CheckColumns.h"

#include <QBrush>
#include <QColor>

// The table is not owned and must outlive the model.
SegmentTableModel::SegmentTableModel(SegmentTable *table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
}

int SegmentTableModel::rowCount(const QModelIndex &parent) const
{
    // The header row is not counted: a table of 4 rows shows 3 segments. A valid parent has no
    // children, as the model is flat.
    return parent.isValid() ? 0 : m_table->rowCount() - 1;
}

int SegmentTableModel::columnCount(const QModelIndex &parent) const
{
    // The elevation columns are always there (the view hides them for a line without elevations),
    // "校核" after them.
    return parent.isValid() ? 0 : checkColumn() + 1;
}

bool SegmentTableModel::isNumberColumn(int column)
{
    // The range test comes first so that SegmentColumnOf() is asked only about the table's own
    // columns; anything outside counts as numeric.
    return column < 0 || column >= SegmentColumn::AllCount || !SegmentColumnOf(column).text;
}

QVariant SegmentTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Comes before the findings, so on stale result cells the grey text and this tooltip replace
    // theirs. The background tint is not affected.
    if (m_stale && (role == Qt::ForegroundRole || role == Qt::ToolTipRole) && isResultColumn(index.column()))
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("计算结果已过期，请重新计算"))
                                       : QVariant(QBrush(QColor(0x90, 0x90, 0x90)));
    // The check column ends here even with an invalid value, because the table has no such column
    // to read. Other cells fall through when the findings add nothing.
    if (m_checksShown || index.column() == checkColumn()) {
        const QVariant v = checkData(index, role);
        if (v.isValid() || index.column() == checkColumn())
            return v;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_table->cell(index.row() + 1, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | (isNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignHCenter));
    case Qt::ToolTipRole: // the formula the segment's intensity came from
        // The list is indexed by view row, and a list shorter than the table simply gives no
        // tooltip. A finding on the intensity cell has already returned its own tooltip above.
        if (index.column() != SegmentColumn::Intensity || !m_checksShown || index.row() >= m_formulas.size())
            return {};
        return m_formulaTips.value(m_formulas.at(index.row()));
    default:
        return {};
    }
}

// The tips are built once here, keyed by formula text, so that data() needs only a lookup. The
// current table is read for this, so it should still be the one the formulas belong to.
void SegmentTableModel::setSegmentFormulas(const QStringList &formulas, const QVector<UsedFormula> &used)
{
    m_formulas = formulas;
    m_used = used;
    m_formulaTips.clear();
    const QVector<FormulaUse> uses = FormulaUses(*m_table, formulas, used);
    for (const FormulaUse &u : uses)
        m_formulaTips.insert(u.formula, QStringLiteral("暴雨强度公式 ") +
                                            (uses.size() > 1 ? FormulaLegendLine(u) : FormulaWithNote(u)));
}

bool SegmentTableModel::isResultColumn(int column)
{
    return column == checkColumn() || (column >= 0 && column < SegmentColumn::AllCount &&
                                       SegmentColumnOf(column).role == SegmentColumnRole::Result);
}

void SegmentTableModel::setStale(bool stale)
{
    // The panel's controller calls this on every keystroke in an input field, so an unchanged
    // state must not cause a repaint.
    if (stale == m_stale)
        return;
    m_stale = stale;
    // An empty table has no valid corner cells to report.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ForegroundRole, Qt::ToolTipRole});
}

// An invalid result tells data() that the findings have nothing to say about this cell and role.
QVariant SegmentTableModel::checkData(const QModelIndex &index, int role) const
{
    const int row = index.row() + 1;
    const bool checkCell = index.column() == checkColumn();
    // Answered before the test for shown checks, so the column keeps its alignment without a
    // calculation too.
    if (checkCell && role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    if (!m_checksShown)
        return {};
    const auto it = m_byRow.constFind(row);
    // A row without findings has passed, which the check column marks with a tick.
    if (it == m_byRow.constEnd()) {
        if (checkCell && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
            return QStringLiteral("✓");
        return {};
    }
    // "here" means that this cell is marked, and "error" that at least one finding marking it is
    // more than a hint. The check cell counts all findings of its row, other cells only those
    // whose rule belongs to their column. A row with a hint in one column and an error in another
    // thus gets one yellow cell, one red cell and a red check cell.
    bool error = false, here = checkCell;
    QStringList rules, lines;
    for (int i : it.value()) {
        const DesignCheckFinding &f = m_checks[size_t(i)];
        // Two findings of one rule name it once in the cell but give two lines in the tooltip.
        if (!rules.contains(f.rule))
            rules << f.rule;
        lines << DesignCheckLine(f);
        if (SegmentColumnOfRule(f.ruleId) == index.column()) {
            here = true;
            error = error || !f.warning;
        } else if (checkCell) {
            error = error || !f.warning;
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return checkCell ? QVariant(rules.join(QStringLiteral("、"))) : QVariant();
    case Qt::AccessibleTextRole:
        return checkCell ? QVariant(lines.join(QLatin1Char('\n'))) : QVariant();
    case Qt::ToolTipRole:
        return here ? QVariant(lines.join(QLatin1Char('\n'))) : QVariant();
    case Qt::BackgroundRole:
        // Breached cells light red, cells of a hint light yellow.
        return here ? QVariant(QBrush(error ? QColor(0xFF, 0xD6, 0xD6) : QColor(0xFF, 0xF2, 0xC0)))
                    : QVariant();
    case Qt::ForegroundRole:
        return checkCell && error ? QVariant(QBrush(QColor(0xC0, 0x00, 0x00))) : QVariant();
    default:
        return {};
    }
}

QVariant SegmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return section == checkColumn() ? QStringLiteral("校核") : m_table->cell(0, section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags SegmentTableModel::flags(const QModelIndex &index) const
{
    // Selectable, never editable in place.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SegmentTableModel::tableReplaced()
{
    beginResetModel();
    // The findings are kept even while hidden, so a table that returns to its calculated content
    // shows them again.
    m_checksShown = m_hasChecks && sameAsChecked();
    endResetModel();
}

bool SegmentTableModel::sameAsChecked() const
{
    // The rows share their data with the calculated copy until either changes, so this compares
    // pointers for an unchanged table.
    if (m_table->rowCount() != m_checked.rowCount())
        return false;
    // Starts at row 0, so a changed header counts as a difference too.
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (!m_table->sameRowCells(r, m_checked, r))
            return false;
    return true;
}

void SegmentTableModel::setChecks(const DesignCheckFindings &findings)
{
    beginResetModel();
    m_checks = findings;
    // The copy must be taken now, while the table is still the one the findings describe; later
    // comparisons rest on it.
    m_checked = *m_table;
    m_hasChecks = true;
    m_checksShown = true;
    m_byRow.clear();
    // Findings for segments 2, 5 and 2 give row 2 the indices 0 and 2, and row 5 the index 1. The
    // keys count from 1, like the row in checkData().
    for (size_t i = 0; i < m_checks.size(); ++i)
        m_byRow[m_checks[i].segment].push_back(int(i));
    endResetModel();
}

// The formulas are not emptied here; their getters return nothing once m_checksShown is false.
void SegmentTableModel::clearChecks()
{
    beginResetModel();
    m_checks.clear();
    m_checked = SegmentTable();
    m_hasChecks = false;
    m_checksShown = false;
    m_byRow.clear();
    endResetModel();
}

const DesignCheckFindings &SegmentTableModel::checks() const
{
    // Static, so that the returned reference stays valid when there is nothing to show.
    static const DesignCheckFindings none;
    return m_checksShown ? m_checks : none;
}
