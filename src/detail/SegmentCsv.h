#pragma once
// Segments from a CSV file (UTF-8 with or without BOM, else GBK as a spreadsheet on Chinese Windows
// saves it; one header line; fields separated by commas, full-width commas or tabs): the pasted
// columns of the segment table (管段长度m, 本段面积ha, 重现期Y, 径流系数, 管道材质, 管道坡度‰) in any
// order, named as HeaderSpelling::Spellings allows ("管段长度(m)", "管段长度"), and optionally
// 下端地面标高m (or 地面标高m: the ground at the segment's downstream end) and 汇入管段 (the row the
// segment flows into: k or "k-(k+1)", 出口 or 0 for none, empty for the next row), further
// columns ignored. Each
// row is entered as the segment dialog's "添加" enters it (metres, hectares); an empty material
// takes the default material, an empty slope the default slope.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class SegmentTable;
struct SegmentEntry;

// The entry of one row of the pasted columns (SegmentColumnsFor(InPaste): length m, own area
// ha, P, ψ, material, slope ‰, and the optional downstream ground elevation m) in their order, as
// "添加" takes it; a blank material or slope takes the default.
SegmentEntry SegmentEntryFromColumns(const QStringList &columns, const QString &defaultMaterial,
                                     const QString &defaultSlope);

// How a header line may name the pasted columns.
enum class HeaderSpelling {
    Exact,     // by the column's header alone ("管段长度m"), as the program copies it
    Spellings, // also by its name alone or with its unit in brackets or after "/", the unit's other
               // spellings or the column's other name ("管段长度(m)", "管段长度米", "地面标高m"),
               // blanks ignored; another unit ("管段长度km") names another column
};
// For each pasted column in order, the index of the first header field naming it; -1 where none
// does. A column's name is looked for before its other name.
QVector<int> FindPasteColumns(const QStringList &fields, HeaderSpelling spelling);
// The fields of a line under the pasted columns (at: as FindPasteColumns gives it), in order;
// a column the line has no field for is blank.
QStringList PasteColumnFields(const QStringList &fields, const QVector<int> &at);

// The header field naming the links (汇入管段, blanks ignored); -1 when none does.
int FindLinkColumn(const QStringList &fields);

// A link read from a CSV or a pasted line: the table row it was added as and what its field said
// (SegmentLink::Next, Outlet, or the data row k of the text it came from).
struct PendingLink {
    int line; // of the text
    int row;  // of the table
    int link;
};
// Sets the links of the rows added, data row k of the text being the k-th row added. Throws
// RlError naming the line of a link to its own row, a row above it or a row the text lacks.
void SetCsvLinks(SegmentTable &table, const QVector<PendingLink> &links);

// No CSV line has more fields than this (the six columns and room for many more).
inline constexpr int MaxCsvFields = 1000;

// One CSV line split by the usual rules: commas, double quotes around a field, "" inside.
// Stops after maxFields + 1 fields, so a caller can tell a line with too many.
// separators: the characters that end a field (a tab-separated file passes "\t").
QStringList SplitCsvLine(const QString &line, int maxFields = MaxCsvFields,
                         const QString &separators = QStringLiteral(","));

// Reads the file (a regular file of at most 64 MB) and adds its rows to the table. Throws
// RlError naming the file, or the line and the field at fault.
void LoadSegmentCsv(SegmentTable &table, const QString &path, const QStringList &pipeNames,
                    const QString &defaultMaterial, const QString &defaultSlope);
// The same on the file's bytes; shownName names the file in messages.
void LoadSegmentCsvBytes(SegmentTable &table, const QByteArray &bytes, const QString &shownName,
                         const QStringList &pipeNames, const QString &defaultMaterial,
                         const QString &defaultSlope);
