/*
 * Prepares the comparison of return periods for the calculation sheet and decides whether an
 * earlier comparison still fits a line. The table takes its texts from the result's sheetTable and
 * adds narrow headers, grey marks and a note. The check compares two requests and their segments
 * input by input, stopping at the first difference.
 */
#include "output/MultiPeriodSheet.h"

#include "calc/InputRules.h"
#include "calc/StormCalcEngine.h"
#include "common/NumberText.h"
#include "detail/SegmentTable.h"

namespace
{
// "P=2年 设计流量L/s" → "P=2年\n设计流量\nL/s": narrow columns, so that many periods fit across.
QString StackedHeader(const QString &header)
{
    QStringList lines;
    for (const QString &part : header.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Counts the Chinese characters at the start of the part. "设计流量L/s" has 4 of 7, so it
        // breaks into "设计流量" and "L/s"; "P=2年" has none at its start and stays whole, as does a
        // part made up of nothing else.
        qsizetype i = 0;
        while (i < part.size() && part.at(i).unicode() >= 0x4E00 && part.at(i).unicode() <= 0x9FFF)
            ++i;
        if (i > 0 && i < part.size())
            lines << part.left(i) << part.mid(i);
        else
            lines << part;
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

CalcSheetTable ComparisonSheetTable(const MultiPeriodResult &result)
{
    const TextTable text = result.sheetTable();
    CalcSheetTable t;
    t.title = text.title;
    for (const QString &h : text.headers)
        t.headers << StackedHeader(h);
    bool anyShaded = false;
    for (qsizetype s = 0; s < text.rows.size(); ++s) {
        t.rows << text.rows.at(s);
        QVector<bool> shade(text.rows.at(s).size(), false);
        // Column 0 belongs to the segment and each period takes two columns, the diameter being
        // the second: period 1 has it in column 4. Period 0 is the reference and is not shaded.
        // The size check guards against rows shorter than the periods need.
        for (int p = 1; p < result.periods.size(); ++p) {
            const qsizetype c = 2 + 2 * qsizetype(p);
            if (c < shade.size() && result.differsFromFirst(int(s), p))
                shade[c] = anyShaded = true;
        }
        t.shaded << shade;
    }
    // An empty list of periods leaves the note empty, and first() below needs at least one.
    if (!result.periods.isEmpty()) {
        t.note = QStringLiteral("重现期：%1年").arg(PeriodListText(result.periods));
        if (anyShaded)
            t.note +=
                QStringLiteral("；灰底：设计管径与P=%1年的不同").arg(FormatGeneral(result.periods.first()));
    }
    return t;
}

bool SameComparedLine(const SegmentTable &a, const CalcRequest &ra, const SegmentTable &b,
                      const CalcRequest &rb)
{
    if (ra.pipeMaterial != rb.pipeMaterial || ra.chk_CalcByInner != rb.chk_CalcByInner ||
        ra.province != rb.province || ra.city != rb.city || ra.formulaIndex != rb.formulaIndex)
        return false;
    // Inputs are compared as typed, so "0.3" and "0.30" count as different.
    for (InputField f :
         {InputField::RepeatYear, InputField::StormTime, InputField::FlowArea, InputField::RunoffCoefficient,
          InputField::HengGuanPoDu, InputField::PipeNum, InputField::FlowK, InputField::XuanDiaoGuanPoDu}) {
        const QString FieldTexts::*text = InputFieldOf(f).text;
        if (FieldReadInMode(f, CalcMode::OutdoorDetailed) && ra.fields.*text != rb.fields.*text)
            return false;
    }
    // An empty table matches nothing, not even another empty one.
    if (a.isEmpty() || b.isEmpty() || a.rowCount() != b.rowCount())
        return false;
    // What the segments bring but their return period, which the comparison sets.
    for (int r = 1; r < a.rowCount(); ++r)
        for (const SegmentColumnInfo &c : SegmentColumns())
            if (!c.elevation && c.role != SegmentColumnRole::Result &&
                c.column != SegmentColumn::ReturnPeriod && a.cell(r, c.column) != b.cell(r, c.column))
                return false;
    return true;
}
