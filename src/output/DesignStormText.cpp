/*
 * Turns a computed Hyetograph into text for people and for models. For people, the caption, notes,
 * steps and summary are gathered as rows in HyetographTextRows, and the workbook, tab text and CSV
 * all start from those rows, so the three carry the same figures. For models, the steps go
 * straight into CR LF lines with the intensity in mm/h. Nothing is kept between calls.
 */
#include "output/DesignStormText.h"

#include "calc/IntensityTable.h"
#include "common/NumberText.h"
#include "output/IntensityTableXlsx.h"

#include <cmath>

QStringList HyetographHeader()
{
    return {QStringLiteral("开始(min)"), QStringLiteral("结束(min)"), QStringLiteral("雨量(mm)"),
            QStringLiteral("雨强(mm/min)"), QStringLiteral("雨强(mm/h)")};
}

QStringList HyetographStepTexts(const HyetographStep &step)
{
    return {FormatGeneral(step.start), FormatGeneral(step.end), FloatToFixedStr(3, step.depth),
            FloatToFixedStr(3, step.iMmMin), FloatToFixedStr(2, step.iMmH)};
}

QList<QStringList> HyetographSummaryRows(const Hyetograph &storm)
{
    return {{QStringLiteral("总雨量(mm)"), FloatToFixedStr(2, storm.total)},
            {QStringLiteral("峰值雨强(mm/h)"), FloatToFixedStr(2, storm.peakMmH)},
            {QStringLiteral("峰值时刻(min)"), FormatGeneral(storm.peakTime)}};
}

QList<QStringList> HyetographTextRows(const Hyetograph &storm)
{
    QList<QStringList> rows;
    rows << QStringList{storm.province + QLatin1Char('-') + storm.caption()};
    rows << QStringList{storm.rNote()};
    for (const QString &formula : storm.formulas)
        rows << QStringList{QStringLiteral("公式：") + formula};
    rows << HyetographHeader();
    for (const HyetographStep &s : storm.steps)
        rows << HyetographStepTexts(s);
    rows << QStringList{};
    rows << HyetographSummaryRows(storm);
    return rows;
}

// Has to follow the row order of HyetographTextRows: caption at index 0, r line at 1, formulas
// from 2 on, so two formulas put the header at index 4. HyetographXlsxBytes passes this index on
// to mark the header row, so a row added above the header must be counted here too.
int HyetographHeaderRow(const Hyetograph &storm)
{
    return 2 + int(storm.formulas.size());
}

QByteArray HyetographXlsxBytes(const Hyetograph &storm)
{
    return BuildRowsXlsx(QStringLiteral("设计暴雨雨型"), HyetographTextRows(storm),
                         HyetographHeaderRow(storm));
}

QString HyetographTabText(const Hyetograph &storm)
{
    return RowsAsTabText(HyetographTextRows(storm));
}

QByteArray HyetographCsvBytes(const Hyetograph &storm)
{
    return RowsAsCsvBytes(HyetographTextRows(storm));
}

QString SwmmSeriesName(const Hyetograph &storm)
{
    // The decimal point in P becomes an underscore: P = 0.5 with 120 minutes gives
    // "Chicago_P0_5_T120".
    QString P = FormatGeneral(storm.P);
    P.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("Chicago_P%1_T%2").arg(P, FormatGeneral(storm.duration));
}

QString SwmmClockText(double minutes)
{
    // Rounding comes before the split, so the minutes part cannot reach 60: 59.6 becomes 60 and
    // then "1:00". Hours are not wrapped at a day, so 1500 gives "25:00".
    const long long m = std::llround(minutes);
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString HyetographSwmmText(const Hyetograph &storm)
{
    // The gage line and the time series lines share this one string; SWMM links the gage to its
    // series by that name.
    const QString series = SwmmSeriesName(storm);
    const QString gage = QStringLiteral("RG_") + series;
    const QString crlf = QStringLiteral("\r\n");
    // Both sections are ASCII: a model reads the file byte by byte.
    QString text;
    text += QStringLiteral(";;Chicago design storm: P=%1 a, T=%2 min, step %3 min, r=%4, total %5 mm")
                .arg(FormatGeneral(storm.P), FormatGeneral(storm.duration), FormatGeneral(storm.step),
                     FormatGeneral(storm.r), FloatToFixedStr(2, storm.total)) +
            crlf;
    text += QStringLiteral(";;Rain units MM/HR: use metric FLOW_UNITS (CMS, LPS or MLD) in [OPTIONS]") + crlf;
    text += crlf + QStringLiteral("[RAINGAGES]") + crlf;
    text += QStringLiteral(";;Name           Format    Interval SCF      Source") + crlf;
    text += QStringLiteral("%1 INTENSITY %2 1.0 TIMESERIES %3").arg(gage, SwmmClockText(storm.step), series) +
            crlf;
    text += crlf + QStringLiteral("[TIMESERIES]") + crlf;
    text += QStringLiteral(";;Name           Date       Time       Value") + crlf;
    // A value holds for the gage's interval from its start, so end times are not written.
    for (const HyetographStep &s : storm.steps)
        text +=
            QStringLiteral("%1 %2 %3").arg(series, SwmmClockText(s.start), FloatToFixedStr(3, s.iMmH)) + crlf;
    return text;
}

QString HyetographTwoColumnText(const Hyetograph &storm)
{
    QString text;
    for (const HyetographStep &s : storm.steps)
        text +=
            FormatGeneral(s.start) + QLatin1Char('\t') + FloatToFixedStr(3, s.iMmH) + QStringLiteral("\r\n");
    return text;
}
