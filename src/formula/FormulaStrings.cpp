#include "FormulaStrings.h"

#include "common/NumberText.h"

namespace
{

// Just the text "0" counts; "0.0" does not match and keeps its logarithm term.
bool IsZeroText(const QString &s)
{
    return s.trimmed() == QLatin1String("0");
}

// b as it stands after "t": a sign at its start is kept, otherwise "+" is put in front.
QString SignedOffset(const QString &b)
{
    if (b.startsWith(QLatin1Char('+')) || b.startsWith(QLatin1Char('-')))
        return b;
    return QLatin1Char('+') + b;
}

// The steps depend on their order. P first becomes "*p", so "5P" multiplies; the later
// replacements look for that star behind lg or ln and turn "lg*p" into "(10gP)", the evaluator's
// logarithm to base 10. Thus "0.811*lgP" passes through "0.811*lg*p" and ends as "0.811*(10gP)".
QString RewriteForEvaluator(QString s)
{
    // A number directly before "(" multiplies it.
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar prev = s.at(i - 1);
        if (s.at(i) == QLatin1Char('(') && prev >= QLatin1Char('0') && prev <= QLatin1Char('9')) {
            s.insert(i, QLatin1Char('*'));
            // Steps over the "(" that the insertion moved to i + 1.
            ++i;
        }
    }
    s.replace(QLatin1String("P"), QLatin1String("*p"), Qt::CaseInsensitive);
    s.replace(QLatin1String("lg*P"), QLatin1String("(10gP)"), Qt::CaseInsensitive);
    s.replace(QLatin1String("lg(*P"), QLatin1String("10g(P"), Qt::CaseInsensitive);
    s.replace(QLatin1String("ln*P"), QLatin1String("(egP)"), Qt::CaseInsensitive);
    return s;
}

} // namespace

FormulaStrings MakeFormulaStrings(const TFormulaObject &record)
{
    // Parameters as typed may carry blanks (" -2"), which would leave "(t+ -2)" in the expression.
    TFormulaObject f = record;
    for (QString *p : {&f.a1, &f.c, &f.a1c, &f.b, &f.n})
        *p = p->trimmed();
    const int T = f.Formula_Type;
    FormulaStrings r;
    if (T & FormulaType::SymbolI)
        r.symbol = QStringLiteral("i=");
    else if (T & FormulaType::SymbolQ)
        r.symbol = QStringLiteral("q=");
    QString L;
    if (T & FormulaType::LogLg)
        L = QStringLiteral("lg");
    else if (T & FormulaType::LogLn)
        L = QStringLiteral("ln");

    QString shape;
    QString calc;
    if (f.a1.trimmed() == QLatin1String("@")) {
        r.numerator = f.c;
        r.base = f.a1c;
        shape = f.c + QLatin1Char('/') + f.a1c;
        calc = QLatin1Char('(') + f.c + QLatin1String(")/(") + f.a1c + QLatin1Char(')');
    } else if (T & (FormulaType::StyleTwo | FormulaType::StyleOne)) {
        // A signed b is honoured in both styles: "(t+-2)" would be no valid expression.
        const QString B = SignedOffset(f.b);
        r.base = QStringLiteral("(t%1)").arg(B);
        r.exponent = f.n;
        QString numeratorShape, numeratorCalc;
        if (T & FormulaType::StyleTwo) {
            const bool withLog = !IsZeroText(f.a1c);
            r.numerator = withLog ? f.a1 + QLatin1Char('+') + f.a1c + L + QLatin1Char('P') : f.a1;
            numeratorShape = QLatin1Char('(') + r.numerator + QLatin1Char(')');
            numeratorCalc = withLog ? QLatin1Char('(') + f.a1 + QLatin1Char('+') + f.a1c + QLatin1Char('*') +
                                          L + QLatin1String("P)")
                                    : numeratorShape;
        } else {
            const bool withLog = !IsZeroText(f.c);
            r.numerator = withLog ? f.a1 + QLatin1String("(1+") + f.c + L + QLatin1String("P)") : f.a1;
            numeratorShape = r.numerator;
            numeratorCalc =
                withLog ? f.a1 + QLatin1String("*(1+") + f.c + QLatin1Char('*') + L + QLatin1String("P)")
                        : f.a1;
        }
        shape = numeratorShape + QLatin1String("/(t") + B + QLatin1String(")^") + f.n;
        calc = numeratorCalc + QLatin1String("/(t") + B + QLatin1String(")^(") + f.n + QLatin1Char(')');
    }

    switch (T & FormulaType::UnitMask) {
    case FormulaType::UnitMmH:
        r.unit = QStringLiteral("(mm/h)");
        break;
    case FormulaType::UnitMmMin:
        r.unit = QStringLiteral("(mm/min)");
        break;
    case FormulaType::UnitLsHa:
        r.unit = QStringLiteral("(L/s.ha)");
        break;
    default:
        break;
    }
    r.display = r.symbol + shape + QLatin1Char(' ') + r.unit;
    r.calc = calc.isEmpty() ? calc : RewriteForEvaluator(calc);
    return r;
}

FormulaStrings BuildFormulaStrings(TFormulaObject &f)
{
    FormulaStrings r = MakeFormulaStrings(f);
    f.A_显示公式 = r.display;
    f.A_计算公式 = r.calc;
    return r;
}

QString SubstituteTP(const QString &calc, double t, double P)
{
    QString s = calc;
    s.replace(QLatin1String("t"), FormatGeneral(t), Qt::CaseInsensitive);
    s.replace(QLatin1String("P"), FormatGeneral(P), Qt::CaseInsensitive);
    return s;
}

QString FormulaSourceText(const TFormulaObject &f)
{
    if (!f.userRecord)
        return f.A_source;
    const QString own = QStringLiteral("自定义公式（未经核对）");
    const QString recorded = f.A_source.trimmed();
    return recorded.isEmpty() ? own : own + QStringLiteral("，") + recorded;
}
