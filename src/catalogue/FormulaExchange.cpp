/*
 * Turns the user's own formulas into CSV and reads formulas back from such a CSV or from another
 * user formula file. Export takes the current version of each formula from OwnFormulasOf and
 * writes one row for each, reporting those whose type has no column texts. Import decodes the
 * bytes, lets the first row that is not blank decide the format, and has the matching parser build
 * candidates. Judge then accepts each candidate or refuses it with its line number and a reason.
 * Parsing stores nothing: the accepted formulas reach a file only when they are passed to
 * AppendImportedFormulas.
 */
#include "catalogue/FormulaExchange.h"

#include "catalogue/OwnFormulaCheck.h"
#include "common/Error.h"
#include "common/NumberText.h"
#include "common/TextFile.h"
#include "formula/FormulaStrings.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <utility>

namespace
{

// The CSV's columns: the key, which is also the English header of files written before (still
// read), and the header written (Chinese, as every other table of the program).
struct ExchangeColumn {
    QString key, header;
};
// The order carries meaning. The required columns must come first, because the check for missing
// ones takes the first kRequiredColumns entries. Province must lead, because ParseFormulaImport
// knows a CSV by its first cell. ExportFormulasCsv lists its cells in this same order, so a column
// moved here must be moved there too.
const QList<ExchangeColumn> kColumns{{QStringLiteral("province"), QStringLiteral("省份")},
                                     {QStringLiteral("city"), QStringLiteral("城市")},
                                     {QStringLiteral("unit"), QStringLiteral("强度单位")},
                                     {QStringLiteral("style"), QStringLiteral("公式样式")},
                                     {QStringLiteral("log"), QStringLiteral("对数")},
                                     {QStringLiteral("a1"), QStringLiteral("系数a1")},
                                     {QStringLiteral("c"), QStringLiteral("系数c")},
                                     {QStringLiteral("a1c"), QStringLiteral("系数a1c")},
                                     {QStringLiteral("b"), QStringLiteral("系数b")},
                                     {QStringLiteral("n"), QStringLiteral("指数n")},
                                     {QStringLiteral("source"), QStringLiteral("出处")},
                                     {QStringLiteral("note"), QStringLiteral("备注")}};
constexpr int kRequiredColumns = 10; // source and note may be missing

// A header cell as the key of its column (empty when it names none), either spelling, any case.
QString ColumnKey(QString name)
{
    name = name.trimmed();
    // A byte order mark that is still in the text would stick to the first header cell, and
    // "province" would not be recognised.
    if (name.startsWith(QChar(0xFEFF)))
        name.remove(0, 1);
    for (const ExchangeColumn &c : kColumns)
        if (name.compare(c.header, Qt::CaseInsensitive) == 0 || name.compare(c.key, Qt::CaseInsensitive) == 0)
            return c.key;
    return QString();
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b",c becomes "a ""b"",c" with outer quotes. ParseCsv undoes exactly this.
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct CsvRow {
    int line = 0; // where the row starts
    QStringList cells;
};

// RFC 4180: fields separated by commas, quoted fields may hold commas, quotes ("") and line
// breaks; rows end with CR LF, LF or CR.
QList<CsvRow> ParseCsv(const QString &text)
{
    QList<CsvRow> rows;
    CsvRow row{1, {}};
    QString cell;
    bool quoted = false;
    // Tells a cell that has begun from one that is merely empty. A quote opens a quoted field only
    // at the start of a cell, so the quote in 5"3 is kept as text; an empty quoted cell at the end
    // of the text still counts as a cell.
    bool cellStarted = false;
    int line = 1;
    // Closes the cell and the row together and starts the next row at the current line number, so
    // callers must advance line first.
    auto endRow = [&] {
        row.cells << cell;
        rows << row;
        row = CsvRow{line, {}};
        cell.clear();
        cellStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted field stand for one; the second is skipped
                // so that it does not end the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes stays in the cell but still counts as a line, so
                // later rows report their true position. CR LF counts once: the CR is passed over
                // and the LF is counted.
                if (ch == QLatin1Char('\n') ||
                    (ch == QLatin1Char('\r') &&
                     (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))))
                    ++line;
                cell += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (ch == QLatin1Char(',')) {
            row.cells << cell;
            cell.clear();
            cellStarted = false;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // Takes CR LF as one row end; otherwise the LF would add an empty row and shift every
            // later line number by one.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++line;
            endRow();
        } else {
            cell += ch;
            cellStarted = true;
        }
    }
    // Emits the last row of a text that has no final line break. After a final line break all
    // three tests are false, so no empty row is added; "a," still gives two cells, because the
    // first is already in the row.
    if (cellStarted || !cell.isEmpty() || !row.cells.isEmpty())
        endRow();
    return rows;
}

// Bytes as text: a BOM decides; otherwise UTF-8 when the bytes are valid UTF-8, else GBK.
QString DecodeImportText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return DecodeTextBytes(bytes).lines.join(QLatin1Char('\n'));
    // Validity is judged over all bytes at once, so a file is read wholly as one encoding or the
    // other.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromGbk(bytes);
}

