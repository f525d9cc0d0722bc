#include "detail/SegmentTable.h"

#include "common/NumberText.h"

#include <charconv>
#include <cmath>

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

namespace
{

using Row = QSharedDataPointer<SegmentRowData>;

// The header row, shared by every table.
const Row &headerRow()
{
    static const Row row = [] {
        Row r(new SegmentRowData);
        for (int c = 0; c < SegmentColumn::Count; ++c)
            r->cells[size_t(c)].text = SegmentTable::headers().at(c);
        return r;
    }();
    return row;
}

// A blank row: shared until a cell is written.
const Row &blankRow()
{
    static const Row row(new SegmentRowData);
    return row;
}

double powerOfTen(std::uint8_t n)
{
    static const std::array<double, 23> powers = [] {
        std::array<double, 23> p{};
        double v = 1;
        for (double &x : p) {
            x = v;
            v *= 10; // exact up to 10^22
        }
        return p;
    }();
    return powers[n];
}

QString cellText(const SegmentCell &c, int row)
{
    switch (c.kind) {
    case SegmentCell::Text:
        break;
    case SegmentCell::Fixed: {
        // The value is already rounded: written as FloatToFixedStr writes it.
        char buf[640];
        const auto res =
            std::to_chars(buf, buf + sizeof buf, c.value, std::chars_format::fixed, int(c.decimals));
        return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    }
    case SegmentCell::General:
        return FormatGeneral(c.value);
    case SegmentCell::Prefixed:
        return c.text + FormatGeneral(c.value);
    case SegmentCell::Positional:
        return QStringLiteral("%1-%2").arg(row).arg(row + 1);
    }
    return c.text;
}

// The plain decimal texts the table writes ("-12.345"), read without the general parser's cost;
// the conversion is correctly rounded like the general parser's, so the value is the same.
bool plainDecimal(const QString &text, double &v)
{
    char buf[32];
    const qsizetype n = text.size();
    if (n == 0 || n >= qsizetype(sizeof buf))
        return false;
    int digits = 0, points = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!(c == '-' && i == 0))
            return false;
        buf[i] = char(c);
    }
    if (digits == 0 || points > 1)
        return false;
    const auto [end, ec] = std::from_chars(buf, buf + n, v);
    return ec == std::errc() && end == buf + n;
}

bool isBlankText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

SegmentTable::SegmentTable()
{
    m_rows.append(headerRow());
    m_rows.append(blankRow());
}

void SegmentTable::setRowCount(int rows)
{
    if (rows < 1)
        rows = 1;
    if (m_rows.size() > rows)
        m_rows.resize(rows);
    forgetNumbersFrom(rows);
    m_rows.reserve(rows);
    while (m_rows.size() < rows)
        m_rows.append(blankRow());
}

const SegmentCell *SegmentTable::cellAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::AllCount)
        return nullptr;
    const SegmentRowData *d = m_rows.at(row).constData();
    if (column < SegmentColumn::Count)
        return &d->cells[size_t(column)];
    return d->levels.empty() ? nullptr : &d->levels[size_t(column - SegmentColumn::Count)];
}

SegmentCell *SegmentTable::writableCell(int row, int column)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::AllCount)
        return nullptr;
    if (column >= SegmentColumn::Count && row == 0)
        return nullptr; // the header row's elevation names are fixed
    if (column == SegmentColumn::Number)
        forgetNumbersFrom(row);
    SegmentRowData *d = m_rows[row].data();
    if (column < SegmentColumn::Count)
        return &d->cells[size_t(column)];
    if (d->levels.empty())
        d->levels.resize(size_t(SegmentColumn::AllCount - SegmentColumn::Count));
    return &d->levels[size_t(column - SegmentColumn::Count)];
}

QString SegmentTable::cell(int row, int column) const
{
    if (row == 0 && column >= SegmentColumn::Count && column < SegmentColumn::AllCount)
        return elevationHeaders().at(column - SegmentColumn::Count);
    const SegmentCell *c = cellAt(row, column);
    return c ? cellText(*c, row) : QString();
}

