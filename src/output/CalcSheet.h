#pragma once
// The calculation sheet (计算书) handed in with a design, on A4: a title block (project,
// designer, checker, date), then for the simple modes the inputs with their units, the formula
// drawn as the formula picture draws it with its source, area and conditions, the report's steps
// and the chosen pipes; for the detailed mode, in landscape, the formula block and the segment
// table with its totals, its header repeated on every page. Every page carries "第 n 页 共 m 页".
// The numbers are the report's and the segment table's texts: the sheet calculates nothing.
#include "calc/AllData.h"
#include "calc/CalcMode.h"
#include "detail/DetailCalc.h"
#include "detail/SegmentFormulas.h"
#include "formula/FormulaPicture.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

class QPagedPaintDevice;
class SegmentTable;

// The title block, as entered once in the sheet information dialog (or the CLI's options).
struct CalcSheetInfo {
    QString project;  // 工程名称
    QString designer; // 设计
    QString checker;  // 校对
    QString date;     // 日期
};

// One more table section after the sheet's own (e.g. a comparison of return periods): its
// title, column headers (a "\n" puts the unit on a second line) and rows of cell texts. It breaks
// across pages like the segment table, the header repeated.
struct CalcSheetTable {
    QString title;
    QStringList headers;
    QVector<QStringList> rows;
    QString note;                  // a line under the title, e.g. what the shading means
    QVector<QVector<bool>> shaded; // per row and column: the cell on a grey ground
    QImage picture = QImage();     // drawn the page's width above the table (e.g. a chart); null: none
};

// The formula block: the fraction as the formula picture draws it, or a line of text where the
// value was looked up in a table; the formula's source, area and conditions.
struct CalcSheetFormula {
    FormulaPictureTexts picture; // empty numerator: no fraction
    QString plainText;           // shown instead of the fraction, e.g. "q = 250.1 (L/s.ha)"
    QString display;             // the formula's display string, printed below the picture
    QString sourceLabel = QStringLiteral("公式出处");
    QString source, area, condition;
};

struct CalcSheet {
    CalcSheetInfo info;
    CalcMode mode = CalcMode::RoofSingleOutlet;
    QString province, city;
    CalcSheetFormula formula;
    // Simple modes: the record of the run and its report (the steps are the report's lines).
    TAllData data;
    QString report;
    bool pipesSized = true; // false where the run only looked a value up: no pipes, fewer inputs
    // How ψ was made from surface kinds, under the inputs table; no rows: none.
    CalcSheetTable psiBreakdown;
    // Detailed mode: the inputs the calculation read, the segment rows (header row excluded)
    // and the totals.
    QString t1, defaultSlope, defaultMaterial;
    bool byInner = false;
    QString returnPeriod;  // the last segment's, as the workbook's 默认重现期
    QString catalogueDate; // the catalogue's date
    // With several formulas: a legend line each ("A: q=…（2016 t≤5min）") and every segment's
    // letter, the column "公式" (the formula block then lists the sources alone).
    QStringList formulaLegend;
    QStringList segmentFormulaLetters;
    // A network's: the segment each segment flows into (row r at index r - 1), or "出口"; none
    // for a line.
    QStringList segmentDownstream;
    QVector<QStringList> segments;
    DetailTotals totals;
    // A line with elevations: its ground, invert, crown, cover and depth columns per segment
    // (empty headers: none), the line's start and connection rule in its note.
    CalcSheetTable elevations;
    // The design checks' findings, a line each ("× message（clause）"); none: no section.
    QStringList checks;
    std::vector<CalcSheetTable> extraTables;
};

class StormCalcEngine;
struct CalcResult;
struct CalcRequest;

// The sheet of a successful run of a simple mode (result.status Ok): its report, the record, the
// formula the run used. Throws RlError when the result holds no report.
CalcSheet SimpleCalcSheet(const CalcSheetInfo &info, CalcMode mode, const CalcResult &result);

// Whether every segment of the table holds the results of a calculation.
bool SegmentTableCalculated(const SegmentTable &table);

// The sheet of a calculated segment table; request is the one the calculation ran with (t1,
// default slope, material, inner diameter), segmentFormulas and usedFormulas the formulas its
// segments used (never the engine's current one: that may be an earlier run's), checks the
// findings of that calculation; the engine gives the catalogue's date. Throws RlError when the
// table is empty or not calculated.
CalcSheet DetailCalcSheet(const CalcSheetInfo &info, const SegmentTable &table, const DetailTotals &totals,
                          const StormCalcEngine &engine, const CalcRequest &request,
                          const QStringList &segmentFormulas, const QVector<UsedFormula> &usedFormulas,
                          const DesignCheckFindings &checks = {});

// Lays the sheet out on A4 (landscape for the detailed mode) and paints it on the device, page
// by page: a PDF writer or a printer. Returns the number of pages.
int PaintCalcSheet(const CalcSheet &sheet, QPagedPaintDevice &device);

// Writes the sheet as PDF. Atomic: a failure leaves any earlier file of that name as it was.
// Throws RlError naming the file.
void WriteCalcSheetPdf(const CalcSheet &sheet, const QString &path);

// The proposed file name: the project name (characters a file name cannot hold replaced), else
// "计算书", with ".pdf".
QString CalcSheetProposedName(const QString &project);
