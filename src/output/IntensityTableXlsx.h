#pragma once
// The intensity table as an Excel workbook: one sheet with the caption, the formula when the
// whole table has one, the header row, one row per duration (numbers shown with 2 decimals, an
// empty cell for a gap) and the notes. Packed with the same zip and XML helpers as the segment
// workbook.
#include "calc/IntensityTable.h"

#include <QByteArray>
#include <QString>

// The workbook bytes. Throws RlError.
QByteArray BuildIntensityTableXlsx(const IntensityTable &table, IntensityUnit unit);

// Writes the workbook to path in one step (an existing file is replaced only once the new one is
// whole). Throws RlError naming the file.
void ExportIntensityTableXlsx(const IntensityTable &table, IntensityUnit unit, const QString &path);

// A one-sheet workbook of text rows: a cell that reads as a number is written as a number (except
// in the header row), the first row and the header row bold. Throws RlError.
QByteArray BuildRowsXlsx(const QString &sheetName, const QList<QStringList> &rows, int headerRow);
