/*
 * Builds the text of the calculation report by appending blocks to a string the caller owns.
 * AppendSizingReport reads the mode's traits to decide which pipe blocks follow the inputs and
 * flows, and takes its figures from a finished TAllData record, rounding them for display only.
 * AppendTableStormReport is the exception: it works out its flow from the intensity passed in.
 * Columns are lined up with spaces through PadReportText, whose widths are in the units of the
 * caller's measure function.
 */
#include "calc/CalcReport.h"

#include "formula/FormulaStrings.h"

#include <algorithm>

namespace
{
const QString kCrLf = QStringLiteral("\r\n");

QString G(double x)
{
    return FormatGeneral(x);
}

// One gravity pipe's block of the report: its heading, then its smallest size or the advice.
void PipeLines(QString &out, const QString &heading, bool found, const QString &prefix, double nominal,
               double capacityLs, double velocity, const QString &overflow, const TextWidthFn &measure)
{
    out += heading + kCrLf;
    // The size, capacity and velocity must not be printed here: a run overwrites only what it
    // computes, so the record can still hold those of an earlier run.
    if (!found) {
        out += overflow + kCrLf + QStringLiteral("  × 请增加管道数量或减少汇水面积") + kCrLf + kCrLf;
        return;
    }
    // Each cell is padded on its own, so the capacity starts near 145 and the velocity near 290
    // however long the numbers are.
    out +=
        PadReportText(QStringLiteral("  最小管径 = %1%2").arg(prefix, G(nominal)), 145, measure) +
        PadReportText(QStringLiteral("排水能力 = %1(L/s)").arg(G(RoundHalfUp(2, capacityLs))), 145, measure) +
        QStringLiteral("流速 = %1(m/s)").arg(G(RoundHalfUp(2, velocity))) + kCrLf + kCrLf;
}

void InputLines(QString &out, const TAllData &d, const CalcModeTraits &mode, const TextWidthFn &measure)
{
    auto pad = [&measure](const QString &text, int width) { return PadReportText(text, width, measure); };
    out += QStringLiteral("其中：") + kCrLf;
    out += pad(QStringLiteral("         重现期 P = %1年").arg(G(d.A_重现期)), 180) +
           QStringLiteral("      降雨历时 t = %1分钟").arg(G(d.A_降雨历时)) + kCrLf;
    out += pad(QStringLiteral("      汇水面积 F = %1m2 ").arg(G(d.A_汇水面积)), 180) +
           QStringLiteral("综合径流系数ψ = %1 ").arg(G(d.A_综合径流系数)) + kCrLf;
    out += pad(mode.reportSlopeName + QStringLiteral(" = %1‰").arg(G(d.A_横管坡度)), 180) +
           QStringLiteral("      管道数量 n = %1").arg(G(d.A_管道数量)) + kCrLf;
    out += pad(QStringLiteral("     按内径计算 = %1")
                   .arg(d.A_按内径计算 ? QStringLiteral("是") : QStringLiteral("否")),
               180) +
           kCrLf;
    // This line is left open on purpose, because the optional parts below decide what follows it.
    out += QStringLiteral("        管道材质 = %1").arg(d.A_管道材质);
    // k begins a new line and is padded as its left cell. The suspended pipe's slope then joins as
    // the right cell, so a mode with that slope but without k would print it straight after the
    // material.
    if (mode.fields.contains(InputField::FlowK))
        out += kCrLf + pad(QStringLiteral("流量校正系数 k = %1").arg(G(d.A_流量校正系数)), 180);
    if (mode.fields.contains(InputField::XuanDiaoGuanPoDu))
        out += QStringLiteral("      悬吊管坡度 = %1‰").arg(G(d.A_悬吊管坡度));
    // Closes whichever line is still open: the material line in OutdoorEstimate, the k line in the
    // roof modes.
    out += kCrLf;
}

void FlowLines(QString &out, const TAllData &d)
{
    // Rounded once and used both in the intensity line and in the product below, so the two show
    // the same q.
    const double q3 = RoundHalfUp(3, d.A_暴雨强度_LSha);
    // Q is the record's value, not the product of the printed factors, so a check by hand can
    // differ in the last digits.
    const double Q2 = RoundHalfUp(2, d.A_总雨水流量_ls);
    out += QStringLiteral("[流量计算]") + kCrLf;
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
}
// The chosen riser, and what an engineer must check: a size the table jumped to, a riser wider
// than the discharge pipe below it.
void RiserLines(QString &out, const TAllData &d, const RiserOutcome &riser, const TextWidthFn &measure)
{
    out += PadReportText(QStringLiteral("  最小管径 = %1").arg(d.A_立管管径), 145, measure) +
           QStringLiteral("排水能力 = %1(L/s)").arg(G(RoundHalfUp(2, d.A_立管排水能力_ls))) + kCrLf;
    if (riser.skipsSizes)
        out += QStringLiteral("  立管排水能力表只列有%1，按表取%2，请按规范核对")
                   .arg(riser.listed.join(QStringLiteral("、")), riser.chosen) +
               kCrLf;
    // The discharge pipe's diameter counts only when a size was found in this run. Equal diameters
    // give no warning: a 110 riser over a 100 pipe is reported, 100 over 100 is not.
    if (d.A_横管状态 && riser.nominal > d.A_横管管径)
        out += QStringLiteral("  注意：立管管径大于排出管管径，请核对") + kCrLf;
    out += kCrLf;
}
} // namespace

