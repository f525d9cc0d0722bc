#include "calc/StormCalcEngine.h"

#include "calc/FindPipe.h"
#include "calc/Units.h"
#include "common/Error.h"
#include "formula/UnitFormula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
const QString kCrLf = QStringLiteral("\r\n");

QString G(double x)
{
    return FormatGeneral(x);
}

// A whole number of years or minutes for the table lookup; nullopt when it cannot be one.
std::optional<qlonglong> TruncToWhole(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e15)
        return std::nullopt;
    return qlonglong(std::trunc(x));
}

// ParseNumber with a fast path: a plain ASCII decimal number is converted directly; anything
// else is left to ParseNumber, which decides. (Conditions and fields are read on every run.)
bool ReadNumber(QStringView text, double *value)
{
    text = text.trimmed();
    char buf[64];
    qsizetype n = 0;
    if (!text.isEmpty() && text.size() < qsizetype(sizeof buf)) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || u == '.' || u == '-' || u == 'e' || u == 'E')) {
                n = -1;
                break;
            }
            buf[n++] = char(u);
        }
        if (n > 0) {
            double v = 0;
            const auto r = std::from_chars(buf, buf + n, v, std::chars_format::general);
            if (r.ec == std::errc() && r.ptr == buf + n && std::isfinite(v)) {
                *value = v;
                return true;
            }
        }
    }
    return ParseNumber(text.toString(), value);
}

void CheckFinite(double x, const QString &what)
{
    if (!std::isfinite(x))
        throw RlError(QStringLiteral("%1超出数值范围（浮点溢出或无效运算）").arg(what));
}
} // namespace

// One run of MyCalcFuncMain: the request, the result being filled and the engine's state.
struct StormCalcEngine::Run {
    StormCalcEngine &e;
    const CalcRequest &req;
    CalcResult &res;
    TAllData &d;
    QString &out; // CalcProcessText

    Run(StormCalcEngine &engine, const CalcRequest &request, CalcResult &result)
        : e(engine), req(request), res(result), d(engine.AllData), out(engine.CalcProcessText)
    {
    }

    void mark(int id) { res.written.set(size_t(id)); }
    bool mode4() const { return req.mode == 4; }

    FormulaCatalogue &db() const
    {
        if (!e.m_db || !e.m_db->IsOpen())
            throw RlError(QStringLiteral("公式数据库没有打开"));
        return *e.m_db;
    }

    // PadToWidth with a space, reaching the result in a few measurements: the count of spaces is
    // estimated from the width of one space and confirmed (the result is the shortest padding
    // that reaches the width); when the estimate is not confirmed, the plain padding decides.
    QString pad(const QString &text, int width) const
    {
        const TextWidthFn &measure = e.m_measure;
        const int w0 = measure(text);
        if (w0 >= width)
            return text;
        const int ws = measure(QStringLiteral(" "));
        if (ws > 0) {
            const int k = (width - w0 + ws - 1) / ws;
            QString candidate = text + QString(k, QLatin1Char(' '));
            if (measure(candidate) >= width &&
                (k == 1 ? w0 < width : measure(QStringView(candidate).chopped(1).toString()) < width))
                return candidate;
        }
        return PadToWidth(text, width, QLatin1Char(' '), measure);
    }

    // ---- inputs ----

    bool GetEditValue(const QString &text, const char *objectName, double &target, int fieldId,
                      const QString &label)
    {
        double v = 0;
        bool ok = ReadNumber(text, &v);
        if (ok) {
            target = v; // stays stored even when a check below fails
            mark(fieldId);
            if (label == QStringLiteral("[重现期P]")) {
                if (!(v > 0))
                    ok = false;
                else if ((req.city == QStringLiteral("成都") || req.city == QStringLiteral("广汉")) && v < 1)
                    ok = false;
            }
        }
        if (!ok) {
            res.status = CalcStatus::InputError;
            res.errorField = QString::fromLatin1(objectName);
            res.balloonText = QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
        }
        return ok;
    }

#define RL_SET(field, value)                                                                                 \
    do {                                                                                                     \
        d.field = (value);                                                                                   \
        mark(AllDataField::field);                                                                           \
    } while (0)
#define RL_GET(edit, field, label) GetEditValue(req.edit, #edit, d.field, AllDataField::field, label)

