#pragma once
// The segment table as the window shows it: a read-only model over SegmentTable. View row k is
// segment row k + 1 (row 0 of the table is the header row, shown by the view's header). Cells
// are read from the table when painted, so a table of 10,000 segments costs nothing to show.
#include <QAbstractTableModel>

class SegmentTable;

class SegmentTableModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit SegmentTableModel(SegmentTable *table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Whether a column holds numbers (shown right-aligned).
    static bool isNumberColumn(int column);

    // The table was changed behind the model's back (any operation): the view reads it anew.
    void tableReplaced();

  private:
    SegmentTable *m_table;
};
