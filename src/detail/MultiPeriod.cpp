/*
 * Compares one line of segments at several return periods and turns the comparison into texts. The
 * typed list is checked first; CompareReturnPeriods then runs MyCalcFuncDetail on a new copy of
 * the table for each period and sorts every segment's outcome into a cell. The result's lists are
 * tied by position: cells.at(p) belongs to periods.at(p), and so does outcomes.at(p) unless the
 * whole input failed, when a single outcome stands for all periods. The other methods read these
 * lists and calculate nothing.
 */
#include "detail/MultiPeriod.h"

#include "common/NumberText.h"
#include "detail/SegmentTable.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QVector<double> DefaultComparedPeriods()
{
    return {2, 3, 5, 10};
}

bool ParsePeriodList(const QString &text, QVector<double> &periods, QString &error)
{
    // A run of separators counts as one and empty parts are dropped, so "2,, 3;" reads as 2 and 3,
    // and the ", " that PeriodListText writes is read back as one separator.
    static const QRegularExpression separators(QStringLiteral("[,，、;；\\s]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    QVector<double> read;
    // With one decimal in the column, scale is 10: 2.5 becomes 25 and passes, 2.55 becomes 25.5
    // and is refused. The tolerance below absorbs binary rounding; since 1e-12 would slip through
    // it, a value that rounds to 0 is refused separately.
    const double scale = std::pow(10.0, SegmentColumnOf(SegmentColumn::ReturnPeriod).decimals);
    if (parts.isEmpty()) {
        error = QStringLiteral("请输入重现期，如 2,3,5,10");
        return false;
    }
    if (parts.size() > MaxComparedPeriods) {
        error = QStringLiteral("最多比较%1个重现期").arg(MaxComparedPeriods);
        return false;
    }
    for (const QString &part : parts) {
        double p = 0;
        if (!ParseNumber(part, &p) || !std::isfinite(p) || !(p > 0) || p > 1e6) {
            error = QStringLiteral("重现期“%1”数值有误，应为大于0的数").arg(part);
            return false;
        }
        // The table holds P to its column's decimals; a finer P would be compared as another (a
        // tiny one as 0).
        if (std::fabs(p * scale - std::round(p * scale)) > 1e-9 * std::max(1.0, p) ||
            std::round(p * scale) == 0) {
            error = QStringLiteral("重现期“%1”至多一位小数").arg(part);
            return false;
        }
        // Values are compared, not spellings: "2, 2.0" is a duplicate.
        if (read.contains(p)) {
            error = QStringLiteral("重现期“%1”重复").arg(part);
            return false;
        }
        read << p;
    }
    // Assigned only after every part has passed, so a refused text leaves the caller's list as it
    // was.
    periods = read;
    return true;
}

QString PeriodListText(const QVector<double> &periods)
{
    QStringList texts;
    for (double p : periods)
        texts << FormatGeneral(p);
    return texts.join(QStringLiteral(", "));
}

bool MultiPeriodResult::inputFailed() const
{
    return segments.isEmpty() && !outcomes.isEmpty();
}

bool MultiPeriodResult::differsFromFirst(int segment, int p) const
{
    // Period 0 is the reference and never differs from itself. Past this check, a diameter at just
    // one of the two periods counts as a difference, while two failures count as equal whatever
    // their texts.
    if (segment < 0 || segment >= segments.size() || p <= 0 || p >= periods.size())
        return false;
    const MultiPeriodCell &first = segments.at(segment).cells.at(0);
    const MultiPeriodCell &cell = segments.at(segment).cells.at(p);
    return first.ok() != cell.ok() || (first.ok() && first.diameter != cell.diameter);
}

TextTable MultiPeriodResult::sheetTable() const
{
    TextTable t;
    t.title = QStringLiteral("多重现期对比");
    t.headers << SegmentColumnOf(SegmentColumn::Number).header();
    for (double p : periods) {
        const QString period = QStringLiteral("P=%1年 ").arg(FormatGeneral(p));
        t.headers << period + SegmentColumnOf(SegmentColumn::DesignFlow).header()
                  << period + SegmentColumnOf(SegmentColumn::DesignDiameter).header();
    }
    for (const MultiPeriodSegment &s : segments) {
        QStringList row{s.number};
        // Two texts per cell keep the row in step with the headers: four periods make 1 + 2 × 4 =
        // 9 columns. A failure takes the diameter's place.
        for (const MultiPeriodCell &c : s.cells)
            row << c.flow << (c.ok() ? c.diameter : c.failure);
        t.rows << row;
    }
    return t;
}

namespace
{

// Why a period's run gave no diameter for the segment it stopped at.
QString failureText(const DetailCalcOutcome &outcome)
{
    switch (outcome.status) {
    case DetailCalcStatus::SegmentTooBig:
        return QStringLiteral("超出管径上限");
    case DetailCalcStatus::InputError:
        return outcome.balloonText;
    case DetailCalcStatus::Error:
    case DetailCalcStatus::Empty:
    case DetailCalcStatus::Ok:
        break;
    }
    // The cause is recognised by its wording, so this phrase must stay the same as in the
    // calculation's message; otherwise the longer box text is shown.
    return outcome.message.contains(QStringLiteral("没有对应的公式")) ? QStringLiteral("没有对应的公式")
                                                                      : outcome.boxText();
}

} // namespace

QString MultiPeriodResult::formulasText() const
{
    QStringList perPeriod;
    for (const DetailCalcOutcome &outcome : outcomes) {
        QStringList texts;
        for (const UsedFormula &u : outcome.usedFormulas)
            texts << (u.interpolated ? QStringLiteral("%1（%2）").arg(u.formula, u.note) : u.formula);
        perPeriod << texts.join(QStringLiteral("、"));
    }
    // Labels need one outcome per period. After a failed input there may be four periods but one
    // outcome, so the first text is returned unlabelled; value(0) gives an empty string when there
    // is none.
    if (perPeriod.isEmpty() || perPeriod.size() != periods.size() ||
        std::all_of(perPeriod.cbegin(), perPeriod.cend(),
                    [&](const QString &t) { return t == perPeriod.constFirst(); }))
        return perPeriod.value(0);
    QStringList parts;
    for (qsizetype p = 0; p < perPeriod.size(); ++p)
        parts << QStringLiteral("P=%1年：%2").arg(FormatGeneral(periods.at(p)), perPeriod.at(p));
    return parts.join(QStringLiteral("；"));
}

MultiPeriodResult CompareReturnPeriods(const SegmentTable &table, StormCalcEngine &engine,
                                       const CalcRequest &request, const QVector<double> &periods)
{
    MultiPeriodResult result;
    result.periods = periods;
    if (table.isEmpty() || periods.isEmpty()) {
        // One outcome with no segments is what inputFailed() recognises, so this case is reported
        // like a bad input.
        DetailCalcOutcome empty;
        empty.status = DetailCalcStatus::Empty;
        result.outcomes << empty;
        return result;
    }
    const int n = table.rowCount() - 1;
    QVector<MultiPeriodSegment> segments(n);
    for (int p = 0; p < periods.size(); ++p) {
        SegmentTable copy = table;
        const QString period = FloatToFixedStr(
            std::uint8_t(SegmentColumnOf(SegmentColumn::ReturnPeriod).decimals), periods.at(p));
        // Row 0 is no segment, hence the start at 1. Clearing the diameters also lets the test
        // below take an empty one as "not calculated".
        for (int r = 1; r <= n; ++r) {
            // Results of an earlier calculation must not stand in for this one's.
            for (const SegmentColumnInfo &c : SegmentColumns())
                if (!c.elevation && c.role == SegmentColumnRole::Result)
                    copy.setCell(r, c.column, QString());
            copy.setCell(r, SegmentColumn::ReturnPeriod, period);
        }
        DetailTotals totals;
        const DetailCalcOutcome outcome = MyCalcFuncDetail(copy, totals, engine, request);
        result.outcomes << outcome;
        // t1 or the default slope no number: the same for every period, nothing to compare.
        if (outcome.status == DetailCalcStatus::InputError && outcome.failedRow < 1) {
            // Segments gathered so far are dropped with the local list; result.segments stays
            // empty, which makes inputFailed() true.
            result.outcomes = {outcome};
            return result;
        }
        // With five segments and failedRow 3, rows 1 and 2 keep their results, row 3 gets the
        // reason, and rows 4 and 5 are marked as not calculated. ok() looks at failure alone, so
        // each branch without a diameter has to set it.
        for (int r = 1; r <= n; ++r) {
            MultiPeriodCell cell;
            const bool passed = (outcome.status == DetailCalcStatus::Ok || r < outcome.failedRow) &&
                                !copy.cell(r, SegmentColumn::DesignDiameter).isEmpty();
            if (passed) {
                cell.flow = copy.cell(r, SegmentColumn::DesignFlow);
                cell.diameter = copy.cell(r, SegmentColumn::DesignDiameter);
            } else if (r == outcome.failedRow) {
                cell.flow = copy.cell(r, SegmentColumn::DesignFlow); // a segment too big has its flow
                cell.failure = failureText(outcome);
            } else if (r > outcome.failedRow && outcome.failedRow >= 1) {
                cell.failure = QStringLiteral("未计算（上游管段未通过）");
            } else {
                cell.failure = outcome.boxText(); // the line failed before this segment's turn
            }
            segments[r - 1].number = copy.cell(r, SegmentColumn::Number);
            segments[r - 1].cells << cell;
        }
    }
    result.segments = segments;
    return result;
}