void SegmentTable::setCell(int row, int column, const QString &text)
{
    // A blank elevation cell of a row without any elevations stays unwritten.
    if (column >= SegmentColumn::Count && text.isEmpty() && row >= 0 && row < m_rows.size() &&
        m_rows.at(row).constData()->levels.empty())
        return;
    if (SegmentCell *c = writableCell(row, column))
        *c = SegmentCell{text, 0, SegmentCell::Text, 0};
}

void SegmentTable::setNumber(int row, int column, std::uint8_t n, double x)
{
    const double rounded = RoundHalfUp(n, x);
    if (!std::isfinite(rounded)) {
        setCell(row, column, FloatToFixedStr(n, x));
        return;
    }
    if (SegmentCell *c = writableCell(row, column))
        *c = SegmentCell{QString(), rounded, SegmentCell::Fixed, n};
}

void SegmentTable::setGeneral(int row, int column, double x, const QString &prefix)
{
    if (!std::isfinite(x)) {
        setCell(row, column, prefix + FormatGeneral(x));
        return;
    }
    if (SegmentCell *c = writableCell(row, column))
        *c = SegmentCell{prefix, x, prefix.isEmpty() ? SegmentCell::General : SegmentCell::Prefixed, 0};
}

bool SegmentTable::number(int row, int column, double &value) const
{
    const SegmentCell *c = cellAt(row, column);
    if (!c)
        return false;
    // Below 2^51 a value rounded to n decimals is written with those digits, and reading them
    // gives the value back; a whole number is written as it is.
    if (c->kind == SegmentCell::Fixed && c->decimals <= 22 &&
        std::fabs(c->value) * powerOfTen(c->decimals) < 2251799813685248.0) {
        value = c->value;
        return true;
    }
    if (c->kind == SegmentCell::General && std::fabs(c->value) < 1e15 && std::trunc(c->value) == c->value) {
        value = c->value;
        return true;
    }
    const QString text = cellText(*c, row);
    return plainDecimal(text, value) || ParseNumber(text, &value);
}

bool SegmentTable::isBlank(int row, int column) const
{
    if (row == 0 && column >= SegmentColumn::Count && column < SegmentColumn::AllCount)
        return false;
    const SegmentCell *c = cellAt(row, column);
    return !c || (c->kind == SegmentCell::Text && isBlankText(c->text));
}

QStringList SegmentTable::rowCells(int row) const
{
    QStringList cells;
    cells.reserve(SegmentColumn::Count);
    for (int c = 0; c < SegmentColumn::Count; ++c)
        cells.append(cell(row, c));
    return cells;
}

bool SegmentTable::sameRowCells(int row, const SegmentTable &other, int otherRow) const
{
    if (m_rows.at(row).constData() == other.m_rows.at(otherRow).constData() && row == otherRow)
        return true;
    for (int c = 0; c < SegmentColumn::Count; ++c)
        if (cell(row, c) != other.cell(otherRow, c))
            return false;
    return true;
}

bool SegmentTable::sameElevationCells(int row, const SegmentTable &other, int otherRow) const
{
    if (m_rows.at(row).constData() == other.m_rows.at(otherRow).constData())
        return true;
    return elevationCells(row) == other.elevationCells(otherRow);
}

bool SegmentTable::hasElevations() const
{
    if (m_line.isSet())
        return true;
    for (int r = 1; r < m_rows.size(); ++r)
        if (!m_rows.at(r).constData()->levels.empty() && !isBlank(r, SegmentColumn::DownGround))
            return true;
    return false;
}

QStringList SegmentTable::elevationCells(int row) const
{
    QStringList cells;
    cells.reserve(SegmentColumn::AllCount - SegmentColumn::Count);
    for (int c = SegmentColumn::Count; c < SegmentColumn::AllCount; ++c)
        cells.append(cell(row, c));
    return cells;
}