QString PadReportText(const QString &text, int width, const TextWidthFn &measure)
{
    // The result is PadToWidth's: the fewest spaces (at most width + 1) that reach the width. The
    // count is estimated from the width of one space, then walked down while one space fewer still
    // reaches and up while it does not yet reach, so a space of a fractional width costs a step or
    // two instead of a count from zero.
    const int w0 = measure(text);
    // Text that already fills the column gets no space at all, so the next cell follows it
    // directly.
    if (w0 >= width)
        return text;
    const int ws = measure(QStringLiteral(" "));
    // The estimate below divides by the space width, so a measure that gives none is left to
    // PadToWidth.
    if (ws <= 0)
        return PadToWidth(text, width, QLatin1Char(' '), measure);
    // The cap ends the upward walk even if added spaces never reach the width.
    const int limit = width + 1;
    auto reaches = [&](int k) { return measure(text + QString(k, QLatin1Char(' '))) >= width; };
    // Division rounded up. For width 145, text 100 and space 4 it gives (45 + 3) / 4 = 12; if a
    // space really takes 3.6, twelve reach only about 143 and the walk up stops at 13.
    int k = std::clamp((width - w0 + ws - 1) / ws, 1, limit);
    while (k > 1 && reaches(k - 1))
        --k;
    while (k < limit && !reaches(k))
        ++k;
    return text + QString(k, QLatin1Char(' '));
}

void AppendFormulaReport(QString &out, const TFormulaObject &f)
{
    out += QStringLiteral("暴雨强度公式：") + kCrLf;
    out += QStringLiteral("      ") + f.A_显示公式 + kCrLf;
    // Source, area and condition lines are dropped when their text is blank, so no label stands
    // without a value.
    if (const QString source = FormulaSourceText(f); !source.trimmed().isEmpty())
        out += QStringLiteral("      公式出处：") + source + kCrLf;
    if (!f.A_Area.trimmed().isEmpty())
        out += QStringLiteral("      适用地区：") + f.A_Area + kCrLf;
    // Intended: a formula's title names its conditions in words, so it stands for the condition.
    if (!f.A_condition.trimmed().isEmpty())
        out += QStringLiteral("      适用条件：") + f.A_title + kCrLf;
}

