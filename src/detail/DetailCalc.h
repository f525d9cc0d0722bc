#pragma once
// The detailed storm-sewer calculation over the segment table: transferred areas, default
// slopes, falls, mean runoff coefficients, then segment by segment the confluence time, the
// intensity and design flow (through the engine's run in the detailed mode) and the smallest
// pipe of the segment's material that carries the flow full at the segment's slope.
#include "calc/DesignChecks.h"
#include "calc/StormCalcEngine.h"
#include "detail/Elevations.h"
#include "detail/SegmentFormulas.h"

#include <QString>
#include <QStringList>

class SegmentTable;

// The two read-only totals below the table.
struct DetailTotals {
    QString totalPipeLength; // edt_TotalPipeLength, m, 2 decimals
    QString totalArea;       // edt_TotalAreaNum, ha, 4 decimals
};

enum class DetailCalcStatus {
    Ok,
    Empty,         // the table is empty: nothing done, no message
    InputError,    // t1 or the default slope is no number: balloon at errorField, nothing written
    SegmentTooBig, // no diameter of the segment's material carries its flow: message box
    Error,         // any other failure: "出错：" box
};

struct DetailCalcOutcome {
    DetailCalcStatus status = DetailCalcStatus::Ok;
    int failedRow = -1;         // table row of the failing segment, when there is one
    int failedColumn = -1;      // Error: SegmentColumn of the failing cell, when there is one
    QString balloonText;        // InputError: "出错：[…]数值有误，请检查！"
    QString message;            // SegmentTooBig: the whole box text; Error: the error's message
    DesignCheckFindings checks; // Ok: the design checks of the line, in segment order
    // InputError: the field, t1 (StormTime) or the default slope (HengGuanPoDu).
    std::optional<InputField> errorField;
    // Error: the line's start field the message is about (kept in the dialog "管线标高").
    std::optional<LineElevationField> lineField;
    // The formula each segment's intensity came from (row r at index r - 1), for the segments
    // calculated (see FormulaUsedBy).
    QStringList segmentFormulas;
    // The distinct formulas of segmentFormulas, in the order of first use.
    QVector<UsedFormula> usedFormulas;
    // For each segment reached (row r at index r - 1), the segment flowing into it whose
    // confluence time plus time in pipe set its confluence time; 0 for one nothing flows into.
    std::vector<int> governingUpstream;
    // The record of the last segment run (its pipe as sized), when one ran.
    std::optional<TAllData> record;
    // The text of the message box, caption "错误" (SegmentTooBig, Error).
    QString boxText() const
    {
        return status == DetailCalcStatus::Error ? QStringLiteral("出错：") + message : message;
    }
};

// The message for a segment whose flow no diameter of its material carries.
QString SegmentTooBigMessage(const QString &segmentNumber);

// Reads t1 (EditStormTime) and the default slope (EditHengGuanPoDu) of the request as a run of
// the detailed mode reads them: Ok, or InputError with the field and its balloon. The calculation
// starts with it; a caller that needs the default slope before the table is filled calls it first.
DetailCalcOutcome ReadDetailInputs(const CalcRequest &request, double &t1, double &defaultSlope);

// Runs the calculation. request holds the main window's detailed-mode inputs: EditStormTime
// (t1), EditHengGuanPoDu (default slope), chk_CalcByInner, the selected province, city and
// formula, and the captions used in the balloon; its mode is taken as the detailed mode whatever
// it says. The engine keeps nothing of it: each segment's run has its own record.
// Everything written before a failure stays written. The design checks run over the line when
// every segment is calculated; a line with elevations then gets its elevation columns, and its
// covers below checks.minCover join the findings; with checks.floorUpstreamDiameter the sizing takes the
// upstream segment's bore as the floor (the segments it changed are noted among the findings).
DetailCalcOutcome MyCalcFuncDetail(SegmentTable &table, DetailTotals &totals, StormCalcEngine &engine,
                                   const CalcRequest &request, const DesignCheckSettings &checks = {});
