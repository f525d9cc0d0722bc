#pragma once
// The evaluator of formula strings: numbers, the constants "∏" and "e", parentheses and the
// binary operators + - * / ^ g (g: logarithm of the right operand to the base of the left).
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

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
    friend class TCompiledFormula;
    double EvalPostfix(const QStringList &postfix) const;
    double ValueOf(const QString &token) const;
    QHash<QString, double> ConstValue;
};

// A calculation string with the letters t and P in it, parsed once. Evaluate(t, P) gives what
// TFormula::Calc gives on the string with t and P put in as text (SubstituteTP), without building
// or parsing that text; whatever the parsed form cannot answer exactly (an error, a value whose
// text would not read as one number) goes the text way, so values and errors stay the same.
class TCompiledFormula
{
  public:
    TCompiledFormula() = default;
    explicit TCompiledFormula(const QString &calc);

    const QString &Source() const { return m_source; }
    // Throws RlError as TFormula::Calc(SubstituteTP(Source(), t, P)) does.
    double Evaluate(double t, double P) const;

  private:
    enum class Kind : unsigned char { Value, T, P, Operator };
    struct Item {
        Kind kind;
        char16_t op;
        double value;
        int pos;
    };
    double EvaluateAsText(double t, double P) const;
    QString m_source;
    std::vector<Item> m_items;
    bool m_parsed = false; // false: every evaluation goes the text way
};