// A numeric text in its general form, so that 2011 and 2011.0 are one formula.
QString NumberKey(const QString &text)
{
    double v = 0;
    // Text that is not a number stands for itself, trimmed, so two unreadable coefficients match
    // only when they are spelled alike.
    return ParseNumber(text, &v) ? FormatGeneral(v) : text.trimmed();
}

// A formula by its meaning: the place, the type and the coefficients the type uses (style one
// reads c, style two a1c; a text left in the other field changes nothing).
QString FormulaKey(const UserFormulaRecord &r)
{
    const int style = r.type & FormulaType::StyleMask;
    const QString c = style & FormulaType::StyleOne ? NumberKey(r.c) : QString();
    const QString a1c = style & FormulaType::StyleTwo ? NumberKey(r.a1c) : QString();
    // The separator is a control character, so the fields do not run together: "1" and "23" give a
    // different key from "12" and "3". The type is part of the key, so the same coefficients with
    // another unit, style or logarithm are another formula.
    return QStringList{
        r.province.trimmed(), r.city.trimmed(), QString::number(r.type), NumberKey(r.a1), c, a1c,
        NumberKey(r.b),       NumberKey(r.n)}
        .join(QChar(0x1F));
}

// CR LF is replaced first so that it becomes one space, not two. Source and note must stay on one
// line, and Judge would refuse a line break as a control character.
QString OneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// Combines the three columns into one type code by OR. Every unit code is nonzero, so a valid
// result is never 0 and 0 can mean failure; reason is written only then. The unit and the
// logarithm are compared in lower case, so "L/s.ha" and "LG" are accepted. The first unknown
// column ends the check, so a row gets one reason even if several are wrong.
int TypeFromColumns(const QString &unit, const QString &style, const QString &log, QString *reason)
{
    static const QHash<QString, int> units{
        {QStringLiteral("l/s.ha"), 0x11},   {QStringLiteral("l/s·ha"), 0x11},
        {QStringLiteral("l/(s.ha)"), 0x11}, {QStringLiteral("l/(s·ha)"), 0x11},
        {QStringLiteral("mm/min"), 0x22},   {QStringLiteral("mm/h"), 0x32}};
    static const QHash<QString, int> styles{{QStringLiteral("样式一"), FormulaType::StyleOne},
                                            {QStringLiteral("1"), FormulaType::StyleOne},
                                            {QStringLiteral("样式二"), FormulaType::StyleTwo},
                                            {QStringLiteral("2"), FormulaType::StyleTwo}};
    static const QHash<QString, int> logs{{QStringLiteral("lg"), FormulaType::LogLg},
                                          {QStringLiteral("ln"), FormulaType::LogLn}};
    const QString u = unit.trimmed().toLower(), s = style.trimmed(), l = log.trimmed().toLower();
    if (!units.contains(u)) {
        *reason = QStringLiteral("单位“%1”无法识别（应为 L/s.ha、mm/min 或 mm/h）").arg(unit.trimmed());
        return 0;
    }
    if (!styles.contains(s)) {
        *reason = QStringLiteral("样式“%1”无法识别（应为 样式一 或 样式二）").arg(style.trimmed());
        return 0;
    }
    if (!logs.contains(l)) {
        *reason = QStringLiteral("对数“%1”无法识别（应为 lg 或 ln）").arg(log.trimmed());
        return 0;
    }
    return units.value(u) | styles.value(s) | logs.value(l);
}

