#pragma once
// The design checks in the workbook: the derived column "校核" after the table's columns of the
// first sheet, and the sheet "校核结果" listing every finding. Used by BuildDetailXlsx only when
// the export carries findings.
#include "calc/DesignCheckFinding.h"

#include <QString>
#include <QStringList>

class SegmentTable;

// The sheet column (0-based, A = 0) of "校核": after the workbook's columns of the segment table,
// the elevation columns included when the sheet has them (T, or AD).
int XlsxCheckColumn(bool elevations);
// The column's letters, e.g. "T".
QString XlsxColumnLetters(int column);
// The text of a segment's "校核" cell: "✓" or the short names of its rules, joined by "、".
QString CheckCellText(const DesignCheckFindings &findings, int segment);
// The same for segments 1..segments at once (index = segment; index 0 unused), in one pass.
QStringList CheckCellTexts(const DesignCheckFindings &findings, int segments);

// An inline-string cell at the column and sheet row (style s when s >= 0).
QString XlsxInlineCell(int column, int sheetRow, const QString &text, int style = -1);
// Puts a cell into the row sheetRow of the sheet's XML in column order, replacing a cell of the
// same place (the template's empty styled cells). Nothing when the row is absent.
void XlsxPutCell(QString &sheet, int sheetRow, int column, const QString &cell);

// Adds the sheet "校核结果" (xl/worksheets/sheet2.xml) with its workbook entry, relationship and
// content type to the unpacked workbook in folder. Throws RlError when a part cannot be written.
void AddChecksSheet(const QString &folder, const DesignCheckFindings &findings);
