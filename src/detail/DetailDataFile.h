#pragma once
// The segment data file: a header line, then one line per table column (its header item first,
// then one item per segment row), items separated by commas and quoted where needed. GBK without
// BOM, CR LF, written atomically; read with BOM detection and any line end.
#include "common/TextFile.h"
#include <QString>
#include <QStringList>
#include <optional>

class SegmentTable;

// The most segments a file may hold: far beyond any drainage network drawn as one table, and
// small enough that a file never takes the memory.
inline constexpr int MaxSegmentCount = 50000;

// The first line of every segment data file.
QString DetailDataFileHeader();

// Joins items into a column line: an item holding a double quote, a comma or a character with
// a code 1-32 is quoted, inner quotes doubled.
QString JoinDetailLine(const QStringList &items);
// Splits a column line back into its items; stops after maxItems + 1 items (so a caller can
// tell a line with too many).
QStringList SplitDetailLine(const QString &line, qsizetype maxItems = MaxSegmentCount + 1);

// The chosen name with the extension ".txt" (replacing another extension, or added).
QString DetailDataFileName(const QString &chosen);

// The conditions a line was calculated under, kept with its segments: the catalogue selection and
// the detailed mode's defaults, as the window's fields show them.
struct DetailLineContext {
    QString province, city;
    QString formulaId;        // empty: the city chooses its formula by P and t
    QString formulaTitle;     // the catalogue's title of that formula
    QString repeatYear;       // 默认重现期 P (years)
    QString t1;               // 地面集水 t1 (minutes)
    QString material;         // 默认管道材质
    QString slope;            // 默认坡度 (‰)
    bool calcByInner = false; // 按内径计算
    bool operator==(const DetailLineContext &) const = default;
};

// Writes the whole table (header row and every segment row of the data columns; a line with
// elevations adds its elevation columns and its start and connection rule after them, a network
// its links (汇入管段), and a context its own line last, on lines older readers skip, so a file
// without any of them is the same as ever; a file without links loads as a line). Throws RlError when the
// table is empty ("没有数据可以保存！") or the file cannot be written; the old file is then left as it was.
// encoding: GBK for a new file; the encoding a loaded file was read in when it is written back.
void SaveDetailData(const SegmentTable &table, const QString &path, TextEncoding encoding = TextEncoding::Gbk,
                    const std::optional<DetailLineContext> &context = std::nullopt);

// Loading replaces segments the user would lose: more than one row and a number in row 1 (the
// window then asks "载入数据会使现有的数据丢失，继续吗？" first).
bool LoadWouldReplaceSegments(const SegmentTable &table);

// Replaces the table's columns by those of the file. Throws RlError, leaving the table
// unchanged, when the file cannot be read or its first line is not the header
// ("该文件不是室外详细计算数据文件！！"), it is larger than 64 MB or not a regular file, or a
// column line holds more than MaxSegmentCount segments. Lines whose first item names no column
// are ignored.
// *encoding (when given) receives the encoding the file was read in, *context (when given) the
// line's context, none for a file without one.
void LoadDetailData(SegmentTable &table, const QString &path, TextEncoding *encoding = nullptr,
                    std::optional<DetailLineContext> *context = nullptr);
// The same on lines already read (line 1 the header).
void LoadDetailLines(SegmentTable &table, const QStringList &lines,
                     std::optional<DetailLineContext> *context = nullptr);