    void Main()
    {
        if (req.mode < 1 || req.mode > 4)
            throw RlError(QStringLiteral("计算模式%1无效（应为1～4）").arg(req.mode));
        RL_SET(A_管道数量, 1);
        RL_SET(A_流量校正系数, 1);
        const QString durationLabel = QLatin1Char('[') + req.btn_StormTime + QLatin1Char(']');
        if (!RL_GET(EditStormTime, A_地面集水时间t1, durationLabel))
            return;
        if (!RL_GET(EditHengGuanPoDu, A_横管坡度, QLatin1Char('[') + req.btn_HengGuanPoDu + QLatin1Char(']')))
            return;
        if (!mode4()) {
            if (!RL_GET(EditRepeatYear, A_重现期, QStringLiteral("[重现期P]")))
                return;
            if (!RL_GET(EditFlowArea, A_汇水面积, QStringLiteral("[汇水面积F]")))
                return;
            if (!RL_GET(EditStormTime, A_降雨历时, durationLabel))
                return;
            if (!RL_GET(EditRunoffCoefficient, A_综合径流系数, QStringLiteral("[综合径流系数ψ]")))
                return;
            if (!RL_GET(EditPipeNum, A_管道数量, QStringLiteral("[管道数量]")))
                return;
            if (req.mode == 2 && !RL_GET(EditXuanDiaoGuanPoDu, A_悬吊管坡度, QStringLiteral("[悬吊管坡度]")))
                return;
            if ((req.mode == 1 || req.mode == 2) &&
                !RL_GET(EditFlowK, A_流量校正系数, QStringLiteral("[流量校正系数k]")))
                return;
            RL_SET(A_管道材质, req.pipeMaterial);
        }
        RL_SET(A_按内径计算, req.chk_CalcByInner);
        RL_SET(Province, req.province);
        RL_SET(City, req.city);

        out = QStringLiteral("计算过程：") + kCrLf;

        const AutoCity &autoCity = LookUpAutoCity();
        if (!autoCity.found) {
            const int i = req.formulaIndex;
            if (i < 0 || i >= int(e.FormulaList.size()) || !e.FormulaList[size_t(i)].record)
                throw RlError(QStringLiteral("没有选中公式"));
            e.CurFormula = e.FormulaList[size_t(i)].record.get();
            BuildStrings();
            CalcStormByFormula();
        } else {
            switch (autoCity.calcType) {
            case 1:
                CalcByInterpolation();
                break;
            case 2:
            case 4:
                CalcByCondition();
                break;
            case 3:
                CalcByStormTable();
                break;
            default:
                // A catalogue row this program does not know how to follow: computing nothing
                // would pass for a result.
                throw RlError(QStringLiteral("%1-%2的计算类型“%3”无法识别，无法计算暴雨强度")
                                  .arg(d.Province, d.City)
                                  .arg(autoCity.calcType));
            }
        }
        if (!mode4())
            res.report = out;
    }

    // ---- catalogue lookups (the catalogue is read-only while open: kept per city / material) ----

    const AutoCity &LookUpAutoCity()
    {
        FormulaCatalogue &cat = db();
        AutoCity &a = e.m_autoCity;
        if (a.valid && a.db == &cat && a.province == d.Province && a.city == d.City)
            return a;
        const SqlResult r = cat.Query(
            QStringLiteral("SELECT calc_type, autocityid FROM autocity WHERE city=? AND province=?"),
            {d.City, d.Province});
        a = AutoCity{};
        a.found = r.HasRows();
        if (a.found) {
            a.calcType = r.Value(0, QStringLiteral("calc_type")).toInt();
            a.autocityid = r.Value(0, QStringLiteral("autocityid")).toLongLong();
        }
        a.db = &cat;
        a.province = d.Province;
        a.city = d.City;
        a.valid = true;
        return a;
    }

    const MaterialRisers &LookUpRisers()
    {
        FormulaCatalogue &cat = db();
        MaterialRisers &m = e.m_risers;
        if (m.valid && m.db == &cat && m.material == d.A_管道材质)
            return m;
        m = MaterialRisers{};
        if (const std::optional<PipeRow> pipe = cat.Pipe(d.A_管道材质)) {
            m.hasPipe = true;
            m.risers = cat.Risers(pipe->PipeType);
        }
        m.db = &cat;
        m.material = d.A_管道材质;
        m.valid = true;
        return m;
    }

