#pragma once
// The segment table of the detailed storm-sewer calculation: one row per pipe segment in flow
// order (row 0 is the header row, column 0 the positional segment number), every value held as
// the text the table shows. The window's grid only mirrors this model.
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace SegmentColumn
{
enum : int {
    Number = 0,          // 管段编号 "k-(k+1)"
    Length = 1,          // m, 2 decimals
    OwnArea = 2,         // ha, 4 decimals
    TransferredArea = 3, // ha, 4 decimals
    ReturnPeriod = 4,    // years, 1 decimal
    ConfluenceTime = 5,  // min, 3 decimals
    PipeTime = 6,        // min, 3 decimals
    Intensity = 7,       // L/(s·ha), 2 decimals
    Runoff = 8,          // 3 decimals
    MeanRunoff = 9,      // 3 decimals
    UnitFlow = 10,       // L/(s·ha), 2 decimals
    DesignFlow = 11,     // L/s, 2 decimals
    Material = 12,       // pipe name
    DesignDiameter = 13, // prefix + nominal diameter
    CalcDiameter = 14,   // mm, general form
    Slope = 15,          // per mille, 1 decimal
    Velocity = 16,       // m/s, 2 decimals
    Capacity = 17,       // L/s, 3 decimals
    Fall = 18,           // m, 3 decimals
    Count = 19
};
}

// What the segment dialog hands over when an entry is accepted. The numeric fields are texts as
// typed; accepting rewrites the checked ones in general form ("030" becomes "30").
struct SegmentEntry {
    QString length = QStringLiteral("30");
    QString lengthUnit = QStringLiteral("m"); // "m" or "km"
    QString area = QStringLiteral("1000");
    QString areaUnit = QStringLiteral("m2"); // "ha" or "m2"
    QString returnPeriod = QStringLiteral("3");
    QString runoff = QStringLiteral("0.65");
    QString material; // selected pipe name; empty when none selected
    QString slope = QStringLiteral("10");
};

// The dialog fields in the order they are checked; the name is the one shown in the balloon.
enum class SegmentField { None, Length, Area, Runoff, Slope, ReturnPeriod };
QString SegmentFieldName(SegmentField field);    // e.g. "[管段长度]"
QString SegmentFieldMessage(SegmentField field); // "出错：[管段长度]数值有误，请检查！"

enum class SegmentEntryMode { Add, Modify, Insert };

struct SegmentEntryResult {
    SegmentField failedField = SegmentField::None; // None: accepted
    int row = -1;                                  // the row written (accepted only)
    bool accepted() const { return failedField == SegmentField::None && row >= 1; }
};

class SegmentTable
{
  public:
    static const QStringList &headers();

    SegmentTable(); // the header row and one blank segment row

    int rowCount() const { return int(m_rows.size()); } // header row included
    int segmentCount() const { return isEmpty() ? 0 : rowCount() - 1; }
    void setRowCount(int rows); // at least 1; new rows blank
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    const QStringList &rowCells(int row) const { return m_rows.at(row); }

    // Exactly two rows and a blank number cell in row 1 (a table left with its header row
    // alone counts as empty as well).
    bool isEmpty() const;

    // Accepts a dialog entry (see SegmentEntry). Checks length, area, runoff coefficient, slope
    // and return period in that order; at the first that is no number nothing in the table
    // changes and the result names the field. Modify needs a selected segment row; insert on an
    // empty table or without a selected segment row appends.
    SegmentEntryResult acceptEntry(SegmentEntryMode mode, int selectedRow, SegmentEntry &entry);

    // Fills the dialog's fields from a row for modifying, in the dialog's current units. False
    // (entry untouched) when there is no segment at that row.
    bool entryForModify(int row, SegmentEntry &entry) const;

    // Removes a segment; later segments move up, numbers stay positional. Deleting the only
    // segment leaves the fresh empty table. False when there is nothing to delete.
    bool deleteRow(int row);
    // Swap columns 1-18 with the neighbour; return the row to select, or -1 when nothing moved.
    int moveRowUp(int row);
    int moveRowDown(int row);
    // Back to the header row and one blank row.
    void clearAll();
    // Writes "k-(k+1)" into column 0 of every segment row.
    void renumber();

  private:
    void swapInputsAndResults(int a, int b);
    void forgetNumbersFrom(int row) { m_numbered = std::min(m_numbered, row - 1); }
    QVector<QStringList> m_rows;
    // Rows 1..m_numbered are known to hold their positional numbers, so renumbering after an
    // entry at the end costs one row, not the whole table.
    int m_numbered = 0;
};
