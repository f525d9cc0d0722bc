#pragma once
// Sizing a pipe over a material's listed diameters.
#include <QString>

class FormulaCatalogue;

struct PipeChoice {
    double capacity = 0;     // Q, m³/s, of the diameter used in the hydraulics
    double velocity = 0;     // V, m/s
    double nominal = 0;      // nominal diameter, mm
    double calcDiameter = 0; // diameter used in the hydraulics (inner or nominal), mm
    QString prefix;          // the material's diameter prefix (set even when nothing is found)
};

// Tries the diameters of the material pipeName in their listed order and stops at the first
// whose capacity at the slope (per mille) and fullness (h/D, 1 = full) reaches requiredFlow
// (m³/s); byInner sizes by the inner diameter. Returns true when one does; otherwise false with
// the last listed diameter's values in out. A diameter whose hydraulics fail is skipped. No such
// material, an entry that is no number or an inner list shorter than the nominal one: false.
bool FindPipeDiameter(const FormulaCatalogue &db, const QString &pipeName, bool byInner, double slope,
                      double fullness, double requiredFlow, PipeChoice &out);