    // ---- formula path ----

    void BuildStrings()
    {
        if (!e.CurFormula)
            throw RlError(QStringLiteral("没有对应的公式"));
        res.display.labels = BuildFormulaStrings(*e.CurFormula);
        res.display.labelsBuilt = true;
        res.displayString = e.CurFormula->A_显示公式;
    }

    void CalcStormByFormula()
    {
        TFormulaObject &f = *e.CurFormula;
        f.A_计算公式 = SubstituteTP(f.A_计算公式, d.A_降雨历时, d.A_重现期);
        const double r = TFormula().Calc(f.A_计算公式);
        CheckFinite(r, QStringLiteral("暴雨强度"));

        double q = 0, iMin = 0, iH = 0;
        switch (f.Formula_Type & FormulaType::UnitMask) {
        case FormulaType::UnitLsHa:
            q = r;
            break;
        case FormulaType::UnitMmMin:
            iMin = r;
            break;
        case FormulaType::UnitMmH:
            iH = r;
            break;
        default:
            throw RlError(QStringLiteral("公式类型代码%1没有指定暴雨强度的单位").arg(f.Formula_Type));
        }
        ConvertStormUnits(q, iMin, iH);
        RL_SET(A_暴雨强度_LSha, q);
        RL_SET(A_暴雨强度_MmMin, iMin);
        RL_SET(A_暴雨强度_MmH, iH);
        FillFlows();
        if (mode4())
            return;

        if (d.A_管道数量 == 0)
            throw RlError(QStringLiteral("除数为零：管道数量n不能为0"));
        double ls = d.A_总雨水流量_ls / d.A_管道数量, m3s = 0, m3h = 0;
        ConvertFlowUnits(ls, m3s, m3h);
        CheckFinite(ls, QStringLiteral("单根雨水管流量"));
        RL_SET(A_雨水流量_ls, ls);
        RL_SET(A_雨水流量_m3s, m3s);
        RL_SET(A_雨水流量_m3h, m3h);

        out += QStringLiteral("暴雨强度公式：") + kCrLf;
        out += QStringLiteral("      ") + f.A_显示公式 + kCrLf;
        if (!f.A_source.trimmed().isEmpty())
            out += QStringLiteral("      公式出处：") + f.A_source + kCrLf;
        if (!f.A_Area.trimmed().isEmpty())
            out += QStringLiteral("      适用地区：") + f.A_Area + kCrLf;
        if (!f.A_condition.trimmed().isEmpty())
            out += QStringLiteral("      适用条件：") + f.A_title + kCrLf;
        CalcPipeSize();
    }

    // Unit flow and total flow from the intensity in AllData (formula and table paths).
    void FillFlows()
    {
        RL_SET(A_单位雨水流量_ls, d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha);
        double ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000, m3s = 0, m3h = 0;
        ConvertFlowUnits(ls, m3s, m3h);
        CheckFinite(ls, QStringLiteral("总雨水流量"));
        RL_SET(A_总雨水流量_ls, ls);
        RL_SET(A_总雨水流量_m3s, m3s);
        RL_SET(A_总雨水流量_m3h, m3h);
    }

    // ---- sizing and the rest of the report ----

