// The formula of an automatic city: the first formula whose conditions hold for P and t, with
// coefficients in P and t evaluated first; for calc type 1 an interpolation between the two
// formulas whose return periods enclose P; for calc type 3 a value looked up in the catalogue's
// table, the formulas being the fallback.
#include "calc/EngineRun.h"

#include "calc/CalcReport.h"
#include "calc/FormulaRange.h"
#include "calc/InputRules.h"
#include "calc/Units.h"
#include "common/Error.h"
#include "formula/UnitFormula.h"

#include <algorithm>
#include <cmath>

namespace
{
double ConditionNumber(QStringView item, const TFormulaObject &f)
{
    double v = 0;
    if (!ReadNumber(item.mid(2), &v))
        throw RlError(QStringLiteral("公式“%1”的适用条件“%2”中的数值有误").arg(f.A_title, item.toString()));
    return v;
}

// The first of "X=", "X>", "X≥", "X<", "X≤" (X the variable letter) that the item contains
// decides the test.
bool Holds(QStringView item, char16_t var, double x, double v)
{
    static const char16_t ops[5] = {u'=', u'>', u'≥', u'<', u'≤'};
    // One pass notes which of the five follow the letter anywhere in the item.
    unsigned found = 0;
    for (qsizetype i = 0; i + 1 < item.size(); ++i) {
        if (item[i].unicode() != var)
            continue;
        for (int k = 0; k < 5; ++k)
            if (item[i + 1].unicode() == ops[k])
                found |= 1u << k;
    }
    if (found & 1u)
        return x == v;
    if (found & 2u)
        return x > v;
    if (found & 4u)
        return x >= v;
    if (found & 8u)
        return x < v;
    if (found & 16u)
        return x <= v;
    return false;
}

double ReturnPeriod(const TFormulaObject &f)
{
    double v = 0;
    if (!ReadNumber(QStringView(f.A_condition).mid(2), &v))
        throw RlError(QStringLiteral("公式“%1”的重现期“%2”有误").arg(f.A_title, f.A_condition));
    return v;
}

double Coef(const QString &text, const TFormulaObject &f)
{
    double v = 0;
    if (!ReadNumber(text, &v))
        throw RlError(QStringLiteral("公式“%1”的系数“%2”不是数值，无法插值").arg(f.A_title, text));
    return v;
}

QString LinearInterp(double y1, double y2, double x, double x1, double x2)
{
    if (x2 == x1)
        throw RlError(QStringLiteral("两个公式的重现期相同（P=%1），无法插值").arg(FormatGeneral(x1)));
    const double y = y1 + (y2 - y1) / (x2 - x1) * (x - x1);
    CheckFinite(y, QStringLiteral("插值结果"));
    return FormatPicture5(y);
}

// What a derived formula takes over from the formula it is made from.
void CopyFormula(TFormulaObject &to, const TFormulaObject &from)
{
    to.Formula_Type = from.Formula_Type;
    to.a1 = from.a1;
    to.c = from.c;
    to.a1c = from.a1c;
    to.b = from.b;
    to.n = from.n;
    to.A_title = from.A_title;
    to.A_source = from.A_source;
    to.userRecord = from.userRecord;
    to.A_Area = from.A_Area;
    to.A_condition = from.A_condition;
}

// A whole number of years or minutes for the table lookup; nullopt when it cannot be one.
std::optional<qlonglong> TruncToWhole(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e15)
        return std::nullopt;
    return qlonglong(std::trunc(x));
}
} // namespace

void StormCalcEngine::Run::SelectPlaceholder(const QString &text)
{
    res.placeholderText = text;
    res.selectedFormulaIndex = int(list.size());
}

void StormCalcEngine::Run::SelectFormulaByCondition()
{
    cur = nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        TFormulaObject *f = list[i].record.get();
        if (!f)
            continue;
        const QList<QStringView> items =
            f->A_condition.isEmpty() ? QList<QStringView>() : QStringView(f->A_condition).split(u'|');
        int matched = 0;
        for (const QStringView raw : items) {
            // Upper-cased as the user may write p and t; catalogue conditions need no copy.
            QString upper;
            QStringView item = raw;
            if (std::any_of(raw.begin(), raw.end(), [](QChar c) { return c.isLower(); })) {
                upper = raw.toString().toUpper();
                item = upper;
            }
            const double v = ConditionNumber(item, *f);
            if (Holds(item, u'P', d.A_重现期, v))
                ++matched;
            if (Holds(item, u'T', d.A_降雨历时, v))
                ++matched;
        }
        if (matched == items.size()) {
            res.selectedFormulaIndex = int(i);
            cur = f;
            CalcIntervalVariables();
            return;
        }
    }
    cur = nullptr;
}

