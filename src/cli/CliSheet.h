#pragma once
// The calculation sheet options shared by calc and detail: --pdf FILE and the title block
// (--project, --designer, --checker, --date).
#include "output/CalcSheet.h"

#include <QString>
#include <QStringList>
#include <functional>

class CliArgs;

namespace CliSheet
{
QStringList OptionNames();
// The options' help lines.
QString OptionsHelp();
// Checks the options before anything is calculated: false with a message for a --pdf name that
// is no file, or a title-block option without --pdf (or, withWorkbook, without --xlsx either:
// the workbook carries the same title block).
bool Check(const CliArgs &args, QString &usage, bool withWorkbook = false);
// The title block of the options; the date defaults to today (yyyy-MM-dd).
CalcSheetInfo Info(const CliArgs &args);
// Builds the sheet and writes it to --pdf's file; prints "出错：" and the message and returns
// CliExit::Error when it cannot, else CliExit::Done.
int Write(const CliArgs &args, const std::function<CalcSheet(const CalcSheetInfo &)> &build);
} // namespace CliSheet
