/*
 * Decides whether a user's formula may be stored and, if not, names the box to correct.
 * CheckOwnFormula() goes through the texts, then the type code, then lets CheckPointIntensity()
 * build and evaluate the formula string; Fail() packs the first failure into the result.
 * BlameResult() comes in when the evaluation gives no positive number and repeats the arithmetic
 * piece by piece to pick a box. Each later step relies on the earlier ones having passed.
 */
#include "catalogue/OwnFormulaCheck.h"

#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "formula/FormulaStrings.h"
#include "formula/UnitFormula.h"

#include <QRegularExpression>
#include <cmath>

namespace
{

// c and a1c share one box, so its caption depends on the style. None gives an empty string.
QString FieldName(OwnFormulaField f, bool styleTwo)
{
    switch (f) {
    case OwnFormulaField::Province:
        return QStringLiteral("[省/直辖市]");
    case OwnFormulaField::City:
        return QStringLiteral("[市/地]");
    case OwnFormulaField::A1:
        return QStringLiteral("[a1]");
    case OwnFormulaField::Coefficient:
        return styleTwo ? QStringLiteral("[a1c]") : QStringLiteral("[c]");
    case OwnFormulaField::B:
        return QStringLiteral("[b]");
    case OwnFormulaField::N:
        return QStringLiteral("[n]");
    case OwnFormulaField::None:
        break;
    }
    return QString();
}

OwnFormulaCheck Fail(OwnFormulaField f, OwnFormulaProblem p, QString message)
{
    OwnFormulaCheck c;
    c.field = f;
    c.problem = p;
    c.message = std::move(message);
    return c;
}

double Number(const QString &text)
{
    // The parse result can be ignored: BlameResult() runs after IsPlainNumber() has accepted each
    // text it reads.
    double v = 0;
    ParseNumber(text, &v);
    return v;
}

// Which box a formula that evaluates to no positive number is most likely wrong in.
OwnFormulaField BlameResult(const UserFormulaRecord &r, bool styleTwo)
{
    const QString b = r.b.trimmed();
    // With t = 10, a b of -10 or less brings t + b to zero or below.
    if (CheckPointT + Number(b) <= 0)
        return OwnFormulaField::B;
    const double L = (r.type & FormulaType::LogMask) == FormulaType::LogLn ? std::log(CheckPointP)
                                                                           : std::log10(CheckPointP);
    if (styleTwo) {
        // Style two adds its terms: a1 = 10 and a1c = -40 with lg give 10 - 40 × 0.301 = -2.04. As
        // a1 is positive by itself, the coefficient is blamed.
        if (Number(r.a1) + Number(r.a1c) * L <= 0)
            return Number(r.a1) <= 0 ? OwnFormulaField::A1 : OwnFormulaField::Coefficient;
    } else {
        // In style one a1 is a factor, so its sign is tested alone. After that, c = -4 with lg
        // gives 1 - 4 × 0.301 = -0.204 and blames the coefficient.
        if (Number(r.a1) <= 0)
            return OwnFormulaField::A1;
        if (1 + Number(r.c) * L <= 0)
            return OwnFormulaField::Coefficient;
    }
    // With t + b and the numerator positive, the exponent is left, for instance one so large that
    // the result falls to zero.
    return OwnFormulaField::N;
}

} // namespace

bool IsOwnFormulaType(int type)
{
    const int unitSymbol = type & (FormulaType::UnitMask | FormulaType::SymbolMask);
    const int style = type & FormulaType::StyleMask;
    const int log = type & FormulaType::LogMask;
    const int known =
        FormulaType::UnitMask | FormulaType::SymbolMask | FormulaType::StyleMask | FormulaType::LogMask;
    // Unit and symbol are compared as one value, so a unit paired with the wrong symbol is
    // refused, as is a code with a bit outside the four masks.
    return (type & ~known) == 0 && (unitSymbol == 0x11 || unitSymbol == 0x22 || unitSymbol == 0x32) &&
           (style == FormulaType::StyleOne || style == FormulaType::StyleTwo) &&
           (log == FormulaType::LogLg || log == FormulaType::LogLn);
}

