/*
 * Finds out per segment which intensity formula applies, then groups and words the result for the
 * workbook. SegmentFormulasOf yields one entry per segment row, FormulaUses folds equal ones
 * together, and WorkbookFormulaText and FormulaUseLines choose their wording by how many groups
 * there are.
 */
#include "detail/SegmentFormulas.h"

#include "calc/IntensityPoint.h"
#include "common/NumberText.h"
#include "detail/SegmentTable.h"

QString FormulaUsedBy(const CalcResult &run)
{
    if (!run.displayString.isEmpty())
        return run.displayString;
    return run.placeholderText.value_or(QString());
}

QStringList SegmentFormulasOf(const SegmentTable &table, StormCalcEngine &engine, const CalcRequest &context)
{
    QStringList formulas;
    if (table.isEmpty())
        return formulas;
    const TAllData kept = engine.AllData;
    for (int r = 1; r < table.rowCount(); ++r) {
        double P = 0, t = 0;
        QString used;
        if (table.number(r, SegmentColumn::ReturnPeriod, P) &&
            table.number(r, SegmentColumn::ConfluenceTime, t)) {
            const IntensityPoint point = StormIntensityAt(engine, context, P, t);
            if (point.ok())
                used = point.formula.isEmpty() ? QStringLiteral("直接查表") : point.formula;
        }
        // Appended even when empty, so that row r stays at index r - 1, which FormulaUses relies
        // on.
        formulas << used;
    }
    engine.AllData = kept;
    return formulas;
}

QVector<FormulaUse> FormulaUses(const SegmentTable &table, const QStringList &segmentFormulas)
{
    QVector<FormulaUse> uses;
    if (table.isEmpty())
        return uses;
    for (int r = 1; r < table.rowCount() && r <= segmentFormulas.size(); ++r) {
        const QString &f = segmentFormulas.at(r - 1);
        if (f.isEmpty())
            continue;
        auto it =
            std::find_if(uses.begin(), uses.end(), [&f](const FormulaUse &u) { return u.formula == f; });
        if (it == uses.end()) {
            uses.append({f, {}});
            // The append may move the vector's storage, so the iterator is taken anew.
            it = uses.end() - 1;
        }
        it->segments << table.cell(r, SegmentColumn::Number).trimmed();
    }
    return uses;
}

QString WorkbookFormulaText(const QVector<FormulaUse> &uses, const QString &fallback)
{
    if (uses.size() == 1)
        return uses.front().formula;
    if (uses.size() > 1)
        return QStringLiteral("按各管段重现期自动选用公式");
    return fallback;
}

QStringList FormulaUseLines(const QVector<FormulaUse> &uses)
{
    QStringList lines;
    // A single formula is already named by WorkbookFormulaText, so the list starts at two.
    if (uses.size() < 2)
        return lines;
    lines << QStringLiteral("各管段所用暴雨强度公式：");
    for (const FormulaUse &u : uses)
        lines << QStringLiteral("  %1    管段：%2").arg(u.formula, u.segments.join(QStringLiteral("、")));
    return lines;
}
