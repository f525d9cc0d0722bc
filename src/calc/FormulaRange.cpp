/*
 * Turns condition and title texts into numeric bounds on P and t, and merges the bounds of several
 * formulas into one printable range. A text is first normalised; one pattern then collects the
 * statements while a second checks that no variable beside an operator was left over. A variable
 * with a leftover mention loses its whole range, so callers get either complete bounds or none.
 * StatedRangeOf combines the two texts of a formula, and RangeEnvelope is filled through add
 * before text is asked for.
 */
#include "calc/FormulaRange.h"

#include "common/NumberText.h"
#include "formula/FormulaObject.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace
{
// Full-width forms an input method gives, and two-character operators, as the one form read below.
QString Normalised(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The full-width block lies 0xFEE0 above ASCII, so U+FF1C becomes 0x3C, the plain "<".
        if (u >= 0xFF01 && u <= 0xFF5E) // full-width ASCII: digits, letters, < = > . ~
            s += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x301C)
            s += QLatin1Char('~');
        else if (u == 0x2266)
            s += QChar(u'≤');
        else if (u == 0x2267)
            s += QChar(u'≥');
        else
            s += c;
    }
    // Must follow the character loop: a full-width "＜＝" is only "<=" after it, and then becomes
    // "≤" here.
    s.replace(QLatin1String("<="), QStringLiteral("≤"));
    s.replace(QLatin1String(">="), QStringLiteral("≥"));
    return s;
}

// An operator as seen from the variable: "5<t" reads as "t>5".
QChar Flipped(QChar op)
{
    // "=" reads the same from both sides and falls to the default.
    switch (op.unicode()) {
    case u'<':
        return QLatin1Char('>');
    case u'>':
        return QLatin1Char('<');
    case u'≤':
        return QChar(u'≥');
    case u'≥':
        return QChar(u'≤');
    default:
        return op;
    }
}

// Intersects b with one more condition, so bounds can only tighten. At an equal value the
// excluding form wins: P≥10 followed by P>10 leaves 10 excluded, while a following P≥5 changes
// nothing.
void Narrow(StatedBounds &b, QChar op, double v)
{
    auto setLow = [&b](double x, bool incl) {
        if (!b.low || x > *b.low || (x == *b.low && !incl)) {
            b.low = x;
            b.lowIncluded = incl;
        }
    };
    auto setHigh = [&b](double x, bool incl) {
        if (!b.high || x < *b.high || (x == *b.high && !incl)) {
            b.high = x;
            b.highIncluded = incl;
        }
    };
    switch (op.unicode()) {
    // Equality pins both ends. A second, different equality then leaves low above high, which
    // ReadFormulaRange treats as empty.
    case u'=':
        setLow(v, true);
        setHigh(v, true);
        break;
    case u'<':
        setHigh(v, false);
        break;
    case u'≤':
        setHigh(v, true);
        break;
    case u'>':
        setLow(v, false);
        break;
    case u'≥':
        setLow(v, true);
        break;
    default:
        break;
    }
}

// The factor that turns a number with this unit into the variable's unit; 0 when the unit does not
// belong to the variable (a duration in years is no statement this reader can use).
double UnitFactor(QChar var, const QString &unit)
{
    // The patterns ignore case, so a unit can arrive as "MIN" or "H".
    const QString u = unit.toLower();
    if (var == QLatin1Char('P'))
        return (u.isEmpty() || u == QStringLiteral("年") || u == QLatin1String("a")) ? 1 : 0;
    if (u.isEmpty() || u == QLatin1String("min") || u == QStringLiteral("分钟") || u == QStringLiteral("分"))
        return 1;
    // Durations are kept in minutes: "T≤2h" becomes t≤120.
    if (u == QLatin1String("h") || u == QStringLiteral("小时"))
        return 60;
    return 0;
}