    void CalcPipeSize()
    {
        FormulaCatalogue &cat = db();
        const int mode = req.mode;
        if (mode == 1 || mode == 2) {
            QString riser;
            double riserFlow = 0;
            const MaterialRisers &m = LookUpRisers();
            if (m.hasPipe) {
                // The risers are compared with the flow per pipe written to two decimals.
                const double need = QString::number(d.A_雨水流量_ls, 'f', 2).toDouble();
                for (const RiserRow &r : m.risers) {
                    if (r.flow >= need) {
                        riser = r.pre + r.diameter;
                        riserFlow = r.flow;
                        break;
                    }
                }
            }
            RL_SET(A_立管管径, riser);
            RL_SET(A_立管排水能力_ls, riserFlow);
        }

        {
            PipeChoice pc;
            const bool found =
                FindPipeDiameter(cat, d.A_管道材质, d.A_按内径计算, d.A_横管坡度, 1.0, d.A_雨水流量_m3s, pc);
            RL_SET(A_横管状态, found);
            RL_SET(A_横管排水能力_m3s, pc.capacity);
            RL_SET(A_横管流速_ms, pc.velocity);
            RL_SET(A_横管管径, pc.nominal);
            RL_SET(A_横管计算管径, pc.calcDiameter);
            RL_SET(A_横管管径前缀, pc.prefix);
            if (found) {
                d.A_横管排水能力_ls = 0;
                d.A_横管排水能力_m3h = 0;
                ConvertFlowUnits(d.A_横管排水能力_ls, d.A_横管排水能力_m3s, d.A_横管排水能力_m3h);
                mark(AllDataField::A_横管排水能力_ls);
                mark(AllDataField::A_横管排水能力_m3h);
            }
        }
        if (mode == 2) {
            PipeChoice pc;
            const bool found = FindPipeDiameter(cat, d.A_管道材质, d.A_按内径计算, d.A_悬吊管坡度, 0.8,
                                                d.A_雨水流量_m3s, pc);
            RL_SET(A_悬吊管状态, found);
            RL_SET(A_悬吊管排水能力_m3s, pc.capacity);
            RL_SET(A_悬吊管流速_ms, pc.velocity);
            RL_SET(A_悬吊管管径, pc.nominal);
            RL_SET(A_悬吊管计算管径, pc.calcDiameter);
            RL_SET(A_悬吊管管径前缀, pc.prefix);
            if (found) {
                d.A_悬吊管排水能力_ls = 0;
                d.A_悬吊管排水能力_m3h = 0;
                ConvertFlowUnits(d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3s, d.A_悬吊管排水能力_m3h);
                mark(AllDataField::A_悬吊管排水能力_ls);
                mark(AllDataField::A_悬吊管排水能力_m3h);
            }
        }

        const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
        const double q3 = RoundHalfUp(3, d.A_暴雨强度_LSha);
        const double Q2 = RoundHalfUp(2, d.A_总雨水流量_ls);
        out += QStringLiteral("其中：") + kCrLf;
        out += pad(QStringLiteral("         重现期 P = %1年").arg(G(d.A_重现期)), 180) +
               QStringLiteral("      降雨历时 t = %1分钟").arg(G(d.A_降雨历时)) + kCrLf;
        out += pad(QStringLiteral("      汇水面积 F = %1m2 ").arg(G(d.A_汇水面积)), 180) +
               QStringLiteral("综合径流系数ψ = %1 ").arg(G(d.A_综合径流系数)) + kCrLf;
        out += pad((mode == 3 ? QStringLiteral("        管道坡度 = %1‰")
                              : QStringLiteral("     排出管坡度 = %1‰"))
                       .arg(G(d.A_横管坡度)),
                   180) +
               QStringLiteral("      管道数量 n = %1").arg(G(d.A_管道数量)) + kCrLf;
        out += pad(QStringLiteral("     按内径计算 = %1").arg(d.A_按内径计算 ? yes : no), 180) + kCrLf;
        out += QStringLiteral("        管道材质 = %1").arg(d.A_管道材质);
        if (mode == 1 || mode == 2)
            out += kCrLf + pad(QStringLiteral("流量校正系数 k = %1").arg(G(d.A_流量校正系数)), 180);
        if (mode == 2)
            out += QStringLiteral("      悬吊管坡度 = %1‰").arg(G(d.A_悬吊管坡度));
        out += kCrLf + QStringLiteral("[流量计算]") + kCrLf;
        out += QStringLiteral("        暴雨强度 q = %1(L/S.ha) = %2(mm/H)")
                   .arg(G(q3), G(RoundHalfUp(0, d.A_暴雨强度_MmH))) +
               kCrLf;
        out += QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000") + kCrLf;
        out += QStringLiteral("      = %1*%2*%3*%4/10000")
                   .arg(G(d.A_流量校正系数), G(d.A_综合径流系数), G(q3), G(d.A_汇水面积)) +
               QStringLiteral(" = %1(L/s)").arg(G(Q2)) + kCrLf;
        out += QStringLiteral("      单根雨水管流量 = Q/n") +
               QStringLiteral(" = %1/%2").arg(G(Q2), G(d.A_管道数量)) +
               QStringLiteral(" = %1(L/s)").arg(G(RoundHalfUp(2, d.A_雨水流量_ls))) + kCrLf + kCrLf;

        const QString advice = QStringLiteral("  × 请增加管道数量或减少汇水面积") + kCrLf + kCrLf;
        if (mode == 2) {
            out += QStringLiteral("[悬吊管计算(充满度0.8)]") + kCrLf;
            if (!d.A_悬吊管状态)
                out += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！") + kCrLf + advice;
            else
                out +=
                    pad(QStringLiteral("  最小管径 = %1%2").arg(d.A_悬吊管管径前缀, G(d.A_悬吊管管径)), 145) +
                    pad(QStringLiteral("排水能力 = %1(L/s)").arg(G(RoundHalfUp(2, d.A_悬吊管排水能力_ls))),
                        145) +
                    QStringLiteral("流速 = %1(m/s)").arg(G(RoundHalfUp(2, d.A_悬吊管流速_ms))) + kCrLf +
                    kCrLf;
        }
        if (mode == 1 || mode == 2) {
            out += QStringLiteral("[立管计算]") + kCrLf;
            if (d.A_立管管径.trimmed().isEmpty())
                out += QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！") + kCrLf + advice;
            else
                out += pad(QStringLiteral("  最小管径 = %1").arg(d.A_立管管径), 145) +
                       QStringLiteral("排水能力 = %1(L/s)").arg(G(RoundHalfUp(2, d.A_立管排水能力_ls))) +
                       kCrLf + kCrLf;
        }
        out += (mode == 3 ? QStringLiteral("[管道计算(充满度1.0)]")
                          : QStringLiteral("[排出管计算(充满度1.0)]")) +
               kCrLf;
        if (!d.A_横管状态)
            out += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！") + kCrLf + advice;
        else
            out +=
                pad(QStringLiteral("  最小管径 = %1%2").arg(d.A_横管管径前缀, G(d.A_横管管径)), 145) +
                pad(QStringLiteral("排水能力 = %1(L/s)").arg(G(RoundHalfUp(2, d.A_横管排水能力_ls))), 145) +
                QStringLiteral("流速 = %1(m/s)").arg(G(RoundHalfUp(2, d.A_横管流速_ms))) + kCrLf + kCrLf;
    }

