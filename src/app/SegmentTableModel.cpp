/*
 * Translates between the view's coordinates and those of the segment table without keeping any
 * cell itself. Data cells skip the table's header row, while headerData reads its column titles
 * from that same row. Because the table is changed elsewhere, tableReplaced has to be called after
 * a change so that views drop their old row count and contents.
 */
#include "app/SegmentTableModel.h"

#include "detail/SegmentTable.h"

SegmentTableModel::SegmentTableModel(SegmentTable *table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
}

int SegmentTableModel::rowCount(const QModelIndex &parent) const
{
    // The header row is not counted: a table of 4 rows shows 3. A valid parent gives 0, since
    // cells of a flat table have no children.
    return parent.isValid() ? 0 : m_table->rowCount() - 1;
}

int SegmentTableModel::columnCount(const QModelIndex &parent) const
{
    // The elevation columns are always there; the view hides them for a line without elevations.
    return parent.isValid() ? 0 : SegmentColumn::AllCount;
}

bool SegmentTableModel::isNumberColumn(int column)
{
    return column != SegmentColumn::Number && column != SegmentColumn::Material &&
           column != SegmentColumn::DesignDiameter;
}

QVariant SegmentTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // View row 0 reads table row 1, matching the count in rowCount.
        return m_table->cell(index.row() + 1, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | (isNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignHCenter));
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
        return m_table->cell(0, section);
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
    // A full reset also discards the view's selection and current index.
    beginResetModel();
    endResetModel();
}