// The lookbehind keeps a match from starting inside a number, such as at the 2 of "12". This piece
// and kVar each add one capture group wherever they are used, and Read depends on the resulting
// numbering.
const QString kNum = QStringLiteral("(?<![0-9.])(\\d+(?:\\.\\d+)?)");
// The variable must stand alone: a P or T that is part of a word or follows a slash does not
// count.
const QString kVar = QStringLiteral("(?<![A-Za-z/])([PT])(?![A-Za-z])");
// A unit, then nothing that could make the number or the unit another one ("T≤2 hours" is no statement).
const QString kUnit = QStringLiteral(
    "(?>(?:\\s*(min|分钟|分|小时|h|年|a))?)(?![A-Za-z0-9.])(?!\\s+(?![PT]\\s*[=<>≤≥])[A-Za-z])");

// The order of the alternatives matters, since the first that fits at a position wins. Were the
// last form tried before the chains, "1≤P<10" would give only "1≤P"; were the single form tried
// before the span, "P=2~100" would give only "P=2". The capture groups are 1–6, 7–12, 13–16, 17–20
// and 21–23 in that order, so a group added or removed here means renumbering Read.
const QRegularExpression &StatementPattern()
{
    // chain "1≤P<10" | chain "100≥P≥10" | span "P=2~100年" | "T≤180" | "5<t"
    static const QRegularExpression re(
        kNum + QStringLiteral("\\s*([<≤])\\s*") + kVar + QStringLiteral("\\s*([<≤])\\s*") + kNum + kUnit +
            QStringLiteral("|") + kNum + QStringLiteral("\\s*([>≥])\\s*") + kVar +
            QStringLiteral("\\s*([>≥])\\s*") + kNum + kUnit + QStringLiteral("|") + kVar +
            QStringLiteral("\\s*=\\s*") + kNum +
            QStringLiteral("\\s*(?:年|a|min|分钟)?\\s*(?:~|-|–|—|至|到)\\s*") + kNum + kUnit +
            QStringLiteral("|") + kVar + QStringLiteral("\\s*([=<>≤≥])\\s*") + kNum + kUnit +
            QStringLiteral("|") + kNum + QStringLiteral("\\s*([<>≤≥])\\s*") + kVar,
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Every place a variable stands beside an operator: each must be part of a statement read, or the
// variable's range is not stated.
const QRegularExpression &MentionPattern()
{
    // The variable lands in group 1 when it precedes the operator and in group 2 when it follows;
    // ReadFormulaRange looks at both.
    static const QRegularExpression re(kVar + QStringLiteral("\\s*[=<>≤≥]|[<>≤≥]\\s*") + kVar,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct Statement {
    QChar var;
    std::vector<std::pair<QChar, double>> bounds; // operator as seen from the variable, value
};

// Finds which alternative matched by its first group, as capturedStart is -1 for a group that took
// no part. Gives nullopt when the unit does not fit the variable or a span runs downwards; the
// caller then counts the variable as unread.
std::optional<Statement> Read(const QRegularExpressionMatch &m)
{
    auto num = [&m](int i) { return m.captured(i).toDouble(); };
    auto var = [&m](int i) { return m.captured(i).toUpper().at(0); };
    Statement s;
    double factor = 0;
    if (m.capturedStart(1) >= 0) { // a ≤ X < b
        s.var = var(3);
        factor = UnitFactor(s.var, m.captured(6));
        // The one unit at the end scales both numbers: "1≤t<2h" gives t≥60 and t<120.
        s.bounds = {{Flipped(m.captured(2).at(0)), num(1) * factor}, {m.captured(4).at(0), num(5) * factor}};
    } else if (m.capturedStart(7) >= 0) { // a ≥ X ≥ b
        s.var = var(9);
        factor = UnitFactor(s.var, m.captured(12));
        s.bounds = {{Flipped(m.captured(8).at(0)), num(7) * factor},
                    {m.captured(10).at(0), num(11) * factor}};
    } else if (m.capturedStart(13) >= 0) { // X = a ~ b
        s.var = var(13);
        factor = UnitFactor(s.var, m.captured(16));
        const double a = num(14) * factor, b = num(15) * factor;
        // A span such as "P=100~2" is rejected, not swapped.
        if (a > b)
            return std::nullopt;
        s.bounds = {{QChar(u'≥'), a}, {QChar(u'≤'), b}};
    } else if (m.capturedStart(17) >= 0) { // X op a
        s.var = var(17);
        factor = UnitFactor(s.var, m.captured(20));
        s.bounds = {{m.captured(18).at(0), num(19) * factor}};
    } else { // a op X
        s.var = var(23);
        // This form captures no unit, and an empty unit has factor 1 for both variables, so the
        // value is used unscaled.
        factor = UnitFactor(s.var, QString());
        s.bounds = {{Flipped(m.captured(22).at(0)), num(21)}};
    }
    // Without this test "P≤5min" would come out as the bound P≤0.
    if (factor == 0)
        return std::nullopt;
    return s;
}
} // namespace

// An absent bound excludes nothing, so a variable without bounds accepts every x.
bool StatedBounds::contains(double x) const
{
    if (low && !(x > *low || (lowIncluded && x == *low)))
        return false;
    if (high && !(x < *high || (highIncluded && x == *high)))
        return false;
    return true;
}

QString StatedBounds::conditionText(QChar letter) const
{
    const QString name(letter);
    // Equal ends collapse to "P=5" only if both are included.
    if (low && high && *low == *high && lowIncluded && highIncluded)
        return name + QLatin1Char('=') + FormatGeneral(*low);
    QString s;
    if (low && high)
        return FormatGeneral(*low) + (lowIncluded ? QStringLiteral("≤") : QStringLiteral("<")) + name +
               (highIncluded ? QStringLiteral("≤") : QStringLiteral("<")) + FormatGeneral(*high);
    if (high)
        return name + (highIncluded ? QStringLiteral("≤") : QStringLiteral("<")) + FormatGeneral(*high);
    if (low)
        return name + (lowIncluded ? QStringLiteral("≥") : QStringLiteral(">")) + FormatGeneral(*low);
    return s;
}

namespace
{
// Works in two passes: the first narrows the bounds with each statement read and notes its span,
// the second looks for mentions outside those spans. P and t are judged separately, so a failure
// in one leaves the other intact.
FormulaRange ReadFormulaRange(const QString &text)
{
    FormulaRange r;
    if (text.trimmed().isEmpty())
        return r;
    const QString s = Normalised(text);
    std::vector<std::pair<qsizetype, qsizetype>> read; // spans of the statements read
    bool unreadP = false, unreadT = false;
    auto it = StatementPattern().globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<Statement> st = Read(m);
        if (!st) {
            // None of the units contains a p, so finding that letter in the match is enough to
            // tell which variable the rejected statement was about.
            const QString v = m.captured(0).toUpper();
            (v.contains(QLatin1Char('P')) ? unreadP : unreadT) = true;
            continue;
        }
        read.emplace_back(m.capturedStart(0), m.capturedEnd(0));
        StatedBounds &b = st->var == QLatin1Char('P') ? r.P : r.t;
        for (const auto &[op, v] : st->bounds)
            Narrow(b, op, v);
    }
    // In "P≥10|P≤x" the first item is read, but the second P lies in no span. P is therefore
    // dropped altogether instead of being reported as P≥10 alone.
    auto mentions = MentionPattern().globalMatch(s);
    while (mentions.hasNext()) {
        const QRegularExpressionMatch m = mentions.next();
        const qsizetype at = m.capturedStart(1) >= 0 ? m.capturedStart(1) : m.capturedStart(2);
        const bool covered = std::any_of(read.begin(), read.end(), [at](const auto &span) {
            return at >= span.first && at < span.second;
        });
        if (!covered)
            (s.at(at).toUpper() == QLatin1Char('P') ? unreadP : unreadT) = true;
    }
    // A range that holds nothing (P>10 and P<5) is a text misread or mistyped: no statement.
    auto empty = [](const StatedBounds &b) {
        // Equal ends are empty too unless both are included: P>5 with P≤5 leaves no value.
        return b.low && b.high &&
               (*b.low > *b.high || (*b.low == *b.high && !(b.lowIncluded && b.highIncluded)));
    };
    if (unreadP || empty(r.P))
        r.P = {};
    if (unreadT || empty(r.t))
        r.t = {};
    return r;
}
} // namespace

// The cache is thread_local, so it needs no lock, and the result is returned by value, so a later
// clear cannot affect a caller.
FormulaRange ParseFormulaRange(const QString &text)
{
    // A calculation reads the same few texts again and again: each is read once per thread.
    thread_local QHash<QString, FormulaRange> read;
    if (const auto it = read.constFind(text); it != read.cend())
        return *it;
    // Emptying the whole cache at 512 texts bounds its memory; the cost is only that texts are
    // parsed again.
    if (read.size() >= 512)
        read.clear();
    const FormulaRange r = ReadFormulaRange(text);
    read.insert(text, r);
    return r;
}

// The choice is made for each variable as a whole. Condition "P≥10" with title "5<t≤1440min" takes
// P from the condition and t from the title, but a condition giving just one bound of P hides both
// P bounds of the title.
FormulaRange StatedRangeOf(const TFormulaObject &f)
{
    const FormulaRange cond = ParseFormulaRange(f.A_condition);
    const FormulaRange title = ParseFormulaRange(f.A_title);
    FormulaRange r;
    r.P = cond.P.stated() ? cond.P : title.P;
    r.t = cond.t.stated() ? cond.t : title.t;
    return r;
}

// Widens one side to take in v: lower keeps the smaller value, otherwise the larger one is kept.
// On a tie the included end wins, the reverse of Narrow, because this is a union. A missing bound
// marks the side open for good, whatever is merged before or after.
void RangeEnvelope::merge(Side &side, const std::optional<double> &v, bool included, bool lower)
{
    if (!v) {
        side.open = true;
        return;
    }
    if (!side.bounded || (lower ? *v < side.value : *v > side.value)) {
        side.value = *v;
        side.included = included;
        side.bounded = true;
    } else if (*v == side.value) {
        side.included = side.included || included;
    }
}

// A formula that says nothing about a variable opens both of its sides, which removes that
// variable from the text.
void RangeEnvelope::add(const FormulaRange &r)
{
    merge(m_P.low, r.P.low, r.P.lowIncluded, true);
    merge(m_P.high, r.P.high, r.P.highIncluded, false);
    merge(m_t.low, r.t.low, r.t.lowIncluded, true);
    merge(m_t.high, r.t.high, r.t.highIncluded, false);
}

QString RangeEnvelope::varText(const Var &v, const QString &name, const QString &unit)
{
    // A side counts only if some formula bounded it and none left it open; lows of 2 and 5 give 2,
    // but one more formula without a low cancels it.
    const bool low = v.low.bounded && !v.low.open, high = v.high.bounded && !v.high.open;
    if (low && high) {
        if (v.low.value == v.high.value)
            return name + QLatin1Char(' ') + FormatGeneral(v.low.value) + unit;
        return name + QLatin1Char(' ') + FormatGeneral(v.low.value) + QStringLiteral("–") +
               FormatGeneral(v.high.value) + unit;
    }
    if (high)
        return name + QLatin1Char(' ') + (v.high.included ? QStringLiteral("≤") : QStringLiteral("<")) +
               FormatGeneral(v.high.value) + unit;
    if (low)
        return name + QLatin1Char(' ') + (v.low.included ? QStringLiteral("≥") : QStringLiteral(">")) +
               FormatGeneral(v.low.value) + unit;
    return QString();
}

QString RangeEnvelope::text() const
{
    QStringList parts;
    const QString p = varText(m_P, QStringLiteral("P"), QStringLiteral("年"));
    const QString t = varText(m_t, QStringLiteral("t"), QStringLiteral("分钟"));
    if (!p.isEmpty())
        parts << p;
    if (!t.isEmpty())
        parts << t;
    return parts.join(QStringLiteral("，"));
}
