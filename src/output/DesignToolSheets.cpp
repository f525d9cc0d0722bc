/*
 * Builds two calculation sheet tables from finished results: the design storm and the composite
 * runoff coefficient. Both fill title, headers, text rows and a note, and take their numbers from
 * the calculation code, formatting them here.
 */
#include "output/DesignToolSheets.h"

#include "common/NumberText.h"
#include "output/DesignStormText.h"

CalcSheetTable HyetographSheetTable(const Hyetograph &storm, const QImage &chart)
{
    CalcSheetTable t;
    t.title = QStringLiteral("设计暴雨雨型（芝加哥雨型）");
    // The note is built as lines: caption, r line, formulas, then the whole summary on one last
    // line, its label and value pairs joined by "：" and set apart by spaces.
    QStringList note{storm.province + QLatin1Char('-') + storm.caption(), storm.rNote()};
    for (const QString &formula : storm.formulas)
        note << QStringLiteral("公式：") + formula;
    QStringList summary;
    for (const QStringList &row : HyetographSummaryRows(storm))
        summary << row.join(QStringLiteral("："));
    note << summary.join(QStringLiteral("    "));
    t.note = note.join(QLatin1Char('\n'));
    // These columns must stay in the order of HyetographStepTexts, which fills the rows below.
    t.headers = {QStringLiteral("开始\n(min)"), QStringLiteral("结束\n(min)"), QStringLiteral("雨量\n(mm)"),
                 QStringLiteral("雨强\n(mm/min)"), QStringLiteral("雨强\n(mm/h)")};
    for (const HyetographStep &s : storm.steps)
        t.rows.append(HyetographStepTexts(s));
    t.picture = chart;
    return t;
}

CalcSheetTable PsiSheetTable(const std::vector<SurfaceRow> &rows, const std::optional<PsiRaiseChoice> &raise)
{
    CalcSheetTable t;
    const double psi = CompositePsi(rows);
    t.title = QStringLiteral("综合径流系数ψ按地面种类面积加权平均（%1）").arg(SurfaceTableName());
    t.headers = {QStringLiteral("地面种类"), QStringLiteral("径流系数范围"), QStringLiteral("面积\nm²"),
                 QStringLiteral("径流系数")};
    double area = 0;
    for (const SurfaceRow &row : rows) {
        // The row's kind serves as the index into SurfaceKinds, so the order of that list matters.
        const SurfaceKind &k = SurfaceKinds().at(size_t(row.kind));
        t.rows.append({k.name, k.rangeText(), FormatGeneral(row.area),
                       FloatToFixedStr(2, row.value()) + (row.psi ? QString() : QStringLiteral("（中值）"))});
        area += row.area;
    }
    t.rows.append({QStringLiteral("合计"), QString(), FormatGeneral(area), FloatToFixedStr(3, psi)});
    t.note = QStringLiteral("ψ = Σψᵢ·Fᵢ / ΣFᵢ = %1").arg(FloatToFixedStr(3, psi));
    // The raise starts from the unrounded mean, not from the three decimals shown before it.
    // Without a raise the note ends after the mean.
    if (raise)
        t.note += QStringLiteral("；内涝校核（重现期%1年）按%2提高%3%：ψ = %4")
                      .arg(FormatGeneral(raise->P), PsiRaiseClause(), FormatGeneral(raise->percent),
                           FloatToFixedStr(3, RaisedPsi(psi, raise->percent)));
    return t;
}