// Why a candidate's texts are refused for a control character (C0, DEL or C1): printed later, it
// would act on a terminal; empty when there is none.
QString ControlCharacterReason(const ExchangedFormula &f)
{
    const UserFormulaRecord &r = f.record;
    const std::pair<const char *, const QString *> fields[] = {
        {"省份", &r.province}, {"城市", &r.city}, {"系数a1", &r.a1},   {"系数c", &r.c},  {"系数a1c", &r.a1c},
        {"系数b", &r.b},       {"指数n", &r.n},   {"出处", &f.source}, {"备注", &f.note}};
    // Reports the first character found, with its code padded to four digits: a DEL is shown as
    // U+007F. A tab inside a text counts as well.
    for (const auto &[name, text] : fields)
        for (const QChar ch : *text)
            if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F))
                return QStringLiteral("[%1]含有控制字符 U+%2，不导入")
                    .arg(QString::fromUtf8(name),
                         QString::number(ch.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    return QString();
}

// Checks candidates in order and sorts them into accepted and refused.
void Judge(QList<ExchangedFormula> candidates, const QStringList &existingLines, FormulaImport &out)
{
    QSet<QString> known;
    // Every record line counts, also an earlier version of a modified formula.
    for (const QString &line : existingLines) {
        if (ClassifyUserLine(line) != UserLineKind::Record)
            continue;
        const QStringList f = SplitUserLine(line);
        bool ok = false;
        // value(3) yields an empty text for a short line, which fails the conversion instead of
        // reading past the end. Such lines are left out of the comparison without an error.
        const int type = f.value(3).toInt(&ok, 10);
        if (f.size() >= 9 && ok)
            known.insert(FormulaKey({f[1], f[2], type, f[4], f[5], f[6], f[7], f[8]}));
    }
    for (ExchangedFormula &f : candidates) {
        if (const QString why = ControlCharacterReason(f); !why.isEmpty()) {
            out.refused << RefusedRow{f.line, why};
            continue;
        }
        const OwnFormulaCheck check = CheckOwnFormula(f.record);
        if (!check.ok()) {
            out.refused << RefusedRow{f.line, check.message};
            continue;
        }
        try {
            // Called only for the exception: the encoded bytes are dropped. Testing here refuses a
            // single row with a reason before anything is handed to the user file.
            ToGbk(f.source);
            ToGbk(f.note);
        } catch (const RlError &) {
            out.refused << RefusedRow{f.line,
                                      QStringLiteral("出处或备注含有GBK编码中没有的字符，文件无法保存")};
            continue;
        }
        try {
            (void)UserFormulaFile::MakeRecordLine(FirstUserFormulaId, f.record);
        } catch (const RlError &e) {
            out.refused << RefusedRow{f.line, e.message()};
            continue;
        }
        const QString key = FormulaKey(f.record);
        if (known.contains(key)) {
            out.refused << RefusedRow{f.line, QStringLiteral("与已有的公式相同，不再导入")};
            continue;
        }
        // Accepted formulas join the known ones, so a second copy within the same import is
        // refused too. With 2011 in one row and 2011.0 in a later one, all else equal, the first
        // is accepted and the second refused.
        known.insert(key);
        f.q = check.q;
        out.accepted << f;
    }
}

FormulaImport ParseCsvImport(const QList<CsvRow> &rows, int headerIndex, const QStringList &existingLines)
{
    QHash<QString, int> column;
    const QStringList &header = rows[headerIndex].cells;
    for (int i = 0; i < header.size(); ++i) {
        const QString key = ColumnKey(header[i]);
        // When a header names a column twice, the leftmost one is used. Cells with unknown
        // headings are ignored, and the columns may stand in any order after the first.
        if (!key.isEmpty() && !column.contains(key))
            column.insert(key, i);
    }
    // A missing required column fails the whole import, unlike a bad row, because no row could be
    // read correctly without it.
    for (const ExchangeColumn &c : kColumns.mid(0, kRequiredColumns))
        if (!column.contains(c.key))
            throw RlError(QStringLiteral("CSV文件的标题行缺少列“%1”").arg(c.header), rows[headerIndex].line);

    FormulaImport out;
    QList<ExchangedFormula> candidates;
    for (int r = headerIndex + 1; r < rows.size(); ++r) {
        const CsvRow &row = rows[r];
        bool blank = true;
        for (const QString &c : row.cells)
            blank = blank && c.trimmed().isEmpty();
        if (blank)
            continue;
        // Both lookups tolerate absence: a missing column gives index -1, and a row shorter than
        // the header has no such cell. Either way the result is an empty text, which is how source
        // and note can be left out.
        auto cell = [&](const QString &name) { return row.cells.value(column.value(name, -1)); };
        QString reason;
        const int type = TypeFromColumns(cell(QStringLiteral("unit")), cell(QStringLiteral("style")),
                                         cell(QStringLiteral("log")), &reason);
        if (!type) {
            out.refused << RefusedRow{row.line, reason};
            continue;
        }
        const bool styleTwo = (type & FormulaType::StyleMask) == FormulaType::StyleTwo;
        const QString unused = cell(styleTwo ? QStringLiteral("c") : QStringLiteral("a1c")).trimmed();
        // A coefficient in the column its style does not use is refused instead of dropped, so
        // that the user learns it is in the wrong place. A row of 样式二 with c filled in gets this
        // message even when a1c is filled in as well.
        if (!unused.isEmpty()) {
            out.refused << RefusedRow{row.line,
                                      styleTwo ? QStringLiteral("样式二的公式不用[c]，请把系数填在[a1c]")
                                               : QStringLiteral("样式一的公式不用[a1c]，请把系数填在[c]")};
            continue;
        }
        ExchangedFormula f;
        f.line = row.line;
        f.record = {cell(QStringLiteral("province")),
                    cell(QStringLiteral("city")),
                    type,
                    cell(QStringLiteral("a1")),
                    styleTwo ? QString() : cell(QStringLiteral("c")),
                    styleTwo ? cell(QStringLiteral("a1c")) : QString(),
                    cell(QStringLiteral("b")),
                    cell(QStringLiteral("n"))};
        f.source = OneLine(cell(QStringLiteral("source")));
        f.note = OneLine(cell(QStringLiteral("note")));
        candidates << f;
    }
    // Refusals of the unit columns and of the check come out in file order.
    FormulaImport judged;
    // Candidates hold only the rows that passed the checks above, so a row is refused at most once
    // and no two refusals share a line; the order after sorting is therefore fully determined.
    Judge(candidates, existingLines, judged);
    out.accepted = judged.accepted;
    out.refused += judged.refused;
    std::sort(out.refused.begin(), out.refused.end(),
              [](const RefusedRow &a, const RefusedRow &b) { return a.line < b.line; });
    return out;
}

FormulaImport ParseUserFileImport(const QStringList &lines, const QStringList &existingLines)
{
    FormulaImport out;
    // OwnFormulasOf skips short lines and lines with a bad type silently, so this first pass
    // exists to report them. The conversion may run before the length check because value(3)
    // accepts a missing field.
    for (int i = 0; i < lines.size(); ++i) {
        if (ClassifyUserLine(lines[i]) != UserLineKind::Record)
            continue;
        const QStringList f = SplitUserLine(lines[i]);
        bool ok = false;
        f.value(3).toInt(&ok, 10);
        if (f.size() < 9)
            out.refused << RefusedRow{i + 1, QStringLiteral("字段不足9个")};
        else if (!ok)
            out.refused << RefusedRow{i + 1, QStringLiteral("公式类型“%1”不是整数").arg(f[3])};
    }
    // The field the style does not use is read by no one: it is not carried over.
    QList<ExchangedFormula> formulas = OwnFormulasOf(lines);
    // The CSV path refuses a row with such a leftover; here it is cleared, since a user formula
    // file may hold one and the formula means the same without it.
    for (ExchangedFormula &f : formulas) {
        const int style = f.record.type & FormulaType::StyleMask;
        if (style == FormulaType::StyleOne)
            f.record.a1c.clear();
        else if (style == FormulaType::StyleTwo)
            f.record.c.clear();
    }
    Judge(formulas, existingLines, out);
    std::sort(out.refused.begin(), out.refused.end(),
              [](const RefusedRow &a, const RefusedRow &b) { return a.line < b.line; });
    return out;
}

} // namespace

