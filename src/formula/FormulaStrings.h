#pragma once
// Formula type code and the strings built from a formula record.
#include "formula/FormulaObject.h"
#include <QString>

namespace FormulaType
{
constexpr int SymbolMask = 0x0003, SymbolQ = 1, SymbolI = 2;
constexpr int UnitMask = 0x0030, UnitLsHa = 0x10, UnitMmMin = 0x20, UnitMmH = 0x30;
constexpr int StyleMask = 0x0300, StyleOne = 0x100, StyleTwo = 0x200;
constexpr int LogMask = 0x3000, LogLg = 0x1000, LogLn = 0x2000;
} // namespace FormulaType

struct FormulaStrings {
    QString display; // A_显示公式
    QString calc;    // A_计算公式, rewritten into the evaluator's grammar, P and t still letters
    QString symbol;  // "q=" / "i=" / ""
    QString numerator;
    QString base; // e.g. "(t+8)"
    QString exponent;
    QString unit; // "(L/s.ha)" / "(mm/min)" / "(mm/h)" / ""
};

FormulaStrings MakeFormulaStrings(const TFormulaObject &f);

// What a report gives as the formula's source: A_source for a catalogue formula; for one the
// user entered "自定义公式（未经核对）", followed by the recorded 出处 when there is one.
QString FormulaSourceText(const TFormulaObject &f);

// Builds the strings and stores display and calculation string into the record.
FormulaStrings BuildFormulaStrings(TFormulaObject &f);

// Puts t, then P, into a calculation string: every T/t by the general form of t, then every
// P/p by the general form of P.
QString SubstituteTP(const QString &calc, double t, double P);