void StormCalcEngine::Run::CalcIntervalVariables()
{
    TFormulaObject &f = *cur;
    // A free-form formula carries P and t in its own numerator and denominator, which the
    // formula path evaluates; they are no interval coefficients.
    if (f.a1.trimmed() == QLatin1String("@"))
        return;
    auto hasVar = [](const QString &s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u == u'P' || u == u'p' || u == u'T' || u == u't';
        });
    };
    if (!hasVar(f.a1) && !hasVar(f.c) && !hasVar(f.a1c) && !hasVar(f.b) && !hasVar(f.n))
        return;
    TFormulaObject &t = temp;
    if (&t != &f)
        CopyFormula(t, f);
    cur = &t;
    out += QStringLiteral("区间变量计算：") + CrLf();
    auto one = [&](QString &coef, const char *label) {
        out += QString::fromUtf8(label) + coef + QStringLiteral(" = ");
        coef = CalcVariableExpr(coef);
    };
    if (!t.a1.trimmed().isEmpty())
        one(t.a1, "      167A = ");
    if (!t.c.trimmed().isEmpty() && t.c.trimmed() != QLatin1String("0"))
        one(t.c, "      c = ");
    if (!t.a1c.trimmed().isEmpty())
        one(t.a1c, "      Ac = ");
    if (!t.b.trimmed().isEmpty())
        one(t.b, "      b = ");
    if (!t.n.trimmed().isEmpty())
        one(t.n, "      n = ");
}