// An empty result means that the unit bits match none of the known units. ExportFormulasCsv relies
// on this, as it does for the style and logarithm texts, to skip the formula. The texts returned
// are ones TypeFromColumns reads back.
QString UnitColumnText(int type)
{
    switch (type & FormulaType::UnitMask) {
    case FormulaType::UnitLsHa:
        return QStringLiteral("L/s.ha");
    case FormulaType::UnitMmMin:
        return QStringLiteral("mm/min");
    case FormulaType::UnitMmH:
        return QStringLiteral("mm/h");
    }
    return QString();
}

QString StyleColumnText(int type)
{
    switch (type & FormulaType::StyleMask) {
    case FormulaType::StyleOne:
        return QStringLiteral("样式一");
    case FormulaType::StyleTwo:
        return QStringLiteral("样式二");
    }
    return QString();
}

QString LogColumnText(int type)
{
    switch (type & FormulaType::LogMask) {
    case FormulaType::LogLg:
        return QStringLiteral("lg");
    case FormulaType::LogLn:
        return QStringLiteral("ln");
    }
    return QString();
}

// Collects the formulas in force: hidden ids, short lines and lines without an integer type are
// left out, and of several lines with the same province, city and id only the last counts. The
// result follows the position of those last lines, and each entry keeps its line number counted
// from 1.
QList<ExchangedFormula> OwnFormulasOf(const QStringList &userLines)
{
    const QStringList hiddenList = HiddenIds(userLines);
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());
    QList<ExchangedFormula> all;
    QHash<QString, int> last; // (province, city, id) → index into all
    for (int i = 0; i < userLines.size(); ++i) {
        if (ClassifyUserLine(userLines[i]) != UserLineKind::Record)
            continue;
        const QStringList f = SplitUserLine(userLines[i]);
        bool ok = false;
        const int type = f.value(3).toInt(&ok, 10);
        if (f.size() < 9 || !ok || hidden.contains(f[0]))
            continue;
        ExchangedFormula e;
        e.line = i + 1;
        e.record = {f[1], f[2], type, f[4], f[5], f[6], f[7], f[8]};
        e.source = RecordSource(userLines, i);
        e.note = RecordNote(userLines, i);
        const QString key = QStringList{f[1], f[2], f[0]}.join(QChar(0x1F));
        if (last.contains(key))
            all[last.value(key)].line = -1; // replaced by this later line
        last.insert(key, int(all.size()));
        all << e;
    }
    QList<ExchangedFormula> result;
    for (const ExchangedFormula &e : all)
        if (e.line > 0)
            result << e;
    return result;
}