bool IsPlainNumber(const QString &text)
{
    // The pattern shuts out exponents such as "1e3"; "5." and ".5" pass.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    double v = 0;
    return ParseNumber(text, &v) && re.match(text.trimmed()).hasMatch();
}

std::optional<double> CheckPointIntensity(const UserFormulaRecord &r)
{
    TFormulaObject f;
    f.Formula_Type = r.type;
    f.a1 = r.a1.trimmed();
    f.c = r.c.trimmed();
    f.a1c = r.a1c.trimmed();
    f.b = r.b.trimmed();
    f.n = r.n.trimmed();
    // Needs the type and the trimmed texts set above, and must run before A_计算公式 is read.
    BuildFormulaStrings(f);
    double v = 0;
    try {
        v = TFormula().Calc(SubstituteTP(f.A_计算公式, CheckPointT, CheckPointP));
    } catch (const RlError &) {
        return std::nullopt;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    // The same conversions as the calculation's (q = i[mm/min] / 60 × 10000).
    switch (r.type & FormulaType::UnitMask) {
    // 1 mm/min gives 1 / 60 × 10000 = 166.67 L/(s·ha); 60 mm/h is the same rain and reaches the
    // same number through one more division by 60.
    case FormulaType::UnitMmMin:
        v = v / 60 * 10000;
        break;
    case FormulaType::UnitMmH:
        v = v / 60 / 60 * 10000;
        break;
    default:
        break;
    }
    return v;
}

OwnFormulaCheck CheckOwnFormula(const UserFormulaRecord &r)
{
    // The type is judged after the texts, so until then any style other than StyleTwo is handled
    // as style one.
    const bool styleTwo = (r.type & FormulaType::StyleMask) == FormulaType::StyleTwo;
    const std::pair<OwnFormulaField, const QString *> fields[] = {
        {OwnFormulaField::Province, &r.province},
        {OwnFormulaField::City, &r.city},
        {OwnFormulaField::A1, &r.a1},
        {OwnFormulaField::Coefficient, styleTwo ? &r.a1c : &r.c},
        {OwnFormulaField::B, &r.b},
        {OwnFormulaField::N, &r.n}};
    for (const auto &[field, text] : fields) {
        const QString name = FieldName(field, styleTwo);
        if (text->trimmed().isEmpty())
            return Fail(field, OwnFormulaProblem::Empty, QStringLiteral("%1为空").arg(name));
        const bool isName = field == OwnFormulaField::Province || field == OwnFormulaField::City;
        // Only names need the storage checks: a parameter that passes IsPlainNumber() holds, once
        // trimmed, just digits, a sign and a point.
        if (isName) {
            try {
                CheckUserFieldText(*text, name);
            } catch (const RlError &e) {
                return Fail(field, OwnFormulaProblem::NotStorable, e.message());
            }
            try {
                // Called for its exception alone; the converted bytes are dropped.
                ToGbk(*text);
            } catch (const RlError &) {
                return Fail(field, OwnFormulaProblem::NotStorable,
                            QStringLiteral("%1含有GBK编码中没有的字符，文件无法保存").arg(name));
            }
        }
        if (!isName && !IsPlainNumber(*text))
            return Fail(field, OwnFormulaProblem::NotNumber,
                        QStringLiteral("%1“%2”不是数值").arg(name, text->trimmed()));
    }
    // Stands before the evaluation so that only the known type codes reach BuildFormulaStrings()
    // from here.
    if (!IsOwnFormulaType(r.type))
        return Fail(OwnFormulaField::None, OwnFormulaProblem::BadType,
                    QStringLiteral("类型代码%1不是自定义公式的类型").arg(r.type));
    const std::optional<double> q = CheckPointIntensity(r);
    if (!q || !(*q > 0)) {
        const OwnFormulaField blame = BlameResult(r, styleTwo);
        return Fail(
            blame, OwnFormulaProblem::BadResult,
            QStringLiteral("P=2、t=10时算不出正的暴雨强度，请检查%1").arg(FieldName(blame, styleTwo)));
    }
    OwnFormulaCheck ok;
    ok.q = *q;
    return ok;
}