    // ---- formula choice by conditions ----

    void SelectPlaceholder(const QString &text)
    {
        res.placeholderText = text;
        res.selectedFormulaIndex = int(e.FormulaList.size());
    }

    static double ConditionNumber(QStringView item, const TFormulaObject &f)
    {
        double v = 0;
        if (!ReadNumber(item.mid(2), &v))
            throw RlError(
                QStringLiteral("公式“%1”的适用条件“%2”中的数值有误").arg(f.A_title, item.toString()));
        return v;
    }

    // The first of "X=", "X>", "X≥", "X<", "X≤" (X the variable letter) that the item contains
    // decides the test.
    static bool Holds(QStringView item, char16_t var, double x, double v)
    {
        static const char16_t ops[5] = {u'=', u'>', u'≥', u'<', u'≤'};
        for (int k = 0; k < 5; ++k) {
            const char16_t pattern[2] = {var, ops[k]};
            if (!item.contains(QStringView(pattern, 2)))
                continue;
            switch (k) {
            case 0:
                return x == v;
            case 1:
                return x > v;
            case 2:
                return x >= v;
            case 3:
                return x < v;
            default:
                return x <= v;
            }
        }
        return false;
    }

    void SelectFormulaByCondition()
    {
        e.CurFormula = nullptr;
        for (size_t i = 0; i < e.FormulaList.size(); ++i) {
            TFormulaObject *f = e.FormulaList[i].record.get();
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
                e.CurFormula = f;
                CalcIntervalVariables();
                return;
            }
        }
        e.CurFormula = nullptr;
    }

    void CalcIntervalVariables()
    {
        TFormulaObject &cur = *e.CurFormula;
        // A free-form formula carries P and t in its own numerator and denominator, which the
        // formula path evaluates; they are no interval coefficients.
        if (cur.a1.trimmed() == QLatin1String("@"))
            return;
        auto hasVar = [](const QString &s) {
            const QString u = s.toUpper();
            return u.contains(QLatin1Char('P')) || u.contains(QLatin1Char('T'));
        };
        if (!hasVar(cur.a1) && !hasVar(cur.c) && !hasVar(cur.a1c) && !hasVar(cur.b) && !hasVar(cur.n))
            return;
        TFormulaObject &t = e.TempFormula;
        if (&t != &cur) {
            t.Formula_Type = cur.Formula_Type;
            t.a1 = cur.a1;
            t.c = cur.c;
            t.a1c = cur.a1c;
            t.b = cur.b;
            t.n = cur.n;
            t.A_title = cur.A_title;
            t.A_source = cur.A_source;
            t.A_Area = cur.A_Area;
            t.A_condition = cur.A_condition;
        }
        e.CurFormula = &t;
        out += QStringLiteral("区间变量计算：") + kCrLf;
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

    QString CalcVariableExpr(const QString &expression)
    {
        QString s = expression.toUpper();
        s.replace(QStringLiteral("LN"), QStringLiteral("*eg"), Qt::CaseInsensitive);
        s.replace(QStringLiteral("LG"), QStringLiteral("*10g"), Qt::CaseInsensitive);
        s.replace(QLatin1Char('P'), G(d.A_重现期));
        s.replace(QLatin1Char('T'), G(d.A_降雨历时));
        const double v = TFormula().Calc(s);
        CheckFinite(v, QStringLiteral("区间变量“%1”").arg(expression));
        const QString text = FormatPicture5(v);
        out += text + kCrLf;
        return text;
    }

    void CalcByCondition()
    {
        SelectFormulaByCondition();
        if (e.CurFormula) {
            BuildStrings();
            CalcStormByFormula();
            return;
        }
        ShowNoFormula();
    }

    void ShowNoFormula()
    {
        const QString text = QStringLiteral("没有对应的公式");
        SelectPlaceholder(text);
        res.display.fractionVisible = false;
        res.display.panelText = text;
        out.clear();
        res.status = CalcStatus::NoFormula;
    }

    // ---- interpolation ----

    static double ReturnPeriod(const TFormulaObject &f)
    {
        double v = 0;
        if (!ReadNumber(QStringView(f.A_condition).mid(2), &v))
            throw RlError(QStringLiteral("公式“%1”的重现期“%2”有误").arg(f.A_title, f.A_condition));
        return v;
    }

    void CalcByInterpolation()
    {
        SelectFormulaByCondition();
        if (!e.CurFormula) {
            const double P = d.A_重现期;
            out += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + kCrLf;
            SelectPlaceholder(QStringLiteral("插值法公式 P=%1").arg(G(P)));
            const size_t N = e.FormulaList.size();
            auto rec = [&](size_t i) -> const TFormulaObject & {
                const TFormulaObject *f = e.FormulaList[i].record.get();
                if (!f)
                    throw RlError(QStringLiteral("公式记录缺失"));
                return *f;
            };
            if (N < 2)
                throw RlError(QStringLiteral("重现期P=%1没有对应的公式，插值至少需要两个公式").arg(G(P)));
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
                throw RlError(QStringLiteral("重现期P=%1没有对应的公式，也无法插值").arg(G(P)));
        }
        BuildStrings();
        CalcStormByFormula();
    }

    void InterpolateFormula(const TFormulaObject &L, const TFormulaObject &U)
    {
        TFormulaObject &t = e.TempFormula;
        const double P = d.A_重现期;
        const double x1 = ReturnPeriod(L), x2 = ReturnPeriod(U);
        t.Formula_Type = L.Formula_Type;
        t.a1 = L.a1;
        t.c = L.c;
        t.a1c = L.a1c;
        t.b = L.b;
        t.n = L.n;
        t.A_title = QStringLiteral("P=%1").arg(G(P));
        t.A_source = L.A_source;
        t.A_Area = L.A_Area;
        t.A_condition = QStringLiteral("P=%1").arg(G(P));
        e.CurFormula = &t;
        t.a1 = LinearInterp(Coef(L.a1, L), Coef(U.a1, U), P, x1, x2);
        t.b = LinearInterp(Coef(L.b, L), Coef(U.b, U), P, x1, x2);
        t.n = LinearInterp(Coef(L.n, L), Coef(U.n, U), P, x1, x2);
        // Style two carries its lg P coefficient in a1c; it is interpolated like the others.
        if ((L.Formula_Type & FormulaType::StyleMask) == FormulaType::StyleTwo &&
            L.a1.trimmed() != QLatin1String("@"))
            t.a1c = LinearInterp(Coef(L.a1c, L), Coef(U.a1c, U), P, x1, x2);
    }

    static double Coef(const QString &text, const TFormulaObject &f)
    {
        double v = 0;
        if (!ReadNumber(text, &v))
            throw RlError(QStringLiteral("公式“%1”的系数“%2”不是数值，无法插值").arg(f.A_title, text));
        return v;
    }

    static QString LinearInterp(double y1, double y2, double x, double x1, double x2)
    {
        if (x2 == x1)
            throw RlError(QStringLiteral("两个公式的重现期相同（P=%1），无法插值").arg(G(x1)));
        const double y = y1 + (y2 - y1) / (x2 - x1) * (x - x1);
        CheckFinite(y, QStringLiteral("插值结果"));
        return FormatPicture5(y);
    }

    // ---- table lookup ----

    void CalcByStormTable()
    {
        FormulaCatalogue &cat = db();
        const double P = d.A_重现期, t = d.A_降雨历时;
        const QString lookup =
            QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……").arg(G(P), G(t)) + kCrLf;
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
            out +=
                QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算").arg(d.Province, d.City) +
                kCrLf;
            SelectFormulaByCondition();
            if (!e.CurFormula) {
                ShowNoFormula();
                return;
            }
            BuildStrings();
            CalcStormByFormula();
            return;
        }

        double q = *value;
        switch (type & FormulaType::UnitMask) {
        case FormulaType::UnitLsHa:
            break;
        case FormulaType::UnitMmMin:
            q = q / 0.006;
            break;
        case FormulaType::UnitMmH:
            q = q / 0.006 / 60;
            break;
        default:
            throw RlError(QStringLiteral("数据库中暴雨强度的类型代码%1没有指定单位").arg(type));
        }
        CheckFinite(q, QStringLiteral("暴雨强度"));
        out += lookup;
        out += QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 (L/s.ha)").arg(d.Province, d.City, G(q)) +
               kCrLf;
        // The city's first formula names the source and area of its table.
        e.CurFormula = e.FormulaList.empty() ? nullptr : e.FormulaList.front().record.get();
        if (e.CurFormula) {
            if (!e.CurFormula->A_source.trimmed().isEmpty())
                out += QStringLiteral("数据出处：") + e.CurFormula->A_source + kCrLf;
            if (!e.CurFormula->A_Area.trimmed().isEmpty())
                out += QStringLiteral("适用地区：") + e.CurFormula->A_Area + kCrLf;
        }
        double iMin = 0, iH = 0;
        ConvertStormUnits(q, iMin, iH);
        RL_SET(A_暴雨强度_LSha, q);
        RL_SET(A_暴雨强度_MmMin, iMin);
        RL_SET(A_暴雨强度_MmH, iH);
        FillFlows();
        ShowTableStormReport(q);
        SelectPlaceholder(QStringLiteral("直接查表"));
        res.display.fractionVisible = false;
        res.display.panelText = QStringLiteral("q = %1 (L/s.ha)").arg(G(q));
    }

    void ShowTableStormReport(double q)
    {
        const double k = d.A_流量校正系数, psi = d.A_综合径流系数, F = d.A_汇水面积;
        const double q3 = RoundHalfUp(3, q);
        out += QStringLiteral("其中：") + kCrLf;
        out += pad(QStringLiteral("      重现期         P = %1年").arg(G(d.A_重现期)), 220) +
               QStringLiteral("  降雨历时 t = %1分钟").arg(G(d.A_降雨历时)) + kCrLf;
        out += pad(QStringLiteral("      流量校正系数k = %1").arg(G(k)), 220) +
               QStringLiteral("汇水面积 F = %1m2 ").arg(G(F)) + kCrLf;
        out += QStringLiteral("      综合径流系数ψ = %1 ").arg(G(psi)) + kCrLf;
        out += QStringLiteral("计算 ： ") + kCrLf;
        out += QStringLiteral("      暴雨强度q = %1(L/S.ha)").arg(G(q3)) + kCrLf;
        out += QStringLiteral("      雨水流量Q = K*ψ*q*F/10000") + kCrLf;
        out += QStringLiteral("      =%1*%2*%3*%4/10000").arg(G(k), G(psi), G(q3), G(F)) + kCrLf;
        out += QStringLiteral("      =%1(L/s)").arg(G(RoundHalfUp(2, k * psi * q3 * F / 10000))) + kCrLf;
    }
