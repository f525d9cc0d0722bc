#pragma once
// Checking an own formula before it is stored: every text can be held by the user formula file,
// every parameter reads as a number, and the formula gives a finite, positive intensity at the
// check point P = 2 years, t = 10 minutes. A formula typed wrong is worse than none, so the
// formula dialog and the import both refuse what fails here.
#include "catalogue/UserFormulaFile.h"

#include <QString>
#include <optional>

inline constexpr double CheckPointP = 2;  // years
inline constexpr double CheckPointT = 10; // minutes

// The entry boxes of the formula dialog, in the order they are checked. Coefficient is c in
// style one and a1c in style two (both are typed into the same box).
enum class OwnFormulaField { None, Province, City, A1, Coefficient, B, N };

enum class OwnFormulaProblem {
    None,
    Empty,       // the text is empty after trimming
    NotStorable, // "|", a line break, a leading double quote, or a character GBK lacks
    NotNumber,   // a parameter that does not read as a plain decimal number
    BadType,     // the type code is not one the dialog composes (unit, style and logarithm)
    BadResult,   // the intensity at the check point is not finite or not positive
};

struct OwnFormulaCheck {
    OwnFormulaField field = OwnFormulaField::None;
    OwnFormulaProblem problem = OwnFormulaProblem::None;
    QString message; // why, naming the field ("[n]不是数值：“abc”"); empty when the formula is good
    double q = 0;    // q(P=2, t=10) in L/(s·ha) when the formula is good
    bool ok() const { return problem == OwnFormulaProblem::None; }
};

// The twelve type codes the formula dialog composes: q L/s·ha, i mm/min or i mm/h; style one or
// two; lg or ln.
bool IsOwnFormulaType(int type);

// A parameter as the dialog and the import accept it: a plain decimal number, sign allowed, no
// exponent (the text goes into the formula string as typed, where "e" is Euler's number).
bool IsPlainNumber(const QString &text);

// Checks the fields in the dialog's order (province, city, a1, c or a1c, b, n; each: empty, not
// storable, not a number), then the type, then evaluates at the check point. The first failure
// is returned; otherwise q is set.
OwnFormulaCheck CheckOwnFormula(const UserFormulaRecord &r);

// q(P=2, t=10) in L/(s·ha) of a record, evaluated exactly as a calculation would (formula
// strings, then the evaluator); nullopt when it does not evaluate to a finite number.
std::optional<double> CheckPointIntensity(const UserFormulaRecord &r);
