#pragma once
// Export of the segment table as an Excel workbook built from the template CALCBOOK carried in
// the program: the template is unpacked into a scratch folder, its markers are replaced by the
// report's texts and one sheet row plus three shared strings per segment, and it is packed again.
#include <QByteArray>
#include <QString>

class SegmentTable;

struct DetailExportInfo {
    QString province;
    QString city;
    QString formulaText;     // display text of the current formula
    double returnPeriod = 0; // the return period last used by the calculation
    QString defaultMaterial; // the main window's selected material
};

// The template archive as carried in the program.
QByteArray CalcBookTemplate();

// The proposed name "province-city 室外详算结果.xlsx".
QString DetailXlsxProposedName(const QString &province, const QString &city);
// The chosen name with the extension ".xlsx" (replacing another extension, or added).
QString DetailXlsxFileName(const QString &chosen);

// Escapes "&", "<" and ">" and drops characters XML cannot carry.
QString XmlEscapeText(const QString &text);

// Writes the workbook to path (given the extension .xlsx first). Throws RlError:
// "没有计算结果可以输出！" for an empty table; "创建文件不成功，请确定文件是否被占用！" when an
// existing workbook of that name cannot be moved to the trash (nothing is then written); any
// other failure with its message, the existing workbook untouched. Returns the path written.
QString ExportDetailXlsx(const SegmentTable &table, const DetailExportInfo &info, const QString &path);

// The workbook bytes alone (no file is touched except the scratch folder).
QByteArray BuildDetailXlsx(const SegmentTable &table, const DetailExportInfo &info);