QString StormCalcEngine::Run::CalcVariableExpr(const QString &expression)
{
    QString s = expression.toUpper();
    s.replace(QStringLiteral("LN"), QStringLiteral("*eg"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("LG"), QStringLiteral("*10g"), Qt::CaseInsensitive);
    // P and T are put in as their texts (neither text holds the other letter), which the
    // parsed form does without building the text.
    const double v = e.Compiled(s).Evaluate(d.A_降雨历时, d.A_重现期);
    CheckFinite(v, QStringLiteral("区间变量“%1”").arg(expression));
    const QString text = FormatPicture5(v);
    out += text + CrLf();
    return text;
}

void StormCalcEngine::Run::CalcByCondition()
{
    SelectFormulaByCondition();
    if (cur) {
        BuildStrings();
        CalcStormByFormula();
        return;
    }
    ShowNoFormula();
}

void StormCalcEngine::Run::ShowNoFormula()
{
    const QString text = QStringLiteral("没有对应的公式");
    SelectPlaceholder(text);
    res.display.fractionVisible = false;
    res.display.panelText = text;
    // What would work: the ranges the city's formulas state for themselves.
    RangeEnvelope envelope;
    for (const FormulaEntry &entry : list)
        if (entry.record)
            envelope.add(StatedRangeOf(*entry.record));
    const QString ranges = envelope.text();
    res.cityRangeText = ranges.isEmpty() ? QStringLiteral("本城市公式未注明适用范围")
                                         : QStringLiteral("本城市公式适用范围：") + ranges;
    out.clear();
    out += text + CrLf() + res.cityRangeText + CrLf();
    res.status = CalcStatus::NoFormula;
}

void StormCalcEngine::Run::CalcByInterpolation()
{
    SelectFormulaByCondition();
    if (!cur) {
        const double P = d.A_重现期;
        out += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + CrLf();
        SelectPlaceholder(QStringLiteral("插值法公式 P=%1").arg(FormatGeneral(P)));
        const size_t N = list.size();
        auto rec = [&](size_t i) -> const TFormulaObject & {
            const TFormulaObject *f = list[i].record.get();
            if (!f)
                throw RlError(QStringLiteral("公式记录缺失"));
            return *f;
        };
        if (N < 2)
            throw RlError(
                QStringLiteral("重现期P=%1没有对应的公式，插值至少需要两个公式").arg(FormatGeneral(P)));
        bool done = false;
        for (size_t i = 0; i + 1 < N && !done; ++i) {
            if (ReturnPeriod(rec(i)) < P && P < ReturnPeriod(rec(i + 1))) {
                InterpolateFormula(rec(i), rec(i + 1));
                done = true;
            }
        }
        if (!done) {
            if (P < ReturnPeriod(rec(0))) {
                InterpolateFormula(rec(0), rec(1));
                done = true;
            }
            if (P > ReturnPeriod(rec(N - 1))) {
                InterpolateFormula(rec(N - 2), rec(N - 1));
                done = true;
            }
        }
        if (!done)
            throw RlError(QStringLiteral("重现期P=%1没有对应的公式，也无法插值").arg(FormatGeneral(P)));
    }
    BuildStrings();
    CalcStormByFormula();
}

void StormCalcEngine::Run::InterpolateFormula(const TFormulaObject &L, const TFormulaObject &U)
{
    TFormulaObject &t = temp;
    const double P = d.A_重现期;
    const double x1 = ReturnPeriod(L), x2 = ReturnPeriod(U);
    CopyFormula(t, L);
    t.A_title = QStringLiteral("P=%1").arg(FormatGeneral(P));
    t.A_condition = t.A_title;
    cur = &t;
    t.a1 = LinearInterp(Coef(L.a1, L), Coef(U.a1, U), P, x1, x2);
    t.b = LinearInterp(Coef(L.b, L), Coef(U.b, U), P, x1, x2);
    t.n = LinearInterp(Coef(L.n, L), Coef(U.n, U), P, x1, x2);
    // Style two carries its lg P coefficient in a1c; it is interpolated like the others.
    if ((L.Formula_Type & FormulaType::StyleMask) == FormulaType::StyleTwo &&
        L.a1.trimmed() != QLatin1String("@"))
        t.a1c = LinearInterp(Coef(L.a1c, L), Coef(U.a1c, U), P, x1, x2);
}

void StormCalcEngine::Run::CalcByStormTable()
{
    FormulaCatalogue &cat = db();
    const double P = d.A_重现期, t = d.A_降雨历时;
    const QString lookup = QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……")
                               .arg(FormatGeneral(P), FormatGeneral(t)) +
                           CrLf();
    std::optional<double> value;
    int type = 0;
    const AutoCity &a = LookUpAutoCity();
    const std::optional<qlonglong> wp = TruncToWhole(P), wt = TruncToWhole(t);
    if (a.found && wp && wt) {
        const SqlResult s = cat.Query(
            QStringLiteral("SELECT * FROM substorm WHERE autocityid=? and repeatyear=? and stormtime=?"),
            {a.autocityid, *wp, *wt});
        if (s.HasRows()) {
            value = s.Value(0, QStringLiteral("storm")).toDouble();
            type = s.Value(0, QStringLiteral("type")).toInt();
        }
    }
    if (!value) {
        out += lookup;
        out += QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算").arg(d.Province, d.City) +
               CrLf();
        SelectFormulaByCondition();
        if (!cur) {
            ShowNoFormula();
            return;
        }
        BuildStrings();
        CalcStormByFormula();
        return;
    }

    double q = *value;
    switch (StormUnitOfType(type)) {
    case StormUnit::LsHa:
        break;
    case StormUnit::MmMin:
        q = q / 0.006;
        break;
    case StormUnit::MmH:
        q = q / 0.006 / 60;
        break;
    case StormUnit::None:
        throw RlError(QStringLiteral("数据库中暴雨强度的类型代码%1没有指定单位").arg(type));
    }
    CheckFinite(q, QStringLiteral("暴雨强度"));
    out += lookup;
    out += QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 (L/s.ha)")
               .arg(d.Province, d.City, FormatGeneral(q)) +
           CrLf();
    // The city's first formula names the source and area of its table.
    cur = list.empty() ? nullptr : list.front().record.get();
    if (cur) {
        if (!cur->A_source.trimmed().isEmpty())
            out += QStringLiteral("数据出处：") + cur->A_source + CrLf();
        if (!cur->A_Area.trimmed().isEmpty())
            out += QStringLiteral("适用地区：") + cur->A_Area + CrLf();
    }
    double iMin = 0, iH = 0;
    ConvertStormUnits(q, iMin, iH);
    StoreIntensity(q, iMin, iH);
    AppendTableStormReport(out, d, q, e.m_measure);
    SelectPlaceholder(QStringLiteral("直接查表"));
    res.display.fractionVisible = false;
    res.display.panelText = QStringLiteral("q = %1 (L/s.ha)").arg(FormatGeneral(q));
}