// Reads only the leading digits and points: "110x3" gives 110. Text that starts with anything
// else, such as a prefix, gives 0, as does a run that is no valid number.
double RiserNominal(const QString &diameter)
{
    qsizetype n = 0;
    while (n < diameter.size() && (diameter[n].isDigit() || diameter[n] == QLatin1Char('.')))
        ++n;
    return diameter.left(n).toDouble();
}

void AppendSizingReport(QString &out, const TAllData &d, CalcMode mode, const TextWidthFn &measure,
                        const RiserOutcome &riser)
{
    // A mode whose row names no pipes gets just the input and flow blocks.
    const CalcModeTraits &m = TraitsOf(mode);
    InputLines(out, d, m, measure);
    FlowLines(out, d);
    const QString overflow = QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！");
    if (m.pipes.suspended)
        PipeLines(out, QStringLiteral("[悬吊管计算(充满度0.8)]"), d.A_悬吊管状态, d.A_悬吊管管径前缀,
                  d.A_悬吊管管径, d.A_悬吊管排水能力_ls, d.A_悬吊管流速_ms, overflow, measure);
    if (m.pipes.riser) {
        // The riser has no found flag in the record; an empty diameter text marks that none
        // suffices. The missing-material case has to be tested before it, or it could end in the
        // flow-too-large message.
        out += QStringLiteral("[立管计算]") + kCrLf;
        if (riser.table == RiserTable::LacksMaterial)
            // No riser of this kind is listed: saying the flow is too big would be false advice.
            out += QStringLiteral("  × 立管排水能力表中无该材质数据，请改选塑料管或按规范自行校核") + kCrLf +
                   kCrLf;
        else if (d.A_立管管径.trimmed().isEmpty())
            out += QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！") + kCrLf +
                   QStringLiteral("  × 请增加管道数量或减少汇水面积") + kCrLf + kCrLf;
        else
            RiserLines(out, d, riser, measure);
    }
    if (m.pipes.full)
        PipeLines(out, QLatin1Char('[') + m.pipeName + QStringLiteral("计算(充满度1.0)]"), d.A_横管状态,
                  d.A_横管管径前缀, d.A_横管管径, d.A_横管排水能力_ls, d.A_横管流速_ms,
                  overflow + QStringLiteral("！"), measure);
}

void AppendTableStormReport(QString &out, const TAllData &d, double q, const TextWidthFn &measure)
{
    const double k = d.A_流量校正系数, psi = d.A_综合径流系数, F = d.A_汇水面积;
    // Q is computed from this rounded q, unlike in FlowLines, so the printed product can be
    // checked by hand. With k = ψ = 1, F = 1000000 and q = 300.0004, Q comes to 30000, not
    // 30000.04.
    const double q3 = RoundHalfUp(3, q);
    out += QStringLiteral("其中：") + kCrLf;
    out += PadReportText(QStringLiteral("      重现期         P = %1年").arg(G(d.A_重现期)), 220, measure) +
           QStringLiteral("  降雨历时 t = %1分钟").arg(G(d.A_降雨历时)) + kCrLf;
    out += PadReportText(QStringLiteral("      流量校正系数k = %1").arg(G(k)), 220, measure) +
           QStringLiteral("汇水面积 F = %1m2 ").arg(G(F)) + kCrLf;
    out += QStringLiteral("      综合径流系数ψ = %1 ").arg(G(psi)) + kCrLf;
    out += QStringLiteral("计算 ： ") + kCrLf;
    out += QStringLiteral("      暴雨强度q = %1(L/S.ha)").arg(G(q3)) + kCrLf;
    out += QStringLiteral("      雨水流量Q = K*ψ*q*F/10000") + kCrLf;
    out += QStringLiteral("      =%1*%2*%3*%4/10000").arg(G(k), G(psi), G(q3), G(F)) + kCrLf;
    out += QStringLiteral("      =%1(L/s)").arg(G(RoundHalfUp(2, k * psi * q3 * F / 10000))) + kCrLf;
}
