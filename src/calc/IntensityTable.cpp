/*
 * Builds a grid of storm intensities, one engine run per pair of duration and return period, and
 * turns it into text for display, the clipboard or a CSV file. Lists typed by the user are parsed,
 * sorted and freed of duplicates first. The points lie in one flat sequence, row by row, and the
 * builder and the accessor must agree on that order. Both text forms start from the same rows, so
 * a change of layout reaches them together.
 */
#include "calc/IntensityTable.h"

#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "common/SaveFile.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

QString IntensityUnitKey(IntensityUnit unit)
{
    switch (unit) {
    case IntensityUnit::MmMin:
        return QStringLiteral("mmmin");
    case IntensityUnit::MmH:
        return QStringLiteral("mmh");
    case IntensityUnit::LsHa:
        break;
    }
    // LsHa leaves the switch to end here, so the function returns a key for a value outside the
    // enum too.
    return QStringLiteral("ls");
}

QString IntensityUnitSymbol(IntensityUnit unit)
{
    return unit == IntensityUnit::LsHa ? QStringLiteral("q") : QStringLiteral("i");
}

QString IntensityUnitText(IntensityUnit unit)
{
    switch (unit) {
    case IntensityUnit::MmMin:
        return QStringLiteral("mm/min");
    case IntensityUnit::MmH:
        return QStringLiteral("mm/h");
    case IntensityUnit::LsHa:
        break;
    }
    return QStringLiteral("L/(s·ha)");
}

QString IntensityUnitCaption(IntensityUnit unit)
{
    return IntensityUnitSymbol(unit) + QLatin1Char(' ') + IntensityUnitText(unit);
}

// Tries each unit's own key, so the two directions cannot drift apart; a new unit must join this
// list. The match is exact, case included, and *unit stays untouched when nothing matches.
bool IntensityUnitFromKey(const QString &key, IntensityUnit *unit)
{
    for (IntensityUnit u : {IntensityUnit::LsHa, IntensityUnit::MmMin, IntensityUnit::MmH}) {
        if (key == IntensityUnitKey(u)) {
            *unit = u;
            return true;
        }
    }
    return false;
}

// Picks one of the three figures the run delivered and converts nothing. A point without a value
// gives 0 here, so check ok() first.
double IntensityIn(const IntensityPoint &point, IntensityUnit unit)
{
    switch (unit) {
    case IntensityUnit::MmMin:
        return point.iMmMin;
    case IntensityUnit::MmH:
        return point.iMmH;
    case IntensityUnit::LsHa:
        break;
    }
    return point.q;
}

QList<double> DefaultTablePeriods()
{
    return {1, 2, 3, 5, 10, 20, 30, 50, 100};
}