#undef RL_GET
#undef RL_SET
};

StormCalcEngine::StormCalcEngine() : m_measure(ColumnWidthMeasure()) {}

StormCalcEngine::~StormCalcEngine() = default;

TextWidthFn StormCalcEngine::ColumnWidthMeasure()
{
    return [](const QString &text) { return DisplayColumns(text) * 6; };
}

void StormCalcEngine::SetTextMeasure(TextWidthFn measure)
{
    m_measure = measure ? std::move(measure) : ColumnWidthMeasure();
}

CatalogueOpenResult StormCalcEngine::OpenCatalogue(const QString &catalogueFile,
                                                   const QString &userFormulaFile)
{
    m_autoCity = {};
    m_risers = {};
    CurFormula = nullptr;
    FormulaList.clear();
    if (m_db == m_ownDb.get())
        m_db = nullptr;
    if (!m_ownDb)
        m_ownDb = std::make_unique<FormulaCatalogue>();
    const CatalogueOpenResult r = m_ownDb->Open(catalogueFile);
    if (!r.ok())
        return r;
    m_db = m_ownDb.get();
    if (m_userFile.Path() != userFormulaFile) {
        const QStringList keep = m_userFile.Lines();
        m_userFile = UserFormulaFile(userFormulaFile);
        m_userFile.SetLines(keep);
    }
    m_userFile.Load();
    return r;
}

