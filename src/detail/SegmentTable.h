#pragma once
// The segment table of the detailed storm-sewer calculation: one row per pipe segment in flow
// order (row 0 is the header row, column 0 the positional segment number). A cell shows a text:
// the one typed or loaded, or for an entered or calculated value the text written from its
// number (kept as the number, the text made when asked for, always the same text). The window's
// grid only mirrors this model.
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVector>

#include "detail/Elevations.h"
#include "detail/SegmentColumns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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
    QString groundElevation = {}; // m, the ground at the segment's downstream end; blank: none
};

// The name of a dialog field (SegmentField) as the balloon shows it.
QString SegmentFieldName(SegmentField field);    // e.g. "[管段长度]"
QString SegmentFieldMessage(SegmentField field); // "出错：[管段长度]数值有误，请检查！"

enum class SegmentEntryMode { Add, Modify, Insert };

struct SegmentEntryResult {
    SegmentField failedField = SegmentField::None; // None: accepted
    int row = -1;                                  // the row written (accepted only)
    bool accepted() const { return failedField == SegmentField::None && row >= 1; }
};

// The cells of a row, shared between copies of a table until one of them changes the row. A cell
// is a kind and a number; the few texts of a row (a material, a diameter's prefix, what a file
// brought) are kept aside. The text of a cell: Blank none; Text its text; Fixed the value with
// `decimals` decimals, already rounded half up (FloatToFixedStr); General the value in general
// form (FormatGeneral); Prefixed its text, then the value in general form; Positional the segment
// number of the row the cell is in, "k-(k+1)".
struct SegmentRowData : QSharedData {
    enum Kind : std::uint8_t { Blank, Text, Fixed, General, Prefixed, Positional };
    std::array<double, SegmentColumn::AllCount> values{};
    std::array<Kind, SegmentColumn::AllCount> kinds{};
    std::array<std::uint8_t, SegmentColumn::AllCount> decimals{};
    std::vector<std::pair<int, QString>> texts; // (column, text) of the Text and Prefixed cells

    const QString &textOf(int column) const; // a null text when the cell has none
    void setText(int column, const QString &text);
    void dropText(int column);
};

class SegmentTable
{
  public:
    // The headers of the columns (SegmentColumns): the data columns, the elevation columns, both.
    static const QStringList &headers();
    static const QStringList &elevationHeaders();
    static const QStringList &allHeaders();

    SegmentTable(); // the header row and one blank segment row

    int rowCount() const { return int(m_rows.size()); } // header row included
    int segmentCount() const { return isEmpty() ? 0 : rowCount() - 1; }
    void setRowCount(int rows); // at least 1; new rows blank
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // A number written with n decimals (the text FloatToFixedStr(n, x)).
    void setNumber(int row, int column, std::uint8_t n, double x);
    // A number written with its column's decimals (SegmentColumns).
    void setNumber(int row, int column, double x);
    // A number in general form (the text prefix + FormatGeneral(x)).
    void setGeneral(int row, int column, double x, const QString &prefix = {});
    // The cell read as a number, as ParseNumber reads its text; false when it is none.
    bool number(int row, int column, double &value) const;
    // Appends the cell's text to out when a number writes it (no quote or separator in it);
    // false, nothing appended, for a cell of typed text.
    bool appendNumberText(QString &out, int row, int column) const;
    // Whether the cell's text is blank (empty or blanks only).
    bool isBlank(int row, int column) const;
    QStringList rowCells(int row) const; // the data columns
    // Whether a row shows the same texts as the row of another table: in the data columns, or
    // in the elevation columns. Quick for rows the two tables still share.
    bool sameRowCells(int row, const SegmentTable &other, int otherRow) const;
    bool sameElevationCells(int row, const SegmentTable &other, int otherRow) const;

    // The line's start elevation and connection rule, kept with the table (and its file).
    const LineElevation &lineElevation() const { return m_line; }
    void setLineElevation(const LineElevation &line) { m_line = line; }
    // Whether the line has elevations: its start is given or a segment has a ground elevation.
    // Only then are the elevation columns shown, saved, exported and copied.
    bool hasElevations() const;
    // The cells of the elevation columns of a row (blank ones when it has none).
    QStringList elevationCells(int row) const;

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
    // Swap every cell but the segment number with the neighbour; return the row to select, or -1
    // when nothing moved.
    int moveRowUp(int row);
    int moveRowDown(int row);
    // Back to the header row and one blank row.
    void clearAll();
    // Writes "k-(k+1)" into column 0 of every segment row.
    void renumber();

    // The segment a segment flows into (汇入管段, SegmentLinks.h): SegmentLink::Next (the next
    // row; the last row flows nowhere), SegmentLink::Outlet, or a row, as set (checked by
    // SegmentNetworkOf, not here).
    int downstream(int row) const;
    void setDownstream(int row, int link);
    // Whether a segment flows elsewhere than into the next row: only then is the table a
    // network and its links shown, saved and exported.
    bool hasLinks() const;
    void clearLinks() { m_links.clear(); }

  private:
    // The links kept over an insert, a delete and a move (SegmentLinks.cpp): links to moved rows
    // follow them; what flowed into a deleted segment flows into its downstream one.
    void relinkInserted(int row);
    void relinkDeleted(int row); // before the row is removed
    void relinkSwapped(int a, int b);
    int flowsInto(int row) const; // the row it flows into, SegmentLink::Outlet for none
    using Row = QSharedDataPointer<SegmentRowData>;
    const SegmentRowData *rowData(int row, int column) const; // null: no such cell
    // The row to write the cell into (detached from other tables), null when it cannot be written.
    SegmentRowData *writableRow(int row, int column);
    void swapInputsAndResults(int a, int b);
    void copyInputsAndResults(int from, int to);
    void forgetNumbersFrom(int row) { m_numbered = std::min(m_numbered, row - 1); }
    // Rows are shared with copies of the table (an undo step, the checked table) until changed;
    // a blank row is one shared row until written.
    QVector<Row> m_rows;
    LineElevation m_line;
    // The links by row; empty while every segment flows into the next row.
    std::vector<int> m_links;
    // Rows 1..m_numbered are known to hold their positional numbers, so renumbering after an
    // entry at the end costs one row, not the whole table.
    int m_numbered = 0;
};
