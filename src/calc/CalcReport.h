#pragma once
// The report texts of a run, appended to the report from the run's record after the numbers are made.
// Lines end with CR LF; two values on a line are aligned by padding the first to 180, 145 or
// 220 pixels as the measure function counts them.
#include "calc/AllData.h"
#include "calc/CalcMode.h"
#include "common/NumberText.h"
#include "formula/FormulaObject.h"

// PadToWidth with a space, reaching the result in a few measurements.
QString PadReportText(const QString &text, int width, const TextWidthFn &measure);

// "暴雨强度公式：" and the formula's display string, source, area and conditions.
void AppendFormulaReport(QString &out, const TFormulaObject &f);

// Whether the riser table was used and held rows for the material's kind.
enum class RiserTable { NotUsed, HasMaterial, LacksMaterial };

// What the riser table gave. The table lists only some sizes: when the material has sizes between
// the listed one below the chosen riser and the chosen one, the riser is the table's next listed
// size, not one sized for the flow, and the report says so.
struct RiserOutcome {
    RiserTable table = RiserTable::HasMaterial;
    QStringList listed;      // the table's sizes for the material's kind, as "De90"
    bool skipsSizes = false; // the chosen riser lies above sizes the table does not list
    QString chosen;          // the chosen riser as listed ("De200"), empty when none was chosen
    double nominal = 0;      // its nominal diameter
};

// The nominal diameter a riser table's diameter text starts with ("90×3.2" → 90), 0 when none.
double RiserNominal(const QString &diameter);

// Inputs, flows and the sizing of the pipes a simple mode sizes (riser, suspended pipe, pipe
// running full), the inputs those lines show being the fields the mode uses.
void AppendSizingReport(QString &out, const TAllData &d, CalcMode mode, const TextWidthFn &measure,
                        const RiserOutcome &riser = {});

// The inputs and flow of a looked-up intensity q (L/s·ha).
void AppendTableStormReport(QString &out, const TAllData &d, double q, const TextWidthFn &measure);