void StormCalcEngine::AttachCatalogue(FormulaCatalogue *db)
{
    m_autoCity = {};
    m_risers = {};
    CurFormula = nullptr;
    FormulaList.clear();
    m_db = db;
}

bool StormCalcEngine::IsCatalogueOpen() const
{
    return m_db && m_db->IsOpen();
}

static FormulaCatalogue &OpenDb(FormulaCatalogue *db)
{
    if (!db || !db->IsOpen())
        throw RlError(QStringLiteral("公式数据库没有打开"));
    return *db;
}

QStringList StormCalcEngine::Provinces() const
{
    return ListProvinces(OpenDb(m_db), m_userFile.Lines());
}

QStringList StormCalcEngine::CitiesOf(const QString &province) const
{
    return ::SelectProvince(OpenDb(m_db), m_userFile.Lines(), province);
}

CitySelection StormCalcEngine::SelectCity(const QString &province, const QString &city)
{
    CitySelection sel = ::SelectCity(OpenDb(m_db), m_userFile.Lines(), province, city);
    CurFormula = nullptr;
    FormulaList = std::move(sel.FormulaList);
    sel.FormulaList.clear();
    return sel;
}

QStringList StormCalcEngine::PipeNames() const
{
    return OpenDb(m_db).LoadPipeList();
}

