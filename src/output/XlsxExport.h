#pragma once
// Export of the segment table as an Excel workbook built from the template CALCBOOK carried in
// the program: the template is unpacked into a scratch folder, its markers are replaced by the
// report's texts and one sheet row plus three shared strings per segment, and it is packed again.
#include "calc/DesignCheckFinding.h"
#include "detail/SegmentFormulas.h"
#include "output/CalcSheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SegmentTable;
class StormCalcEngine;
struct CalcRequest;

struct DetailExportInfo {
    QString province;
    QString city;
    QString defaultMaterial; // the main window's selected material
    // The title block (工程名称, 日期, 设计, 校对) and the design parameters the calculation read:
    // t1, the largest diameter of the default material, the catalogue's date.
    CalcSheetInfo sheet;
    QString t1;
    QString maxDiameter;
    QString catalogueDate;
    // The formula each segment used (row r at index r - 1) and the distinct formulas with their
    // notes; the workbook names these: the one formula, or "按各管段重现期自动选用公式" with the
    // legend below the table and the column "公式" of each segment's letter.
    QStringList segmentFormulas;
    QVector<UsedFormula> usedFormulas;
    // The design checks of the calculation the table holds: with a breach, the sheet gets the
    // column "校核" and the workbook the sheet "校核结果"; none or none breached, neither.
    std::optional<DesignCheckFindings> checks;
};

// The export information of a detailed calculation: the request's province, city, default
// material and t1, the largest diameter of that material and the catalogue's date; the engine's
// current formula for the comparison workbook. The formulas the segments used, the title block
// and the findings are the caller's to add.
DetailExportInfo DetailExportInfoOf(const CalcRequest &request, const StormCalcEngine &engine);

// The template archive as carried in the program.
QByteArray CalcBookTemplate();

// The proposed name "province-city 室外详算结果.xlsx".
QString DetailXlsxProposedName(const QString &province, const QString &city);
// The chosen name with the extension ".xlsx" (replacing another extension, or added).
QString DetailXlsxFileName(const QString &chosen);

// Escapes "&", "<" and ">" and drops characters XML cannot carry.
QString XmlEscapeText(const QString &text);

// Writes the workbook to path (given the extension .xlsx first; a link is written through to
// its file). An existing workbook stays at the path until the new one replaces it in one step;
// a copy of it goes to the trash, or, when no trash can be had, to "NAME.bak.xlsx" beside it,
// which *notice then tells. Throws RlError: "没有计算结果可以输出！" for an empty table;
// "创建文件不成功，请确定文件是否被占用！" when the old workbook can be kept nowhere (nothing is
// then written); an empty or folder name, a folder, a link to nothing, or any other failure with
// its message, the existing workbook untouched. Returns the path written.
QString ExportDetailXlsx(const SegmentTable &table, const DetailExportInfo &info, const QString &path,
                         QString *notice = nullptr);

// Writes workbook bytes to path as ExportDetailXlsx writes its workbook (the extension, the old
// workbook kept, the same failures); for the other workbooks the program builds.
QString WriteWorkbookFile(const QByteArray &workbook, const QString &path, QString *notice = nullptr);

// For tests: called after the new workbook is written and the old one kept, just before the
// new one is renamed over the path.
void SetXlsxReplaceHook(std::function<void()> hook);

// The workbook bytes alone (no file is touched except the scratch folder).
QByteArray BuildDetailXlsx(const SegmentTable &table, const DetailExportInfo &info);