QList<double> DefaultTableDurations()
{
    return {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
}

// Throws RlError at the first item that is no number or lies outside min to max, both ends
// allowed; what names the quantity in the message. "10, 5；5" gives 5 and 10.
QList<double> ParseTableValues(const QString &text, double min, double max, const QString &what)
{
    static const QRegularExpression separators(QStringLiteral("[,，、;；\\s]+"));
    const QStringList items = text.split(separators, Qt::SkipEmptyParts);
    if (items.isEmpty())
        throw RlError(QStringLiteral("%1的列表是空的").arg(what));
    QList<double> values;
    for (const QString &item : items) {
        double v = 0;
        if (!ParseNumber(item, &v))
            throw RlError(QStringLiteral("%1“%2”不是数值").arg(what, item));
        if (v < min || v > max)
            throw RlError(QStringLiteral("%1“%2”超出范围（%3～%4）")
                              .arg(what, item, FormatGeneral(min), FormatGeneral(max)));
        values << v;
    }
    // std::unique drops only neighbouring equals, so the sort must come first.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// Joins with a comma and a space, both of which ParseTableValues accepts as separators.
QString TableValuesText(const QList<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << FormatGeneral(v);
    return texts.join(QStringLiteral(", "));
}

// Rows are durations, columns are periods: with 9 periods, row 2 and column 1 give index 2 * 9 + 1
// = 19. A column equal to the number of periods would land on the next row's first point.
const IntensityPoint &IntensityTable::at(int row, int column) const
{
    return points.at(size_t(row) * size_t(periods.size()) + size_t(column));
}

bool IntensityTable::anyValue() const
{
    return std::any_of(points.begin(), points.end(), [](const IntensityPoint &p) { return p.ok(); });
}

// The check for an empty table is needed because all_of is true on an empty range.
bool IntensityTable::allNoFormula() const
{
    return !points.empty() && std::all_of(points.begin(), points.end(), [](const IntensityPoint &p) {
        return p.status == IntensityPoint::Status::NoFormula;
    });
}

// Points into the table itself, so the result is valid only while the table lives and its points
// stay unchanged.
const IntensityPoint *IntensityTable::firstError() const
{
    for (const IntensityPoint &p : points)
        if (p.status == IntensityPoint::Status::Error)
            return &p;
    return nullptr;
}

QString IntensityTable::commonFormula() const
{
    QString formula;
    for (const IntensityPoint &p : points) {
        if (!p.ok())
            continue;
        // A single table look-up, which has no formula text, or a second, different formula means
        // there is no common one. Points without a value were skipped above and do not count
        // against it.
        if (p.formula.isEmpty() || (!formula.isEmpty() && p.formula != formula))
            return {};
        formula = p.formula;
    }
    return formula;
}

// Gathers the gaps by period, one note each: P=100 missing at 5 and 10 minutes reads
// "P=100年：t=5、10min 没有对应的公式". Failures follow, one note per distinct message.
QStringList IntensityTable::notes() const
{
    QStringList notes;
    for (int c = 0; c < periods.size(); ++c) {
        QStringList missing;
        for (int r = 0; r < durations.size(); ++r)
            if (at(r, c).status == IntensityPoint::Status::NoFormula)
                missing << FormatGeneral(durations.at(r));
        if (!missing.isEmpty())
            notes << QStringLiteral("%1：t=%2min 没有对应的公式")
                         .arg(periodHeader(periods.at(c)), missing.join(QStringLiteral("、")));
    }
    // A failure is told once, at the first point it happened.
    QStringList told;
    // Goes row by row, the order in which the points were computed, so the point named is the
    // earliest one with that message.
    for (int r = 0; r < durations.size(); ++r) {
        for (int c = 0; c < periods.size(); ++c) {
            const IntensityPoint &p = at(r, c);
            if (p.status != IntensityPoint::Status::Error || told.contains(p.message))
                continue;
            told << p.message;
            notes << QStringLiteral("%1 t=%2min：%3")
                         .arg(periodHeader(periods.at(c)), FormatGeneral(durations.at(r)), p.message);
        }
    }
    return notes;
}

// A point without a value gives an empty cell, which keeps it apart from a computed 0.00.
QString IntensityTable::cellText(int row, int column, IntensityUnit unit) const
{
    const IntensityPoint &p = at(row, column);
    return p.ok() ? FloatToFixedStr(2, IntensityIn(p, unit)) : QString();
}

QString IntensityTable::periodHeader(double P)
{
    return QStringLiteral("P=%1年").arg(FormatGeneral(P));
}

QString IntensityTable::durationHeader(double t)
{
    return FormatGeneral(t);
}

QString IntensityTable::cornerHeader()
{
    return QStringLiteral("t(min)");
}

QString IntensityTable::caption(IntensityUnit unit) const
{
    return QStringLiteral("%1-%2 暴雨强度 %3 (%4)")
        .arg(province, city, IntensityUnitSymbol(unit), IntensityUnitText(unit));
}

// Rows differ in length: caption, formula and notes have one cell, the header and the data rows
// one more than there are periods. The formula row appears only when all values share one formula,
// so the header's position is not fixed.
QList<QStringList> IntensityTable::textRows(IntensityUnit unit) const
{
    QList<QStringList> rows;
    rows << QStringList{caption(unit)};
    const QString formula = commonFormula();
    if (!formula.isEmpty())
        rows << QStringList{QStringLiteral("公式：") + formula};
    QStringList header{cornerHeader()};
    for (double P : periods)
        header << periodHeader(P);
    rows << header;
    for (int r = 0; r < durations.size(); ++r) {
        QStringList row{durationHeader(durations.at(r))};
        for (int c = 0; c < periods.size(); ++c)
            row << cellText(r, c, unit);
        rows << row;
    }
    const QStringList gaps = notes();
    if (!gaps.isEmpty()) {
        // An empty list joins to an empty string and so becomes a blank line in both text forms.
        rows << QStringList{};
        for (const QString &note : gaps)
            rows << QStringList{QStringLiteral("注：") + note};
    }
    return rows;
}

QString RowsAsTabText(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

QString IntensityTable::tabText(IntensityUnit unit) const
{
    return RowsAsTabText(textRows(unit));
}

// Quotes a field only when a comma, quote or line break would split it, doubling the quotes
// inside: a"b becomes "a""b".
static QString csvField(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray RowsAsCsvBytes(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &f : row)
            fields << csvField(f);
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding; without it the Chinese text may be misread.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray IntensityTable::csvBytes(IntensityUnit unit) const
{
    return RowsAsCsvBytes(textRows(unit));
}

IntensityTable BuildIntensityTable(StormCalcEngine &engine, const CalcRequest &context,
                                   const QList<double> &periods, const QList<double> &durations)
{
    IntensityTable table;
    table.province = context.province;
    table.city = context.city;
    table.periods = periods;
    table.durations = durations;
    table.points.reserve(size_t(periods.size()) * size_t(durations.size()));
    // Durations must be the outer loop, since at() counts a whole row of periods per duration.
    // IntensityAt reports a failed run inside its point, so one bad pair still leaves the others
    // computed and the indexes in step.
    for (double t : durations)
        for (double P : periods)
            table.points.push_back(engine.IntensityAt(context, P, t));
    return table;
}

void WriteExportFile(const QString &path, const QByteArray &bytes)
{
    SaveFileBytes(path, bytes, QStringLiteral("无法写入文件：%1（%2）"));
}
