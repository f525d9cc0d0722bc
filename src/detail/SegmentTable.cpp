#include "detail/SegmentTable.h"

#include "common/NumberText.h"

const QStringList &SegmentTable::headers()
{
    static const QStringList h = {
        QStringLiteral("管段编号"),     QStringLiteral("管段长度m"),      QStringLiteral("本段面积ha"),
        QStringLiteral("转输面积ha"),   QStringLiteral("重现期Y"),        QStringLiteral("汇流时间min"),
        QStringLiteral("管内时间min"),  QStringLiteral("暴雨强度L/s.ha"), QStringLiteral("径流系数"),
        QStringLiteral("平均径流系数"), QStringLiteral("单位流量L/s.ha"), QStringLiteral("设计流量L/s"),
        QStringLiteral("管道材质"),     QStringLiteral("设计管径"),       QStringLiteral("计算内径mm"),
        QStringLiteral("管道坡度‰"),    QStringLiteral("流速m/s"),        QStringLiteral("排水能力L/s"),
        QStringLiteral("管道坡降m"),
    };
    return h;
}

QString SegmentFieldName(SegmentField field)
{
    switch (field) {
    case SegmentField::Length:
        return QStringLiteral("[管段长度]");
    case SegmentField::Area:
        return QStringLiteral("[汇水面积]");
    case SegmentField::Runoff:
        return QStringLiteral("[径流系数]");
    case SegmentField::Slope:
        return QStringLiteral("[管段坡度]");
    case SegmentField::ReturnPeriod:
        return QStringLiteral("[重现期]");
    case SegmentField::None:
        break;
    }
    return {};
}

QString SegmentFieldMessage(SegmentField field)
{
    return QStringLiteral("出错：") + SegmentFieldName(field) + QStringLiteral("数值有误，请检查！");
}

static QStringList blankRow()
{
    QStringList row;
    row.reserve(SegmentColumn::Count);
    for (int c = 0; c < SegmentColumn::Count; ++c)
        row.append(QString());
    return row;
}

SegmentTable::SegmentTable()
{
    m_rows.append(headers());
    m_rows.append(blankRow());
}

void SegmentTable::setRowCount(int rows)
{
    if (rows < 1)
        rows = 1;
    while (m_rows.size() > rows)
        m_rows.removeLast();
    forgetNumbersFrom(rows);
    m_rows.reserve(rows);
    while (m_rows.size() < rows)
        m_rows.append(blankRow());
}

QString SegmentTable::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::Count)
        return {};
    return m_rows.at(row).at(column);
}

void SegmentTable::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::Count)
        return;
    if (column == SegmentColumn::Number)
        forgetNumbersFrom(row);
    m_rows[row][column] = text;
}

bool SegmentTable::isEmpty() const
{
    if (m_rows.size() < 2)
        return true;
    return m_rows.size() == 2 && m_rows.at(1).at(SegmentColumn::Number).trimmed().isEmpty();
}

void SegmentTable::renumber()
{
    for (int r = std::max(1, m_numbered + 1); r < m_rows.size(); ++r)
        m_rows[r][SegmentColumn::Number] = QStringLiteral("%1-%2").arg(r).arg(r + 1);
    m_numbered = int(m_rows.size()) - 1;
}

// Reads a dialog field as the dialog does: a number, rewritten at once in general form.
static bool checkField(QString &text, double &value)
{
    if (!ParseNumber(text, &value))
        return false;
    text = FormatGeneral(value);
    return true;
}

