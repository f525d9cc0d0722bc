#pragma once
// The comparison of several return periods as a workbook: the program's workbook template with
// its sheet replaced by the comparison table, diameters that differ from the first period's on a
// yellow ground.
#include <QByteArray>
#include <QString>

struct MultiPeriodResult;
struct DetailExportInfo;

// The proposed name "province-city 多重现期对比.xlsx".
QString MultiPeriodXlsxProposedName(const QString &province, const QString &city);

// The workbook bytes. Throws RlError when there is nothing to write or the template is damaged.
QByteArray BuildMultiPeriodXlsx(const MultiPeriodResult &result, const DetailExportInfo &info);

// Writes it to path as the segment workbook is written (WriteWorkbookFile); returns the path.
QString ExportMultiPeriodXlsx(const MultiPeriodResult &result, const DetailExportInfo &info,
                              const QString &path, QString *notice = nullptr);
