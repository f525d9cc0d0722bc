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

const QStringList &SegmentTable::elevationHeaders()
{
    static const QStringList h = {
        QStringLiteral("上端地面标高m"),   QStringLiteral("下端地面标高m"), QStringLiteral("上端管内底标高m"),
        QStringLiteral("下端管内底标高m"), QStringLiteral("上端管顶标高m"), QStringLiteral("下端管顶标高m"),
        QStringLiteral("上端覆土m"),       QStringLiteral("下端覆土m"),     QStringLiteral("上端埋深m"),
        QStringLiteral("下端埋深m"),
    };
    return h;
}

const QStringList &SegmentTable::allHeaders()
{
    static const QStringList h = headers() + elevationHeaders();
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
    case SegmentField::GroundElevation:
        return QStringLiteral("[地面标高]");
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

static QStringList blankLevels()
{
    return QStringList(SegmentColumn::AllCount - SegmentColumn::Count, QString());
}

SegmentTable::SegmentTable()
{
    m_rows.append(headers());
    m_rows.append(blankRow());
    m_levels.resize(2);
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
    m_levels.resize(rows);
}

QString SegmentTable::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::AllCount)
        return {};
    if (column < SegmentColumn::Count)
        return m_rows.at(row).at(column);
    if (row == 0)
        return elevationHeaders().at(column - SegmentColumn::Count);
    const QStringList &levels = m_levels.at(row);
    return levels.isEmpty() ? QString() : levels.at(column - SegmentColumn::Count);
}

void SegmentTable::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::AllCount)
        return;
    if (column == SegmentColumn::Number)
        forgetNumbersFrom(row);
    if (column < SegmentColumn::Count) {
        m_rows[row][column] = text;
        return;
    }
    if (row == 0)
        return; // the header row's elevation names are fixed
    QStringList &levels = m_levels[row];
    if (levels.isEmpty()) {
        if (text.isEmpty())
            return;
        levels = blankLevels();
    }
    levels[column - SegmentColumn::Count] = text;
}

bool SegmentTable::hasElevations() const
{
    if (m_line.isSet())
        return true;
    for (int r = 1; r < m_levels.size(); ++r) {
        const QStringList &levels = m_levels.at(r);
        if (!levels.isEmpty() &&
            !levels.at(SegmentColumn::DownGround - SegmentColumn::Count).trimmed().isEmpty())
            return true;
    }
    return false;
}

QStringList SegmentTable::elevationCells(int row) const
{
    if (row == 0)
        return elevationHeaders();
    if (row < 0 || row >= m_levels.size() || m_levels.at(row).isEmpty())
        return blankLevels();
    return m_levels.at(row);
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
    // The ground elevation is optional: blank is none, anything else must be a number.
    double ground = 0;
    const bool hasGround = !entry.groundElevation.trimmed().isEmpty();
    if (result.failedField == SegmentField::None && hasGround && !checkField(entry.groundElevation, ground))
        result.failedField = SegmentField::GroundElevation;
    if (result.failedField != SegmentField::None)
        return result;

    const bool hasSelection = selectedRow >= 1 && selectedRow < rowCount() && !isEmpty();
    if (mode == SegmentEntryMode::Insert && !hasSelection)
        mode = SegmentEntryMode::Add;

    int target = -1;
    QString keptMaterial;
    switch (mode) {
    case SegmentEntryMode::Add:
        if (!m_rows.constLast().at(SegmentColumn::Number).trimmed().isEmpty()) {
            m_rows.append(blankRow());
            m_levels.append(QStringList());
        }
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
        m_levels.append(QStringList());
        for (int r = rowCount() - 1; r > target; --r) {
            for (int c = 1; c < SegmentColumn::Count; ++c)
                m_rows[r][c] = m_rows.at(r - 1).at(c);
            m_levels[r] = m_levels.at(r - 1);
        }
        break;
    }

    m_rows[target] = blankRow();
    m_levels[target].clear();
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
    if (hasGround)
        setCell(target, SegmentColumn::DownGround, FloatToFixedStr(3, ground));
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
    entry.groundElevation = cell(row, SegmentColumn::DownGround);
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
    for (int r = row; r < rowCount() - 1; ++r) {
        for (int c = 1; c < SegmentColumn::Count; ++c)
            m_rows[r][c] = m_rows.at(r + 1).at(c);
        m_levels[r] = m_levels.at(r + 1);
    }
    m_rows.removeLast();
    m_levels.removeLast();
    forgetNumbersFrom(rowCount());
    return true;
}

void SegmentTable::swapInputsAndResults(int a, int b)
{
    for (int c = 1; c < SegmentColumn::Count; ++c)
        std::swap(m_rows[a][c], m_rows[b][c]);
    std::swap(m_levels[a], m_levels[b]);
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
    m_levels.clear();
    m_levels.resize(2);
    m_line = LineElevation();
    m_numbered = 0;
}
