#pragma once
// The columns of the segment table, in one table: each column's header (its name and unit), the
// decimals its numbers are written with, whether it is typed or calculated, whether it holds a
// text, and where it goes (the segment data file, the workbook, the calculation sheet, the
// clipboard, the columns read from a paste or a CSV file). The table, its file, the workbook, the
// sheet, the window's grid and the segment texts follow it; a new column is added here (its id
// in SegmentColumn, its row in SegmentColumns.cpp).
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>

// Column 0 is the positional segment number; the data columns come first, the elevation
// columns after them.
namespace SegmentColumn
{
enum : int {
    Number, // 管段编号 "k-(k+1)"
    Length,
    OwnArea,
    TransferredArea,
    ReturnPeriod,
    ConfluenceTime,
    PipeTime,
    Intensity,
    Runoff,
    MeanRunoff,
    UnitFlow,
    DesignFlow,
    Material,       // pipe name
    DesignDiameter, // prefix + nominal diameter
    CalcDiameter,
    Slope,
    Velocity,
    Capacity,
    Fall,
    Count // the data columns
};
// The elevation columns after the data columns. A line has them only when elevations are given
// (SegmentTable::hasElevations); DownGround is typed, the others are calculated.
inline constexpr int UpGround = Count; // the line's start ground, then the ground below the segment above
inline constexpr int DownGround = UpGround + 1; // typed per segment
inline constexpr int UpInvert = DownGround + 1;
inline constexpr int DownInvert = UpInvert + 1;
inline constexpr int UpCrown = DownInvert + 1; // invert + inner diameter
inline constexpr int DownCrown = UpCrown + 1;
inline constexpr int UpCover = DownCrown + 1; // ground to the top of the pipe wall
inline constexpr int DownCover = UpCover + 1;
inline constexpr int UpDepth = DownCover + 1; // ground to the invert
inline constexpr int DownDepth = UpDepth + 1;
inline constexpr int AllCount = DownDepth + 1;
} // namespace SegmentColumn

// The segment dialog's fields in the order they are checked.
enum class SegmentField { None, Length, Area, Runoff, Slope, ReturnPeriod, GroundElevation };

enum class SegmentColumnRole : std::uint8_t {
    Name,   // the segment number: positional, or as a file brought it
    Input,  // typed: the dialog, a file, a paste
    Result, // written by the calculation
};

// Where a column goes. An elevation column goes only where the line has elevations.
enum SegmentColumnUse : unsigned {
    InFile = 1,     // the segment data file
    InWorkbook = 2, // the workbook's segment sheet
    InSheet = 4,    // the calculation sheet's segment tables
    InCopy = 8,     // the clipboard text of copied segments
    InPaste = 16,   // read from pasted or CSV rows, in column order; an elevation column may be left out
};

struct SegmentColumnInfo {
    int column;       // SegmentColumn
    const char *name; // without the unit: "管段长度"
    const char *unit; // "m"; empty: none
    int decimals;     // numbers the program writes here: their decimals; -1: general form or a text
    SegmentColumnRole role;
    bool text;              // a text (the number, the material, the diameter): centred, a shared string
    bool elevation;         // an elevation column
    unsigned uses;          // SegmentColumnUse
    SegmentField field;     // the dialog field that enters it
    const char *otherName;  // another name a CSV header may give it ("地面标高"); empty: none
    const char *otherUnits; // the unit's further spellings in a CSV header, "|" between; empty: none

    // The name and the unit: "管段长度m"; with beforeUnit between them where there is a unit
    // ("\n": "管段长度\nm").
    QString header(const QString &beforeUnit = {}) const;
    bool has(SegmentColumnUse use) const { return (uses & use) != 0; }
};

// Every column, in column order.
const std::array<SegmentColumnInfo, SegmentColumn::AllCount> &SegmentColumns();
// The row of a column (0 <= column < SegmentColumn::AllCount).
const SegmentColumnInfo &SegmentColumnOf(int column);
// The columns of a use in column order, the elevation columns only when elevations is true.
const QVector<int> &SegmentColumnsFor(SegmentColumnUse use, bool elevations);
// The column whose header is the text, -1 when none.
int SegmentColumnByHeader(const QString &header);