bool SegmentTable::isEmpty() const
{
    if (m_rows.size() < 2)
        return true;
    return m_rows.size() == 2 && isBlank(1, SegmentColumn::Number);
}

void SegmentTable::renumber()
{
    for (int r = std::max(1, m_numbered + 1); r < m_rows.size(); ++r)
        if (m_rows.at(r).constData()->cells[SegmentColumn::Number].kind != SegmentCell::Positional)
            m_rows[r]->cells[SegmentColumn::Number] = SegmentCell{QString(), 0, SegmentCell::Positional, 0};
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
        if (!isBlank(rowCount() - 1, SegmentColumn::Number))
            m_rows.append(blankRow());
        target = rowCount() - 1;
        break;
    case SegmentEntryMode::Modify:
        if (!hasSelection)
            return result; // nothing selected: nothing changes
        target = selectedRow;
        keptMaterial = cell(target, SegmentColumn::Material);
        break;
    case SegmentEntryMode::Insert:
        target = selectedRow;
        m_rows.append(blankRow());
        for (int r = rowCount() - 1; r > target; --r)
            copyInputsAndResults(r - 1, r);
        break;
    }

    m_rows[target] = blankRow();
    forgetNumbersFrom(target);
    renumber();

    setNumber(target, SegmentColumn::Length, 2,
              entry.lengthUnit == QLatin1String("km") ? length * 1000 : length);
    setNumber(target, SegmentColumn::OwnArea, 4, entry.areaUnit == QLatin1String("m2") ? area / 10000 : area);
    setNumber(target, SegmentColumn::ReturnPeriod, 1, period);
    setNumber(target, SegmentColumn::Runoff, 3, runoff);
    // A loaded segment whose material is not among the catalogue's names keeps it when modified
    // without choosing another one.
    setCell(target, SegmentColumn::Material, entry.material.isEmpty() ? keptMaterial : entry.material);
    setNumber(target, SegmentColumn::Slope, 1, slope);
    if (hasGround)
        setNumber(target, SegmentColumn::DownGround, 3, ground);
    result.row = target;
    return result;
}

bool SegmentTable::entryForModify(int row, SegmentEntry &entry) const
{
    if (row < 1 || row >= rowCount() || isEmpty())
        return false;
    const QStringList cells = rowCells(row);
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
    for (int r = row; r < rowCount() - 1; ++r)
        copyInputsAndResults(r + 1, r);
    m_rows.removeLast();
    forgetNumbersFrom(rowCount());
    return true;
}

// Whether a row's number cell is its positional number: the row can then take another row's
// cells by sharing them.
static bool numberedByPosition(const SegmentRowData *d)
{
    return d->cells[SegmentColumn::Number].kind == SegmentCell::Positional;
}

void SegmentTable::copyInputsAndResults(int from, int to)
{
    if (numberedByPosition(m_rows.at(from).constData()) && numberedByPosition(m_rows.at(to).constData())) {
        m_rows[to] = m_rows.at(from);
        return;
    }
    SegmentRowData *d = m_rows[to].data();
    const SegmentRowData *s = m_rows.at(from).constData();
    for (int c = 1; c < SegmentColumn::Count; ++c)
        d->cells[size_t(c)] = s->cells[size_t(c)];
    d->levels = s->levels;
}

void SegmentTable::swapInputsAndResults(int a, int b)
{
    if (numberedByPosition(m_rows.at(a).constData()) && numberedByPosition(m_rows.at(b).constData())) {
        std::swap(m_rows[a], m_rows[b]);
        return;
    }
    SegmentRowData *x = m_rows[a].data();
    SegmentRowData *y = m_rows[b].data();
    for (int c = 1; c < SegmentColumn::Count; ++c)
        std::swap(x->cells[size_t(c)], y->cells[size_t(c)]);
    std::swap(x->levels, y->levels);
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
    m_line = LineElevation();
    m_numbered = 0;
}