CalcResult StormCalcEngine::MyCalcFuncMain(const CalcRequest &request)
{
    CalcResult res;
    if (request.Bool_Loading) {
        res.status = CalcStatus::Loading;
        return res;
    }
    Run run(*this, request, res);
    try {
        run.Main();
    } catch (const RlError &err) {
        res.status = CalcStatus::Error;
        res.errorMessage = err.message();
    } catch (const std::exception &err) {
        res.status = CalcStatus::Error;
        res.errorMessage = QString::fromLocal8Bit(err.what());
    }
    if (res.status != CalcStatus::Ok && res.status != CalcStatus::NoFormula)
        res.report.clear();
    return res;
}

CalcRequest RequestForMode(int mode, const FieldTexts &fields)
{
    const ModeDefaults &md = DefaultsOfMode(mode);
    CalcRequest r;
    r.mode = mode;
    r.EditRepeatYear = fields.EditRepeatYear;
    r.EditStormTime = fields.EditStormTime;
    r.EditFlowArea = fields.EditFlowArea;
    r.EditRunoffCoefficient = fields.EditRunoffCoefficient;
    r.EditHengGuanPoDu = fields.EditHengGuanPoDu;
    r.EditPipeNum = fields.EditPipeNum;
    r.EditFlowK = fields.EditFlowK;
    r.EditXuanDiaoGuanPoDu = fields.EditXuanDiaoGuanPoDu;
    r.btn_StormTime = md.btn_StormTime;
    r.btn_HengGuanPoDu = md.btn_HengGuanPoDu;
    return r;
}
