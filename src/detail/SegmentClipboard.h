#pragma once
// The clipboard text of segments: copied rows as tab-separated lines under the header line, and
// pasted lines (from the program or a spreadsheet) read as the segment dialog's "添加" would take
// them. A pasted text names its columns as the program copies them (HeaderSpelling::Exact), or
// its lines hold the pasted columns in order (管段长度m, 本段面积ha, 重现期Y, 径流系数, 管道材质,
// 管道坡度‰, with or without a first line naming them); the header mapping is the CSV reader's.
#include "detail/SegmentTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The rows (all segment rows when rows is empty) as tab-separated lines with the header line; a
// line with elevations carries its elevation columns. Tabs and line ends inside a cell become
// blanks. Without results, the cells of the calculation's columns are left empty (results out of
// date: the inputs go, no number that no longer holds).
QString SegmentsAsText(const SegmentTable &table, QList<int> rows, bool withResults = true);

// Where a pasted text is at fault.
struct SegmentTextError {
    int line = 0;    // 1-based line of the text
    int column = -1; // SegmentColumn of the value at fault
    QString message; // "第2行 径流系数：abc 不是数值"; empty: no fault
    bool isSet() const { return !message.isEmpty(); }
};

struct PastedSegment {
    int line = 0; // 1-based line of the text it came from
    SegmentEntry entry;
    int link = 0; // 汇入管段 as read (SegmentLinks.h): the next row, an outlet, or data row k of the text
};

struct PastedSegments {
    QVector<PastedSegment> entries; // none when the text holds no segment (or on an error)
    SegmentTextError error;
};

// What a blank pasted cell takes and which materials are known.
struct PasteDefaults {
    QString material; // the selected material; empty when none
    QString slope;    // the default slope's text, as typed
    QStringList materials;
};

// Reads the lines of a pasted text (any line ends; blank lines skipped). The first line is a
// header when it names the pasted columns (they are then read where it names them), holds a
// column's header, or holds no number in its length, area, P and ψ; else it is a segment. A cell
// that is no number, or a material not among the known ones, is an error at its line and column,
// and then no entry is given. A header line may name a column 汇入管段 (as the CSV does).
PastedSegments ReadPastedSegments(const QString &text, const PasteDefaults &defaults);

// Adds the entries at the end of the table as "添加" does, all or none: at the first entry that
// is refused the table is left as it was and the error names its line and column. lastRow
// receives the row of the last entry added.
SegmentTextError AddPastedSegments(SegmentTable &table, QVector<PastedSegment> entries, int &lastRow);