SegmentEntryResult SegmentTable::acceptEntry(SegmentEntryMode mode, int selectedRow, SegmentEntry &entry)
{
    SegmentEntryResult result;
    double length = 0, area = 0, runoff = 0, slope = 0, period = 0;
    if (!checkField(entry.length, length))
        result.failedField = SegmentField::Length;
    else if (!checkField(entry.area, area))
        result.failedField = SegmentField::Area;
    else if (!checkField(entry.runoff, runoff))
        result.failedField = SegmentField::Runoff;
    else if (!checkField(entry.slope, slope))
        result.failedField = SegmentField::Slope;
    // The return period is checked last, after the four fields the dialog always rewrote, so
    // that a row is never left half written by a period that is no number.
    else if (!ParseNumber(entry.returnPeriod, &period))
        result.failedField = SegmentField::ReturnPeriod;
    if (result.failedField != SegmentField::None)
        return result;

    const bool hasSelection = selectedRow >= 1 && selectedRow < rowCount() && !isEmpty();
    if (mode == SegmentEntryMode::Insert && !hasSelection)
        mode = SegmentEntryMode::Add;

    int target = -1;
    QString keptMaterial;
    switch (mode) {
    case SegmentEntryMode::Add:
        if (!m_rows.constLast().at(SegmentColumn::Number).trimmed().isEmpty())
            m_rows.append(blankRow());
        target = rowCount() - 1;
        break;
    case SegmentEntryMode::Modify:
        if (!hasSelection)
            return result; // nothing selected: nothing changes
        target = selectedRow;
        keptMaterial = m_rows.at(target).at(SegmentColumn::Material);
        break;
    case SegmentEntryMode::Insert:
        target = selectedRow;
        m_rows.append(blankRow());
        for (int r = rowCount() - 1; r > target; --r)
            for (int c = 1; c < SegmentColumn::Count; ++c)
                m_rows[r][c] = m_rows.at(r - 1).at(c);
        break;
    }

    m_rows[target] = blankRow();
    forgetNumbersFrom(target);
    renumber();

    QStringList &row = m_rows[target];
    row[SegmentColumn::Length] =
        FloatToFixedStr(2, entry.lengthUnit == QLatin1String("km") ? length * 1000 : length);
    row[SegmentColumn::OwnArea] =
        FloatToFixedStr(4, entry.areaUnit == QLatin1String("m2") ? area / 10000 : area);
    row[SegmentColumn::ReturnPeriod] = FloatToFixedStr(1, period);
    row[SegmentColumn::Runoff] = FloatToFixedStr(3, runoff);
    // A loaded segment whose material is not among the catalogue's names keeps it when modified
    // without choosing another one.
    row[SegmentColumn::Material] = entry.material.isEmpty() ? keptMaterial : entry.material;
    row[SegmentColumn::Slope] = FloatToFixedStr(1, slope);
    result.row = target;
    return result;
}

bool SegmentTable::entryForModify(int row, SegmentEntry &entry) const
{
    if (row < 1 || row >= rowCount() || isEmpty())
        return false;
    const QStringList &cells = m_rows.at(row);
    double v = 0;
    if (entry.lengthUnit == QLatin1String("km") && ParseNumber(cells.at(SegmentColumn::Length), &v))
        entry.length = FormatGeneral(v / 1000);
    else
        entry.length = cells.at(SegmentColumn::Length);
    if (entry.areaUnit == QLatin1String("m2") && ParseNumber(cells.at(SegmentColumn::OwnArea), &v))
        entry.area = FormatGeneral(v * 10000);
    else
        entry.area = cells.at(SegmentColumn::OwnArea);
    entry.runoff = cells.at(SegmentColumn::Runoff);
    entry.returnPeriod = cells.at(SegmentColumn::ReturnPeriod);
    entry.slope = cells.at(SegmentColumn::Slope);
    entry.material = cells.at(SegmentColumn::Material);
    return true;
}

bool SegmentTable::deleteRow(int row)
{
    if (row < 1 || row >= rowCount() || isEmpty())
        return false;
    if (rowCount() == 2) {
        // The only segment: back to the fresh table rather than a header row alone.
        clearAll();
        return true;
    }
    for (int r = row; r < rowCount() - 1; ++r)
        for (int c = 1; c < SegmentColumn::Count; ++c)
            m_rows[r][c] = m_rows.at(r + 1).at(c);
    m_rows.removeLast();
    forgetNumbersFrom(rowCount());
    return true;
}

void SegmentTable::swapInputsAndResults(int a, int b)
{
    for (int c = 1; c < SegmentColumn::Count; ++c)
        std::swap(m_rows[a][c], m_rows[b][c]);
}

int SegmentTable::moveRowUp(int row)
{
    if (row <= 1 || row >= rowCount() || isEmpty())
        return -1;
    swapInputsAndResults(row - 1, row);
    return row - 1;
}

int SegmentTable::moveRowDown(int row)
{
    if (row < 1 || row >= rowCount() - 1 || isEmpty())
        return -1;
    swapInputsAndResults(row, row + 1);
    return row + 1;
}

void SegmentTable::clearAll()
{
    m_rows.resize(1);
    m_rows.append(blankRow());
    m_numbered = 0;
}