FormulaExport ExportFormulasCsv(const QStringList &userLines)
{
    FormulaExport out;
    QStringList header;
    for (const ExchangeColumn &c : kColumns)
        header << c.header;
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const ExchangedFormula &f : OwnFormulasOf(userLines)) {
        const UserFormulaRecord &r = f.record;
        const QString unit = UnitColumnText(r.type), style = StyleColumnText(r.type),
                      log = LogColumnText(r.type);
        // A type must have a text in all three columns and also pass IsOwnFormulaType; anything
        // else is reported in skipped, since the row could not be read back as the same formula.
        if (unit.isEmpty() || style.isEmpty() || log.isEmpty() || !IsOwnFormulaType(r.type)) {
            out.skipped << RefusedRow{f.line, QStringLiteral("类型代码%1不是自定义公式的类型").arg(r.type)};
            continue;
        }
        const bool styleTwo = (r.type & FormulaType::StyleMask) == FormulaType::StyleTwo;
        // The coefficient the style does not use is written empty even when the record holds a
        // text there, because the import refuses a row that fills it.
        const QStringList cells{r.province,
                                r.city,
                                unit,
                                style,
                                log,
                                r.a1,
                                styleTwo ? QString() : r.c,
                                styleTwo ? r.a1c : QString(),
                                r.b,
                                r.n,
                                f.source,
                                f.note};
        QStringList quoted;
        for (const QString &c : cells)
            quoted << CsvField(c);
        text += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        ++out.count;
    }
    // The mark makes the encoding explicit: DecodeImportText sees it and does not have to try
    // UTF-8 and GBK in turn.
    out.csv = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return out;
}

FormulaImport ParseFormulaImport(const QByteArray &bytes, const QStringList &existingLines)
{
    const QString text = DecodeImportText(bytes);
    const QList<CsvRow> rows = ParseCsv(text);
    // Looks only for the first row with content: blank lines are passed over, and the row after
    // them either selects a parser or ends the loop with the error below.
    for (int r = 0; r < rows.size(); ++r) {
        const CsvRow &row = rows[r];
        QString first = row.cells.value(0).trimmed();
        if (first.startsWith(QChar(0xFEFF)))
            first.remove(0, 1);
        if (row.cells.size() == 1 && first.isEmpty())
            continue;
        if (ColumnKey(first) == QStringLiteral("province"))
            return ParseCsvImport(rows, r, existingLines);
        // Another installation's user formula file: read as the program reads its own (its
        // encodings, its line ends, its quoting), never as CSV.
        if (first.startsWith(QLatin1String("//")) || first.contains(QLatin1Char('|')))
            return ParseUserFileImport(DecodeTextBytes(bytes).lines, existingLines);
        break;
    }
    throw RlError(
        QStringLiteral("文件既不是公式CSV（标题行以“省份”或 province 开头），也不是自定义公式文件"));
}

// Builds two lists that belong together by index, records[i] with comments[i], so both must grow
// in the same step. All rows go to the file in one call, and its result is returned unchanged.
QList<int> AppendImportedFormulas(UserFormulaFile &file, const QList<ExchangedFormula> &rows)
{
    QList<UserFormulaRecord> records;
    QList<QStringList> comments;
    for (const ExchangedFormula &f : rows) {
        records << f.record;
        comments << RecordComments(f.source, f.note);
    }
    return file.AddRecords(records, comments);
}
