/*
 * Evaluates arithmetic text by bringing it into postfix order and running that list over a stack
 * of doubles. PostfixTokens cuts and reorders the text, TokenValue reads the operands and
 * ApplyOperator computes; TFormula::Calc joins them for a finished string. TCompiledFormula keeps
 * the postfix list of a string that still holds t and P, and runs the same operator code with the
 * two values filled in. When that list cannot answer, it substitutes the numbers as text and calls
 * Calc, so errors come from one place.
 */
#include "UnitFormula.h"

#include "common/Error.h"
#include "common/NumberText.h"
#include "formula/FormulaStrings.h"

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace
{

const QString kInvalidExpression = QStringLiteral("无效的表达式");
const QString kUnknownValue = QStringLiteral("无法识别的数值!");
const QString kUnbalanced = QStringLiteral("Unbalanced stack or queue operation");
const QString kOverflow = QStringLiteral("计算结果超出数值范围");
const QString kNegativeBase = QStringLiteral("负数不能取非整数次幂");
const QString kZeroNegativePower = QStringLiteral("0 不能取负数次幂");
const QString kLogArgument = QStringLiteral("对数的真数必须大于 0");
const QString kLogBase = QStringLiteral("对数的底数必须大于 0 且不等于 1");

// One item of the postfix list and the character of the expression it starts at.
struct Token {
    QString text;
    int pos;
};

// g is an operator character, so an expression cannot name a constant that contains it, and
// "10g100" splits into 10, g and 100.
bool IsOperator(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/') ||
           c == QLatin1Char('^') || c == QLatin1Char('g');
}

bool IsOperandChar(QChar c)
{
    return !IsOperator(c) && c != QLatin1Char('(') && c != QLatin1Char(')');
}

// An opening bracket falls to 0, below the operators, so those inside a bracket are stacked on top
// of it and it stays until its ")" arrives.
int Priority(QChar c)
{
    switch (c.unicode()) {
    case '+':
    case '-':
        return 1;
    case '*':
    case '/':
        return 2;
    case '^':
    case 'g':
        return 3;
    default:
        return 0;
    }
}

// Digits with at most one decimal point, optionally "E"/"e" and digits.
bool IsNumber(const QString &token)
{
    const qsizetype n = token.size();
    qsizetype i = 0;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = token.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // ".5" and "5." get past this, a lone "." does not.
    if (digits == 0)
        return false;
    if (i == n)
        return true;
    if (token.at(i) != QLatin1Char('e') && token.at(i) != QLatin1Char('E'))
        return false;
    ++i;
    // Nothing follows the E. PostfixTokens cuts "1e-3" at its minus, so "1e" arrives here and is
    // refused.
    if (i == n)
        return false;
    for (; i < n; ++i)
        if (token.at(i) < QLatin1Char('0') || token.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// Operands go straight to the list, while operators wait on the stack until one of equal or lower
// priority, a ")" or the end arrives. For "2+3*4" the list becomes 2 3 4 * +.
std::vector<Token> PostfixTokens(const QString &infix)
{
    std::vector<Token> list;
    std::vector<Token> stack; // operators and "(" with their positions
    QString current;
    int currentPos = -1;
    auto flush = [&] {
        if (!current.isEmpty())
            list.push_back({current, currentPos});
        current.clear();
        currentPos = -1;
    };
    for (qsizetype i = 0; i < infix.size(); ++i) {
        const QChar ch = infix.at(i);
        const int pos = int(i);
        // A blank is dropped without ending the operand, so "1 2" is read as 12.
        if (ch == QLatin1Char(' '))
            continue;
        if (IsOperandChar(ch)) {
            if (current.isEmpty())
                currentPos = pos;
            current += ch;
            continue;
        }
        flush();
        if (ch == QLatin1Char('(')) {
            stack.push_back({QString(ch), pos});
        } else if (ch == QLatin1Char(')')) {
            while (!stack.empty()) {
                Token top = std::move(stack.back());
                stack.pop_back();
                if (top.text == QLatin1String("("))
                    break;
                list.push_back(std::move(top));
            }
        } else {
            while (true) {
                if (stack.empty()) {
                    stack.push_back({QString(ch), pos});
                    break;
                }
                // Strictly greater, so equal priorities leave the stack first and group from the
                // left: "8-3-2" is 3 and "2^3^2" is 64.
                if (Priority(ch) > Priority(stack.back().text.at(0))) {
                    stack.push_back({QString(ch), pos});
                    break;
                }
                list.push_back(std::move(stack.back()));
                stack.pop_back();
            }
        }
    }
    flush();
    // A "(" still open here goes into the list too; TokenValue refuses it later with its position.
    while (!stack.empty()) {
        list.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    return list;
}

// Catches infinity and NaN after each operation, so the error carries the position of the operator
// that caused it.
double Checked(double r, int pos)
{
    if (!std::isfinite(r))
        throw RlError(kOverflow, -1, pos);
    return r;
}

// x to an integral power by repeated squaring; |y| <= 2147483647.
double IntegerPower(double x, std::int64_t y, int pos)
{
    std::uint64_t e = std::uint64_t(y < 0 ? -y : y);
    double base = x;
    double r = 1.0;
    while (true) {
        // Each set bit of the exponent multiplies in the matching power: for 13, binary 1101, r
        // takes x, x^4 and x^8.
        if (e & 1u)
            r *= base;
        e >>= 1;
        if (e == 0)
            break;
        base *= base;
    }
    if (y < 0) {
        if (r == 0) {
            if (x == 0)
                throw RlError(kZeroNegativePower, -1, pos);
            throw RlError(kOverflow, -1, pos); // |x|^|y| underflowed, so its reciprocal overflows
        }
        // An r that overflowed to infinity becomes 0 here and passes: 10^-400 gives 0, while
        // 10^400 is an error.
        r = 1.0 / r;
    }
    return Checked(r, pos);
}

double ApplyOperator(QChar op, double x, double y, int pos)
{
    switch (op.unicode()) {
    case '+':
        return Checked(x + y, pos);
    case '-':
        return Checked(x - y, pos);
    case '*':
        return Checked(x * y, pos);
    case '/':
        if (y == 0)
            return 0; // a division by zero gives 0 by design of the formula language
        return Checked(x / y, pos);
    case '^': {
        // Covers 0^0 as well, which gives 1.
        if (y == 0)
            return 1;
        // Whole exponents come first because the logarithm below needs a positive base; this way
        // (0-2)^3 gives -8.
        if (std::trunc(y) == y && std::fabs(y) <= 2147483647.0)
            return IntegerPower(x, std::int64_t(y), pos);
        if (x == 0)
            return 0;
        if (x < 0)
            throw RlError(kNegativeBase, -1, pos);
        return Checked(std::exp2(y * std::log2(x)), pos);
    }
    case 'g': {
        if (!(y > 0))
            throw RlError(kLogArgument, -1, pos);
        // Base 1 is excluded because log2(1) is 0 and would be the divisor below.
        if (!(x > 0) || x == 1)
            throw RlError(kLogBase, -1, pos);
        return Checked(std::log2(y) / std::log2(x), pos);
    }
    default:
        throw RlError(kUnknownValue, -1, pos);
    }
}

double TokenValue(const QHash<QString, double> &constants, const Token &token)
{
    if (IsNumber(token.text)) {
        bool ok = false;
        const double v = QLocale::c().toDouble(token.text, &ok);
        // A numeral beyond the range of a double is not a value this program can use.
        if (!ok || !std::isfinite(v))
            throw RlError(kUnknownValue, -1, token.pos);
        return v;
    }
    // Names match exactly, case included: "e" is found, "E" is not.
    const auto it = constants.constFind(token.text);
    if (it != constants.constEnd())
        return it.value();
    throw RlError(kUnknownValue, -1, token.pos);
}

double EvalTokens(const QHash<QString, double> &constants, const std::vector<Token> &list)
{
    // A single token skips the operator test, so a lone "+" is reported as an unknown value and
    // not as an unbalanced stack.
    if (list.size() == 1)
        return TokenValue(constants, list.front());
    // Blanks or empty brackets alone leave no tokens and count as 0; Calc itself refuses just the
    // empty string.
    if (list.empty())
        return 0;
    std::vector<double> stack;
    double result = 0;
    for (const Token &item : list) {
        if (item.text.size() == 1 && IsOperator(item.text.at(0))) {
            if (stack.size() < 2)
                throw RlError(kUnbalanced, -1, item.pos);
            const double y = stack.back();
            stack.pop_back();
            const double x = stack.back();
            stack.pop_back();
            result = ApplyOperator(item.text.at(0), x, y, item.pos);
            stack.push_back(result);
        } else {
            stack.push_back(TokenValue(constants, item));
        }
    }
    return result;
}

} // namespace

TFormula::TFormula()
{
    // Results depend on these rounded values: the formula strings write ln as "eg", so its base is
    // 2.71828 and not the full e.
    ConstValue.insert(QStringLiteral("∏"), 3.1415926);
    ConstValue.insert(QStringLiteral("e"), 2.71828);
}

double TFormula::Calc(const QString &AFormulaStr) const
{
    if (AFormulaStr.isEmpty())
        throw RlError(kInvalidExpression);
    return EvalTokens(ConstValue, PostfixTokens(AFormulaStr));
}

QStringList TFormula::ToPostfix(const QString &infix)
{
    QStringList out;
    for (const Token &t : PostfixTokens(infix))
        out << t.text;
    return out;
}

double TFormula::EvalPostfix(const QStringList &postfix) const
{
    std::vector<Token> list;
    list.reserve(std::size_t(postfix.size()));
    for (const QString &s : postfix)
        list.push_back({s, -1});
    return EvalTokens(ConstValue, list);
}

double TFormula::ValueOf(const QString &token) const
{
    return TokenValue(ConstValue, {token, -1});
}

namespace
{
bool IsVariable(const QString &token, char16_t lower, char16_t upper)
{
    return token.size() == 1 && (token.at(0).unicode() == lower || token.at(0).unicode() == upper);
}

// Substitution also reaches letters inside a longer token: with t = 5, "2t" turns into the number
// 25, which a stored item cannot express.
bool MentionsVariable(const QString &token)
{
    for (const QChar c : token)
        if (c == QLatin1Char('t') || c == QLatin1Char('T') || c == QLatin1Char('p') || c == QLatin1Char('P'))
            return true;
    return false;
}

// The value the evaluator reads where the text of x stands alone as an operand; nullopt when that
// text would not be one plain number (a sign or an exponent splits it into several tokens).
std::optional<double> OperandValue(double x)
{
    if (x >= 0 && x < 1e15 && std::trunc(x) == x)
        return x + 0.0; // whole numbers read back as themselves ("-0" is written "0")
    // The value is read back from the text and not taken from x, so that any rounding by the
    // formatting counts here just as in the text way. For -2 the sign makes the loop give up.
    const QString text = FormatGeneral(x);
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

// Numbers and constants are resolved once, here. m_parsed is set last, so an early return may
// leave a partial m_items, which Evaluate then does not touch. An empty string returns at once,
// and Evaluate throws through Calc.
TCompiledFormula::TCompiledFormula(const QString &calc) : m_source(calc)
{
    if (calc.isEmpty())
        return;
    const QHash<QString, double> constants = TFormula().ConstValue;
    for (const Token &token : PostfixTokens(calc)) {
        if (token.text.size() == 1 && IsOperator(token.text.at(0))) {
            m_items.push_back({Kind::Operator, token.text.at(0).unicode(), 0, token.pos});
        } else if (IsVariable(token.text, u't', u'T')) {
            m_items.push_back({Kind::T, 0, 0, token.pos});
        } else if (IsVariable(token.text, u'p', u'P')) {
            m_items.push_back({Kind::P, 0, 0, token.pos});
        } else if (MentionsVariable(token.text)) {
            return; // t or P glued to other characters: only the text says what it reads as
        } else {
            try {
                m_items.push_back({Kind::Value, 0, TokenValue(constants, token), token.pos});
            } catch (const RlError &) {
                return; // the text way reports the unreadable operand with its character
            }
        }
    }
    m_parsed = true;
}

double TCompiledFormula::EvaluateAsText(double t, double P) const
{
    return TFormula().Calc(SubstituteTP(m_source, t, P));
}

double TCompiledFormula::Evaluate(double t, double P) const
{
    if (!m_parsed)
        return EvaluateAsText(t, P);
    // Both values must be readable even if the formula uses just one of them.
    const std::optional<double> tv = OperandValue(t), pv = OperandValue(P);
    if (!tv || !pv)
        return EvaluateAsText(t, P);
    auto valueOf = [&](const Item &item) {
        return item.kind == Kind::T ? *tv : item.kind == Kind::P ? *pv : item.value;
    };
    if (m_items.size() == 1)
        return m_items.front().kind == Kind::Operator ? EvaluateAsText(t, P) : valueOf(m_items.front());
    // The source held only brackets or blanks, answered as EvalTokens does.
    if (m_items.empty())
        return 0;
    // A fixed array spares an allocation per call; an expression with more than 64 operands
    // waiting goes the text way.
    double stack[64];
    std::size_t depth = 0;
    double result = 0;
    // item.pos counts in the source string. Once "t" is replaced by "10.7" the characters behind
    // it shift, so an error raised here is not passed on but produced again from the text.
    try {
        for (const Item &item : m_items) {
            if (item.kind == Kind::Operator) {
                if (depth < 2)
                    return EvaluateAsText(t, P);
                const double y = stack[--depth];
                const double x = stack[--depth];
                result = ApplyOperator(QChar(item.op), x, y, item.pos);
                stack[depth++] = result;
            } else {
                if (depth == std::size(stack))
                    return EvaluateAsText(t, P);
                stack[depth++] = valueOf(item);
            }
        }
    } catch (const RlError &) {
        return EvaluateAsText(t, P); // the error with its character in the substituted text
    }
    return result;
}
