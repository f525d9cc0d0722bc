#pragma once
// The evaluator of formula strings: numbers, the constants "∏" and "e", parentheses and the
// binary operators + - * / ^ g (g: logarithm of the right operand to the base of the left).
#include <QHash>
#include <QString>
#include <QStringList>

class TFormula
{
  public:
    TFormula();
    // Throws RlError with the evaluator's message ("无效的表达式", "无法识别的数值!",
    // "Unbalanced stack or queue operation", or an arithmetic error of ^ and g).
    double Calc(const QString &AFormulaStr) const;

    // The postfix token list of an expression (for tests and diagnostics).
    static QStringList ToPostfix(const QString &infix);

  private:
    double EvalPostfix(const QStringList &postfix) const;
    double ValueOf(const QString &token) const;
    QHash<QString, double> ConstValue;
};
