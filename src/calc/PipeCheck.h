#pragma once
// Checking an existing pipe: its capacity and velocity by the program's hydraulics, the design
// flow of its catchment at a return period (the flow the outdoor estimate, mode 3, computes for
// the same inputs), the verdict, and the largest return period the pipe carries.
#include "calc/DesignCheckFinding.h"
#include "calc/IntensitySolve.h"

#include <utility>
#include <vector>

class FormulaCatalogue;

struct PipeCheckInput {
    QString material;      // a material of the catalogue's pipe list
    double diameter = 0;   // nominal diameter, mm, one of the material's listed diameters
    bool byInner = false;  // "按内径计算": the hydraulics use the inner diameter
    double slope = 0;      // ‰
    double fullness = 1.0; // h/D
    double F = 0;          // catchment area, m² (as mode 3)
    double psi = 0;        // runoff coefficient ψ
    double t = 0;          // duration, minutes
    double P = 0;          // return period, years
};

// The input a failure is about.
enum class PipeCheckField {
    None,
    Material,
    Diameter,
    Slope,
    Fullness,
    Area,
    RunoffCoefficient,
    Duration,
    ReturnPeriod
};

struct PipeCheckResult {
    enum class Status {
        Ok,
        InputError, // field and message name the input
        NoFormula,  // no formula applies to P and t
        Error, // message says why (without the "出错：" the window and the command line put before it)
    };
    Status status = Status::Error;
    PipeCheckField field = PipeCheckField::None;
    QString message;

    QString prefix;          // the material's diameter prefix ("De", "DN")
    double calcDiameter = 0; // diameter used in the hydraulics, mm
    double roughness = 0;    // Manning n of the material
    double capacityM3s = 0, capacityLs = 0;
    double velocity = 0; // m/s
    double q = 0;        // intensity at P and t, L/(s·ha)
    double designFlowLs = 0;
    QString formula;        // display text of the formula used (empty for a table value)
    bool satisfied = false; // design flow ≤ capacity
    double ratio = 0;       // design flow / capacity
    QString verdict;        // "满足" or "不满足"
    // The largest return period carried: the last P whose design flow stays within the capacity.
    IntensitySolution largest;
    QString largestText; // "该管道可承担的最大重现期 P = 2.7年", or why there is none
    // The design rules the pipe and its formula break (the limits of the context's checkSettings):
    // P and t against the formula's stated range, the full-flow velocity against its limits, the
    // slope at the minimum diameter.
    DesignCheckFindings checks;
    bool ok() const { return status == Status::Ok; }
};

// The material's listed diameters (nominal, inner) in mm, in the catalogue's order. Throws
// RlError for a material that is not in the catalogue.
std::vector<std::pair<double, double>> PipeDiametersOf(const FormulaCatalogue &db, const QString &material);

// `context` names the province, city and formula (province, city, formulaIndex) and the limits of
// the design checks (checkSettings). Nothing of the engine a later calculation reads is changed.
PipeCheckResult CheckExistingPipe(StormCalcEngine &engine, const CalcRequest &context,
                                  const PipeCheckInput &in);

// The result as lines of text for the window and the command line (failures: the message,
// "出错：" before an error's).
QString PipeCheckText(const PipeCheckInput &in, const PipeCheckResult &r);
