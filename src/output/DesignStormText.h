#pragma once
// The design storm written for people and for models: the table (clipboard, CSV, workbook, the
// command line), the [RAINGAGES] and [TIMESERIES] sections of a SWMM 5 input file, and a plain
// two-column time/intensity text.
#include "calc/DesignStorm.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The step table's header: "开始(min)", "结束(min)", "雨量(mm)", "雨强(mm/min)", "雨强(mm/h)".
QStringList HyetographHeader();
// One step as the table shows it: times in general form, depth and mm/min with 3 decimals, mm/h with 2.
QStringList HyetographStepTexts(const HyetographStep &step);
// The summary lines: total depth, peak intensity, peak time (label, value).
QList<QStringList> HyetographSummaryRows(const Hyetograph &storm);
// Caption, the r line, the formula lines, the header, one row per step, a blank row, the summary.
QList<QStringList> HyetographTextRows(const Hyetograph &storm);
// The index of the header among the rows.
int HyetographHeaderRow(const Hyetograph &storm);
// The rows as a one-sheet workbook, numbers as numbers. Throws RlError.
QByteArray HyetographXlsxBytes(const Hyetograph &storm);
// The rows tab-separated, lines ending "\n" (the clipboard).
QString HyetographTabText(const Hyetograph &storm);
// The rows as CSV: UTF-8 with BOM, CR LF, fields quoted where needed.
QByteArray HyetographCsvBytes(const Hyetograph &storm);

// The SWMM 5 name of the storm's time series ("Chicago_P5_T120").
QString SwmmSeriesName(const Hyetograph &storm);
// "[RAINGAGES]" with one gage of format INTENSITY at the step's interval reading the series, and
// "[TIMESERIES]" with one line per step: its start in hours:minutes and its intensity in mm/h.
// ASCII only, CR LF.
QString HyetographSwmmText(const Hyetograph &storm);
// One line per step: its start in minutes and its intensity in mm/h, tab-separated, CR LF.
QString HyetographTwoColumnText(const Hyetograph &storm);
// "h:mm" for minutes (0:05, 1:30, 24:00).
QString SwmmClockText(double minutes);
