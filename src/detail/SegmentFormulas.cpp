/*
 * Works out which formula each segment uses and turns that into letters, notes and legend text.
 * SegmentFormulasOf asks the engine row by row and returns one text per segment; FormulaUses
 * groups those texts and letters the distinct ones, and the output functions after it work from
 * the groups. The formula text itself is the key throughout, so the steps must be given the same
 * spelling of it.
 */
#include "detail/SegmentFormulas.h"

#include "calc/IntensityPoint.h"
#include "common/NumberText.h"
#include "detail/SegmentTable.h"

QString FormulaUsedBy(const CalcResult &run)
{
    // The display string wins; with neither text set the result is empty.
    if (!run.displayString.isEmpty())
        return run.displayString;
    return run.placeholderText.value_or(QString());
}

UsedFormula UsedFormulaOf(const QString &formula, const QString &interpolated, const TFormulaObject *record)
{
    UsedFormula u;
    u.formula = formula;
    if (!record)
        return u; // a table look-up: its text says so
    u.note = interpolated.isEmpty() ? record->A_title.trimmed() : interpolated;
    u.strings = MakeFormulaStrings(*record);
    u.source = FormulaSourceText(*record);
    u.area = record->A_Area;
    u.hasCondition = !record->A_condition.trimmed().isEmpty();
    u.interpolated = !interpolated.isEmpty();
    return u;
}

void NoteUsedFormula(QVector<UsedFormula> &used, const QString &formula, const QString &interpolated,
                     const TFormulaObject *record)
{
    if (formula.isEmpty())
        return;
    // Neighbouring segments mostly use the same formula: the last one is looked at first.
    for (qsizetype k = used.size() - 1; k >= 0; --k)
        if (used.at(k).formula == formula)
            return;
    // The first record noted for a text stays: a later one with the same text but another note is
    // dropped.
    used.append(UsedFormulaOf(formula, interpolated, record));
}

QStringList SegmentFormulasOf(const SegmentTable &table, StormCalcEngine &engine, const CalcRequest &context,
                              QVector<UsedFormula> *used)
{
    QStringList formulas;
    if (table.isEmpty())
        return formulas;
    for (int r = 1; r < table.rowCount(); ++r) {
        double P = 0, t = 0;
        QString text;
        if (table.number(r, SegmentColumn::ReturnPeriod, P) &&
            table.number(r, SegmentColumn::ConfluenceTime, t)) {
            const IntensityPoint point = engine.IntensityAt(context, P, t);
            if (point.ok()) {
                // A point that is ok but has no formula counts as a table look-up and gets this
                // fixed text, without a selector text.
                text = point.formula.isEmpty() ? QStringLiteral("直接查表") : point.formula;
                if (used)
                    NoteUsedFormula(*used, text, point.formula.isEmpty() ? QString() : point.selectorText,
                                    point.record.get());
            }
        }
        // Appended even when empty, so that index r - 1 keeps meaning row r.
        formulas << text;
    }
    return formulas;
}

static QString letterOf(qsizetype k)
{
    // A … Z, then A1 … Z1 and so on: a line rarely uses more than a few formulas.
    const QString letter(QChar(u'A' + char16_t(k % 26)));
    // k = 0 gives A, 25 gives Z, 26 gives A1, 27 gives B1 and 52 gives A2.
    return k < 26 ? letter : letter + QString::number(k / 26);
}

QVector<FormulaUse> FormulaUses(const SegmentTable &table, const QStringList &segmentFormulas,
                                const QVector<UsedFormula> &used)
{
    QVector<FormulaUse> uses;
    if (table.isEmpty())
        return uses;
    // The second condition keeps a formula list shorter than the table from being read past its
    // end.
    for (int r = 1; r < table.rowCount() && r <= segmentFormulas.size(); ++r) {
        const QString &f = segmentFormulas.at(r - 1);
        if (f.isEmpty())
            continue;
        auto it =
            std::find_if(uses.begin(), uses.end(), [&f](const FormulaUse &u) { return u.formula == f; });
        if (it == uses.end()) {
            // The letter comes from the count before the append, so the first formula met gets A.
            FormulaUse use{f, {}, letterOf(uses.size()), {}};
            for (const UsedFormula &u : used)
                if (u.formula == f)
                    use.note = u.note;
            uses.append(use);
            // append may move the elements, so the iterator is taken anew.
            it = uses.end() - 1;
        }
        it->segments << table.cell(r, SegmentColumn::Number).trimmed();
    }
    return uses;
}

QString FormulaWithNote(const FormulaUse &use)
{
    // Both places are filled in one call, so a percent sign followed by a digit in the formula is
    // not taken for a place marker.
    return use.note.isEmpty() ? use.formula : QStringLiteral("%1（%2）").arg(use.formula, use.note);
}

QString FormulaLegendLine(const FormulaUse &use)
{
    return QStringLiteral("%1: %2").arg(use.letter, FormulaWithNote(use));
}

QStringList SegmentFormulaLetters(const QStringList &segmentFormulas, const QVector<FormulaUse> &uses)
{
    QStringList letters;
    letters.reserve(segmentFormulas.size());
    for (const QString &f : segmentFormulas) {
        QString letter;
        for (const FormulaUse &u : uses)
            if (u.formula == f) {
                letter = u.letter;
                break;
            }
        // An unmatched text gives an empty letter, which keeps the result as long as the input.
        letters << letter;
    }
    return letters;
}

QString WorkbookFormulaText(const QVector<FormulaUse> &uses)
{
    // The entries are distinct formulas, so the size alone tells one formula from several.
    if (uses.size() == 1)
        return FormulaWithNote(uses.front());
    if (uses.size() > 1)
        return QStringLiteral("按各管段重现期自动选用公式");
    return {};
}

QStringList FormulaUseLines(const QVector<FormulaUse> &uses)
{
    QStringList lines;
    if (uses.size() < 2)
        return lines;
    lines << QStringLiteral("各管段所用暴雨强度公式：");
    for (const FormulaUse &u : uses)
        lines << QStringLiteral("  %1    管段：%2")
                     .arg(FormulaLegendLine(u), u.segments.join(QStringLiteral("、")));
    return lines;
}
