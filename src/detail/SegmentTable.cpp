/*
 * Keeps segment rows as shared blocks of typed cells and makes a cell's text from its kind and
 * number when a caller asks for it. Reads go through rowData and cellText; cell writes go through
 * writableRow, which detaches the row from other tables and lowers m_numbered when the number cell
 * may change. acceptEntry checks the dialog's fields first, then makes room, blanks the target
 * row, renumbers and writes the values. Inserting, deleting and moving rows shift these blocks and
 * call the matching relink function, because the links are stored by row in m_links, outside the
 * blocks.
 */
#include "detail/SegmentTable.h"

#include "common/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
// Keeps the order of SegmentColumns(). headerRow() and cell() index the lists by column number, so
// that order has to agree with the SegmentColumn constants.
QStringList headersOf(bool elevation)
{
    QStringList h;
    for (const SegmentColumnInfo &c : SegmentColumns())
        if (c.elevation == elevation)
            h << c.header();
    return h;
}
} // namespace

const QStringList &SegmentTable::headers()
{
    static const QStringList h = headersOf(false);
    return h;
}

const QStringList &SegmentTable::elevationHeaders()
{
    static const QStringList h = headersOf(true);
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

// A linear search, as a row holds few texts. The reference points into texts and goes stale once
// texts is changed; the static null text gives a missing entry something to refer to.
const QString &SegmentRowData::textOf(int column) const
{
    static const QString none;
    for (const auto &[c, text] : texts)
        if (c == column)
            return text;
    return none;
}

// Replaces an existing entry in place, so a column has at most one text and textOf finds the
// current one.
void SegmentRowData::setText(int column, const QString &text)
{
    for (auto &[c, t] : texts)
        if (c == column) {
            t = text;
            return;
        }
    texts.emplace_back(column, text);
}

void SegmentRowData::dropText(int column)
{
    texts.erase(
        std::remove_if(texts.begin(), texts.end(), [column](const auto &t) { return t.first == column; }),
        texts.end());
}

namespace
{

using Row = QSharedDataPointer<SegmentRowData>;
using Kind = SegmentRowData::Kind;

// The header row, shared by every table.
const Row &headerRow()
{
    static const Row row = [] {
        Row r(new SegmentRowData);
        // The elevation columns stay Blank in this row; cell() takes their names from
        // elevationHeaders() instead.
        for (int c = 0; c < SegmentColumn::Count; ++c) {
            r->kinds[size_t(c)] = SegmentRowData::Text;
            r->setText(c, SegmentTable::headers().at(c));
        }
        return r;
    }();
    return row;
}

// A row whose number cell is its positional number.
const SegmentRowData &positional()
{
    // Gives setCell something to compare a typed segment number with: its text for row 3 is "3-4".
    static const SegmentRowData row = [] {
        SegmentRowData d;
        d.kinds[SegmentColumn::Number] = SegmentRowData::Positional;
        return d;
    }();
    return row;
}

// A blank row: shared until a cell is written.
const Row &blankRow()
{
    // This static pointer holds a reference of its own, so the first write through a table's
    // pointer clones the row and the shared blank one stays blank.
    static const Row row(new SegmentRowData);
    return row;
}

// n must be at most 22, the last index of the table; callers test this before the call.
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

// A value with n decimals as std::to_chars writes it: by whole-number arithmetic where the value
// scaled by 10^n lies within 0.2 of a whole number below 2^51 (every rounded value of the table
// does: the digits are then that number's); else by std::to_chars. Returns the length.
int fixedChars(double value, std::uint8_t n, char *out, std::size_t size)
{
    // More than 18 decimals gives -1, which fails the range test below and leaves the value to
    // std::to_chars.
    const double scaled = n <= 18 ? std::fabs(value) * powerOfTen(n) : -1;
    const double whole = std::nearbyint(scaled);
    // Written as a negated condition so that a NaN, for which each comparison is false, also takes
    // the std::to_chars branch, as does an infinity.
    if (!(scaled >= 0 && scaled < 2251799813685248.0 && std::fabs(scaled - whole) <= 0.2)) {
        const auto res = std::to_chars(out, out + size, value, std::chars_format::fixed, int(n));
        return res.ec == std::errc() ? int(res.ptr - out) : 0;
    }
    // Room enough: a whole number below 2^51 has at most 16 digits, and padding for 18 decimals
    // stops at 19.
    char reversed[24];
    int len = 0;
    // Collects the digits from the last to the first. The len == 0 test lets zero yield one '0'.
    for (auto k = std::uint64_t(whole); k > 0 || len == 0; k /= 10)
        reversed[len++] = char('0' + k % 10);
    // Pads until there is a digit before the point: 0.05 with two decimals scales to 5, is padded
    // to "500" in reverse and comes out as "0.05".
    while (len < n + 1)
        reversed[len++] = '0';
    int pos = 0;
    // The sign bit is tested rather than value < 0, so a negative zero keeps its minus, as
    // std::to_chars writes it.
    if (std::signbit(value))
        out[pos++] = '-';
    // Index n holds the units digit, so the point follows it: 12.5 with two decimals is 1250,
    // written "12", ".", "50". No terminating null is added; callers use the returned length.
    for (int i = len - 1; i >= 0; --i) {
        out[pos++] = reversed[i];
        if (i == n && n > 0)
            out[pos++] = '.';
    }
    return pos;
}

// The row matters just for a Positional cell, whose text comes from where the cell stands and not
// from stored data.
QString cellText(const SegmentRowData &d, int column, int row)
{
    const double value = d.values[size_t(column)];
    switch (d.kinds[size_t(column)]) {
    case SegmentRowData::Blank:
        return {};
    case SegmentRowData::Text:
        return d.textOf(column);
    case SegmentRowData::Fixed: {
        // The value is already rounded: written as FloatToFixedStr writes it.
        char buf[640];
        // 640 characters hold the longest case: a sign, 309 digits, the point and 255 decimals
        // make 566.
        return QString::fromLatin1(buf, fixedChars(value, d.decimals[size_t(column)], buf, sizeof buf));
    }
    case SegmentRowData::General:
        return FormatGeneral(value);
    case SegmentRowData::Prefixed:
        return d.textOf(column) + FormatGeneral(value);
    case SegmentRowData::Positional: {
        // "k-(k+1)"
        char buf[32];
        // The first number gets 12 characters, which fit any int and leave space for the hyphen
        // and the second number.
        auto res = std::to_chars(buf, buf + 12, row);
        *res.ptr = '-';
        res = std::to_chars(res.ptr + 1, buf + sizeof buf, row + 1);
        return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    }
    }
    return {};
}

// The plain decimal texts the table writes ("-12.345"), read without the general parser's cost;
// the conversion is correctly rounded like the general parser's, so the value is the same.
bool plainDecimal(const QString &text, double &v)
{
    char buf[32];
    const qsizetype n = text.size();
    // Texts of 32 characters or more are refused here; number() then hands them to ParseNumber.
    if (n == 0 || n >= qsizetype(sizeof buf))
        return false;
    int digits = 0, points = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Accepts ASCII digits, points and a leading minus, which makes the narrowing to char
        // below lossless. An exponent, a plus sign or a space ends the attempt.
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
    // The whole text has to be consumed, so a number followed by something else does not pass.
    return ec == std::errc() && end == buf + n;
}

// A text that a number writes exactly with n decimals ("12.50", "-3", "0.000"): the number.
bool fixedNumberText(const QString &text, double &v, std::uint8_t &n)
{
    if (!plainDecimal(text, v))
        return false;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // "12.50" gives 5 - 2 - 1 = 2 decimals; a text without a point gives 0.
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (decimals > 22)
        return false;
    char buf[640];
    // Writing the number back must give the same text. "030" would come back as "30" and "12." as
    // "12", so both stay typed text and keep their look.
    if (text != QLatin1String(buf, fixedChars(v, std::uint8_t(decimals), buf, sizeof buf)))
        return false;
    n = std::uint8_t(decimals);
    return true;
}

bool isBlankText(const QString &text)
{
    // An empty text counts as blank too, since all_of holds for an empty range.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Whether a row's number cell is its positional number: the row can then take another row's
// cells by sharing them.
bool numberedByPosition(const SegmentRowData *d)
{
    return d->kinds[SegmentColumn::Number] == SegmentRowData::Positional;
}

// Copies (or swaps) every cell after the number cell.
void copyCells(SegmentRowData &to, const SegmentRowData &from)
{
    // Starting at index 1 relies on the number cell being column 0; its value, kind and decimals
    // stay those of the target.
    std::copy(from.values.begin() + 1, from.values.end(), to.values.begin() + 1);
    std::copy(from.kinds.begin() + 1, from.kinds.end(), to.kinds.begin() + 1);
    std::copy(from.decimals.begin() + 1, from.decimals.end(), to.decimals.begin() + 1);
    // A copy, not a reference: the assignment to texts below would destroy the string that textOf
    // refers to.
    const QString number = to.textOf(SegmentColumn::Number);
    const bool hasNumber = to.kinds[SegmentColumn::Number] == SegmentRowData::Text;
    to.texts = from.texts;
    // The source's own number text came along with its texts and must go before the target's is
    // put back.
    to.dropText(SegmentColumn::Number);
    if (hasNumber)
        to.setText(SegmentColumn::Number, number);
}

} // namespace

SegmentTable::SegmentTable()
{
    m_rows.append(headerRow());
    m_rows.append(blankRow());
}

void SegmentTable::setRowCount(int rows)
{
    // The header row is kept whatever is asked for.
    if (rows < 1)
        rows = 1;
    if (m_rows.size() > rows)
        m_rows.resize(rows);
    // Rows added below are blank and have no number yet, and removed rows must not count as
    // numbered. Growing from 3 rows to 5 leaves m_numbered at 2 at most.
    forgetNumbersFrom(rows);
    m_rows.reserve(rows);
    while (m_rows.size() < rows)
        m_rows.append(blankRow());
    if (m_links.size() > size_t(rows))
        m_links.resize(size_t(rows));
}

const SegmentRowData *SegmentTable::rowData(int row, int column) const
{
    // The bounds check that cell readers and writers rely on; constData() reads without detaching
    // the row.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= SegmentColumn::AllCount)
        return nullptr;
    return m_rows.at(row).constData();
}

SegmentRowData *SegmentTable::writableRow(int row, int column)
{
    if (!rowData(row, column))
        return nullptr;
    if (column >= SegmentColumn::Count && row == 0)
        return nullptr; // the header row's elevation names are fixed
    // The caller may replace the number, so this row and those after it are no longer known to be
    // positional and renumber() looks at them again.
    if (column == SegmentColumn::Number)
        forgetNumbersFrom(row);
    // Detaches the row when it is shared, so copies of the table keep their old cells.
    return m_rows[row].data();
}

QString SegmentTable::cell(int row, int column) const
{
    // Answered before the stored row is consulted, because the shared header row holds no
    // elevation names.
    if (row == 0 && column >= SegmentColumn::Count && column < SegmentColumn::AllCount)
        return elevationHeaders().at(column - SegmentColumn::Count);
    const SegmentRowData *d = rowData(row, column);
    return d ? cellText(*d, column, row) : QString();
}

void SegmentTable::setCell(int row, int column, const QString &text)
{
    const SegmentRowData *now = rowData(row, column);
    // A blank stays unwritten (an elevation cell is blank when empty).
    const bool blank = text.isNull() || (column >= SegmentColumn::Count && text.isEmpty());
    // Blanking a blank cell returns before writableRow, so a shared row is not cloned for nothing.
    // In a data column a null text is blank, while an empty but non-null one is stored as Text.
    if (!now || (blank && now->kinds[size_t(column)] == SegmentRowData::Blank))
        return;
    SegmentRowData *d = writableRow(row, column);
    if (!d)
        return;
    // Clears what an earlier number left; the numeric branch below sets both again.
    d->values[size_t(column)] = 0;
    d->decimals[size_t(column)] = 0;
    // A text a number writes exactly, or the row's own segment number, is kept as what writes it.
    double v = 0;
    std::uint8_t n = 0;
    if (blank) {
        d->kinds[size_t(column)] = SegmentRowData::Blank;
        d->dropText(column);
    } else if (row > 0 && fixedNumberText(text, v, n)) {
        // "12.50" becomes 12.5 with 2 decimals and is written back as "12.50". The header row
        // never gets here, so its cells stay text.
        d->kinds[size_t(column)] = SegmentRowData::Fixed;
        d->values[size_t(column)] = v;
        d->decimals[size_t(column)] = n;
        d->dropText(column);
    } else if (row > 0 && column == SegmentColumn::Number && text == cellText(positional(), column, row)) {
        // Typing "3-4" into the number cell of row 3 lands here, and the row can again share its
        // block when rows are shifted.
        d->kinds[size_t(column)] = SegmentRowData::Positional;
        d->dropText(column);
    } else {
        d->kinds[size_t(column)] = SegmentRowData::Text;
        d->setText(column, text);
    }
}

void SegmentTable::setNumber(int row, int column, std::uint8_t n, double x)
{
    const double rounded = RoundHalfUp(n, x);
    // A Fixed cell holds finite values; an infinity or NaN is kept through setCell as the text
    // FloatToFixedStr gives.
    if (!std::isfinite(rounded)) {
        setCell(row, column, FloatToFixedStr(n, x));
        return;
    }
    if (SegmentRowData *d = writableRow(row, column)) {
        d->kinds[size_t(column)] = SegmentRowData::Fixed;
        d->values[size_t(column)] = rounded;
        d->decimals[size_t(column)] = n;
        d->dropText(column);
    }
}

void SegmentTable::setNumber(int row, int column, double x)
{
    setNumber(row, column, std::uint8_t(SegmentColumnOf(column).decimals), x);
}

void SegmentTable::setGeneral(int row, int column, double x, const QString &prefix)
{
    if (!std::isfinite(x)) {
        setCell(row, column, prefix + FormatGeneral(x));
        return;
    }
    if (SegmentRowData *d = writableRow(row, column)) {
        d->values[size_t(column)] = x;
        d->decimals[size_t(column)] = 0;
        if (prefix.isEmpty()) {
            d->kinds[size_t(column)] = SegmentRowData::General;
            d->dropText(column);
        } else {
            // The prefix goes into texts and the number into values; cellText joins them when the
            // text is asked for.
            d->kinds[size_t(column)] = SegmentRowData::Prefixed;
            d->setText(column, prefix);
        }
    }
}

bool SegmentTable::number(int row, int column, double &value) const
{
    const SegmentRowData *d = rowData(row, column);
    // A header row's elevation cells show names, so they are refused before their Blank storage is
    // looked at.
    if (!d || (row == 0 && column >= SegmentColumn::Count))
        return false;
    const double v = d->values[size_t(column)];
    switch (d->kinds[size_t(column)]) {
    case SegmentRowData::Blank:
        return false;
    case SegmentRowData::Fixed: {
        // Below 2^51 a value rounded to n decimals is written with those digits, and reading
        // them gives the value back.
        const std::uint8_t n = d->decimals[size_t(column)];
        // The n <= 22 test comes first because powerOfTen has no entry beyond that.
        if (n <= 22 && std::fabs(v) * powerOfTen(n) < 2251799813685248.0) {
            value = v;
            return true;
        }
        break;
    }
    case SegmentRowData::General:
        if (std::fabs(v) < 1e15 && std::trunc(v) == v) { // a whole number is written as it is
            value = v;
            return true;
        }
        break;
    default:
        break;
    }
    // The remaining cases read the text back, so the result is the number the cell shows, which
    // may differ from the stored one where the text is rounded.
    const QString text = cellText(*d, column, row);
    return plainDecimal(text, value) || ParseNumber(text, &value);
}

bool SegmentTable::appendNumberText(QString &out, int row, int column) const
{
    const SegmentRowData *d = rowData(row, column);
    if (!d || (row == 0 && column >= SegmentColumn::Count))
        return false;
    const double value = d->values[size_t(column)];
    char buf[640];
    switch (d->kinds[size_t(column)]) {
    case SegmentRowData::Fixed:
        out += QLatin1String(buf, fixedChars(value, d->decimals[size_t(column)], buf, sizeof buf));
        return true;
    case SegmentRowData::General:
    case SegmentRowData::Positional:
        out += cellText(*d, column, row);
        return true;
    // Blank, Text and Prefixed cells are left to the caller, since a stored text may need quoting.
    default:
        return false;
    }
}

bool SegmentTable::isBlank(int row, int column) const
{
    // The elevation names exist in cell() but not in the stored row, so without this test they
    // would count as blank.
    if (row == 0 && column >= SegmentColumn::Count && column < SegmentColumn::AllCount)
        return false;
    const SegmentRowData *d = rowData(row, column);
    if (!d)
        return true;
    const Kind kind = d->kinds[size_t(column)];
    return kind == SegmentRowData::Blank || (kind == SegmentRowData::Text && isBlankText(d->textOf(column)));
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
    // A shared block is not enough: its Positional number reads "2-3" in row 2 and "3-4" in row 3,
    // so the row numbers must agree as well. Both rows must exist.
    if (m_rows.at(row).constData() == other.m_rows.at(otherRow).constData() && row == otherRow)
        return true;
    for (int c = 0; c < SegmentColumn::Count; ++c)
        if (cell(row, c) != other.cell(otherRow, c))
            return false;
    return true;
}

bool SegmentTable::sameElevationCells(int row, const SegmentTable &other, int otherRow) const
{
    // No row comparison is needed here, as the positional number is not among the elevation
    // columns.
    if (m_rows.at(row).constData() == other.m_rows.at(otherRow).constData())
        return true;
    return elevationCells(row) == other.elevationCells(otherRow);
}

bool SegmentTable::hasElevations() const
{
    if (m_line.isSet())
        return true;
    // Starts below the header, whose name would count as filled. The other elevation columns are
    // not consulted.
    for (int r = 1; r < m_rows.size(); ++r)
        if (!isBlank(r, SegmentColumn::DownGround))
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
    // The number cell alone decides: a single row with a length but no number is still empty, and
    // two blank segment rows are not.
    return m_rows.size() == 2 && isBlank(1, SegmentColumn::Number);
}

void SegmentTable::renumber()
{
    // Resumes after the rows known to be numbered. The test reads through constData(), so a row
    // that is already positional is neither detached nor rewritten.
    for (int r = std::max(1, m_numbered + 1); r < m_rows.size(); ++r)
        if (!numberedByPosition(m_rows.at(r).constData())) {
            SegmentRowData *d = m_rows[r].data();
            d->kinds[SegmentColumn::Number] = SegmentRowData::Positional;
            d->dropText(SegmentColumn::Number);
        }
    m_numbered = int(m_rows.size()) - 1;
}

// Reads a dialog field as the dialog does: a number, rewritten at once in general form.
static bool checkField(QString &text, double &value)
{
    if (!ParseNumber(text, &value))
        return false;
    // Happens as soon as this field passes, so after a rejected entry the fields checked before
    // the bad one are already rewritten in the dialog, though the table is untouched.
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
    // Nothing in the table has changed up to here, which is what makes a rejected entry leave no
    // trace in it.
    if (result.failedField != SegmentField::None)
        return result;

    const bool hasSelection = selectedRow >= 1 && selectedRow < rowCount() && !isEmpty();
    if (mode == SegmentEntryMode::Insert && !hasSelection)
        mode = SegmentEntryMode::Add;

    int target = -1;
    QString keptMaterial;
    switch (mode) {
    case SegmentEntryMode::Add:
        // A last row without a number is reused, so the first entry of a fresh table fills row 1.
        // If just the header is left, its number cell is not blank and a row is appended.
        if (!isBlank(rowCount() - 1, SegmentColumn::Number))
            m_rows.append(blankRow());
        target = rowCount() - 1;
        break;
    case SegmentEntryMode::Modify:
        // The result has no failed field but row stays -1, so accepted() is false.
        if (!hasSelection)
            return result; // nothing selected: nothing changes
        target = selectedRow;
        // Read now because the row is blanked before the material is written.
        keptMaterial = cell(target, SegmentColumn::Material);
        break;
    case SegmentEntryMode::Insert:
        target = selectedRow;
        m_rows.append(blankRow());
        // Runs from the end so that a row is copied before it is overwritten. Inserting at row 2
        // of three segments copies 3 to 4, then 2 to 3, and leaves row 2 for the entry.
        for (int r = rowCount() - 1; r > target; --r)
            copyInputsAndResults(r - 1, r);
        relinkInserted(target);
        break;
    }

    // Drops the old cells, calculated results included, so a modified segment shows none that
    // belong to its former inputs.
    m_rows[target] = blankRow();
    // The number went with the old cells. Without this call m_numbered could still cover the
    // target, and renumber() would skip it and leave the number blank.
    forgetNumbersFrom(target);
    renumber();

    // The table stores metres and hectares: 1.2 km is written as 1200, and below 1000 m2 as 0.1. A
    // unit text other than "km" or "m2" leaves the value as entered.
    setNumber(target, SegmentColumn::Length,
              entry.lengthUnit == QLatin1String("km") ? length * 1000 : length);
    setNumber(target, SegmentColumn::OwnArea, entry.areaUnit == QLatin1String("m2") ? area / 10000 : area);
    setNumber(target, SegmentColumn::ReturnPeriod, period);
    setNumber(target, SegmentColumn::Runoff, runoff);
    // A loaded segment whose material is not among the catalogue's names keeps it when modified
    // without choosing another one.
    setCell(target, SegmentColumn::Material, entry.material.isEmpty() ? keptMaterial : entry.material);
    setNumber(target, SegmentColumn::Slope, slope);
    // Without a ground elevation the cell stays blank, as the row was blanked above.
    if (hasGround)
        setNumber(target, SegmentColumn::DownGround, ground);
    result.row = target;
    return result;
}

bool SegmentTable::entryForModify(int row, SegmentEntry &entry) const
{
    if (row < 1 || row >= rowCount() || isEmpty())
        return false;
    const QStringList cells = rowCells(row);
    double v = 0;
    // Undoes the conversion of acceptEntry in the unit the entry already carries: 1200 becomes
    // "1.2" for km. A cell that is no number is handed over as its text.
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
    // Called while the deleted row and its link are still in place, since the links into it have
    // to be led on to where it flowed.
    relinkDeleted(row);
    // Runs forward, the opposite of an insert: deleting row 2 of three segments copies 3 to 2, and
    // the last row, now a duplicate, is removed.
    for (int r = row; r < rowCount() - 1; ++r)
        copyInputsAndResults(r + 1, r);
    m_rows.removeLast();
    // Caps m_numbered at the new last row, so a row appended later is not taken for numbered.
    forgetNumbersFrom(rowCount());
    return true;
}

void SegmentTable::copyInputsAndResults(int from, int to)
{
    // With both numbers positional the whole block can be shared, as its number text follows the
    // row it stands in; a shift then costs a pointer per row. Otherwise the target keeps its own
    // number cell.
    if (numberedByPosition(m_rows.at(from).constData()) && numberedByPosition(m_rows.at(to).constData())) {
        m_rows[to] = m_rows.at(from);
        return;
    }
    const Row source = m_rows.at(from); // kept while the target detaches
    copyCells(*m_rows[to].data(), *source.constData());
}

void SegmentTable::swapInputsAndResults(int a, int b)
{
    if (numberedByPosition(m_rows.at(a).constData()) && numberedByPosition(m_rows.at(b).constData())) {
        std::swap(m_rows[a], m_rows[b]);
        return;
    }
    // This second reference makes the write to row a clone the block, so first still holds the old
    // cells of a when they are copied into b.
    const Row first = m_rows.at(a);
    copyCells(*m_rows[a].data(), *m_rows.at(b).constData());
    copyCells(*m_rows[b].data(), *first.constData());
}

int SegmentTable::moveRowUp(int row)
{
    // Row 1 cannot move up, as it would trade places with the header row.
    if (row <= 1 || row >= rowCount() || isEmpty())
        return -1;
    // The cells change places first, then the links, so that links to either segment follow it to
    // its new row.
    swapInputsAndResults(row - 1, row);
    relinkSwapped(row - 1, row);
    return row - 1;
}

int SegmentTable::moveRowDown(int row)
{
    if (row < 1 || row >= rowCount() - 1 || isEmpty())
        return -1;
    swapInputsAndResults(row, row + 1);
    relinkSwapped(row, row + 1);
    return row + 1;
}

void SegmentTable::clearAll()
{
    // Keeps the header row and drops the rest; the new blank row has no number, so m_numbered goes
    // back to 0 and isEmpty() holds again.
    m_rows.resize(1);
    m_rows.append(blankRow());
    m_line = LineElevation();
    m_links.clear();
    m_numbered = 0;
}
