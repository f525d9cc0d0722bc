#pragma once
// The segment table as the window shows it: a read-only model over SegmentTable. View row k is
// segment row k + 1 (row 0 of the table is the header row, shown by the view's header). Cells
// are read from the table when painted, so a table of 10,000 segments costs nothing to show.
// After the table's columns comes the derived column "校核": the design checks of the last
// calculation, shown while the table is the one calculated (never stored with the segments).
#include "calc/DesignCheckFinding.h"
#include "detail/SegmentFormulas.h"
#include "detail/SegmentTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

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

    // The derived column "校核", after the table's own (the elevation columns included).
    static int checkColumn() { return SegmentColumn::AllCount; }
    // The findings of a calculation of the table as it is now (empty: every segment passed).
    void setChecks(const DesignCheckFindings &findings);
    void clearChecks(); // no calculation to show
    // The findings while the table is still the one they were found in, else none.
    const DesignCheckFindings &checks() const;
    bool checksShown() const { return m_checksShown; }
    // The formulas the segments of that calculation used (row r at index r - 1), for the tooltip
    // of the column 暴雨强度 and the exports; empty while the table is not the one calculated.
    void setSegmentFormulas(const QStringList &formulas, const QVector<UsedFormula> &used);
    QStringList segmentFormulas() const { return m_checksShown ? m_formulas : QStringList(); }
    QVector<UsedFormula> usedFormulas() const { return m_checksShown ? m_used : QVector<UsedFormula>(); }

    // Results out of date: the result cells (and "校核") greyed, with a tooltip saying so.
    void setStale(bool stale);
    bool isStale() const { return m_stale; }
    static bool isResultColumn(int column);

  private:
    QVariant checkData(const QModelIndex &index, int role) const;
    bool sameAsChecked() const;
    SegmentTable *m_table;
    DesignCheckFindings m_checks;
    SegmentTable m_checked; // the table the findings belong to (shares its rows)
    bool m_hasChecks = false;
    bool m_checksShown = false;
    bool m_stale = false;
    QHash<int, QVector<int>> m_byRow; // table row → indices into m_checks
    QStringList m_formulas;
    QVector<UsedFormula> m_used;
    QHash<QString, QString> m_formulaTips; // formula → "暴雨强度公式 A: q=…（title）"
};
