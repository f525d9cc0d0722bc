#include "detail/DetailDataFile.h"

#include "BuildSettings.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/TextFile.h"
#include "detail/SegmentLinks.h"
#include "detail/SegmentTable.h"

#include <QDir>
#include <QFileInfo>

QString DetailDataFileHeader()
{
    return QStringLiteral("室外详细计算文件，版本号1.00，") + QString::fromUtf8(RAINLEDGER_SITE_NAME);
}

// The line of the file that carries the line's start elevation and connection rule. Like the
// elevation columns it follows the data column lines and is written only for a line with
// elevations; a reader that does not know it skips it, as it skips any line naming no column.
static const QString &lineElevationKey()
{
    static const QString key = QStringLiteral("管线标高设置");
    return key;
}

// The line that carries the line's context, last in the file: its key, then one item
// "name=value" per setting, so a person reads it and a reader takes the names it knows (a value
// may hold "=", a name never does). Written only with a context; older readers skip it.
static const QString &lineContextKey()
{
    static const QString key = QStringLiteral("管线计算条件");
    return key;
}

namespace
{
struct ContextItem {
    const char *name;
    QString DetailLineContext::*text; // null for the inner-diameter tick
};
const ContextItem kContextItems[] = {
    {"省份", &DetailLineContext::province},
    {"城市", &DetailLineContext::city},
    {"公式", &DetailLineContext::formulaTitle},
    {"公式编号", &DetailLineContext::formulaId},
    {"默认重现期", &DetailLineContext::repeatYear},
    {"地面集水t1", &DetailLineContext::t1},
    {"默认管道材质", &DetailLineContext::material},
    {"默认坡度", &DetailLineContext::slope},
    {"按内径计算", nullptr},
};
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QString contextLine(const DetailLineContext &context)
{
    QStringList items{lineContextKey()};
    for (const ContextItem &item : kContextItems) {
        const QString value = item.text ? context.*item.text : (context.calcByInner ? kYes : kNo);
        items << QString::fromUtf8(item.name) + QLatin1Char('=') + value;
    }
    return JoinDetailLine(items);
}

DetailLineContext contextOf(const QStringList &items)
{
    DetailLineContext context;
    for (qsizetype k = 1; k < items.size(); ++k) {
        const qsizetype equals = items.at(k).indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = items.at(k).left(equals);
        const QString value = items.at(k).mid(equals + 1);
        for (const ContextItem &item : kContextItems) {
            if (name != QString::fromUtf8(item.name))
                continue;
            if (item.text)
                context.*item.text = value;
            else
                context.calcByInner = value == kYes;
        }
    }
    return context;
}
} // namespace

static bool isBlankCode(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

QString JoinDetailLine(const QStringList &items)
{
    QString line;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (k > 0)
            line += QLatin1Char(',');
        const QString &item = items.at(k);
        bool quote = false;
        for (QChar c : item) {
            if (c == QLatin1Char('"') || c == QLatin1Char(',') || isBlankCode(c)) {
                quote = true;
                break;
            }
        }
        if (!quote) {
            line += item;
            continue;
        }
        line += QLatin1Char('"');
        for (QChar c : item) {
            if (c == QLatin1Char('"'))
                line += QLatin1Char('"');
            line += c;
        }
        line += QLatin1Char('"');
    }
    return line;
}

QStringList SplitDetailLine(const QString &line, qsizetype maxItems)
{
    QStringList items;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlankCode(line.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n && items.size() <= maxItems) {
        QString item;
        if (line.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                item += line.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < n && line.at(i) != QLatin1Char(',') && !isBlankCode(line.at(i)))
                ++i;
            item = line.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        if (i < n && line.at(i) == QLatin1Char(',')) {
            if (i == n - 1)
                items.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return items;
}

QString DetailDataFileName(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    QString base = chosen;
    if (!suffix.isEmpty() && !info.completeBaseName().isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".txt");
}

void SaveDetailData(const SegmentTable &table, const QString &path, TextEncoding encoding,
                    const std::optional<DetailLineContext> &context)
{
    if (table.isEmpty())
        throw RlError(QStringLiteral("没有数据可以保存！"));
    // The header, a line per column, and for a line with elevations its setting; each line is
    // made when it is written.
    const bool levels = table.hasElevations();
    const bool links = table.hasLinks();
    const QVector<int> &columns = SegmentColumnsFor(InFile, levels);
    const qsizetype count = 1 + columns.size() + (levels ? 1 : 0) + (links ? 1 : 0) + (context ? 1 : 0);
    auto line = [&table, &columns, &context, levels, links](qsizetype k) {
        if (k == 0)
            return DetailDataFileHeader();
        if (k <= columns.size()) {
            // A number's text needs no quotes: it goes in as it is; a typed text as JoinDetailLine
            // writes it.
            const int column = columns.at(k - 1);
            QString text;
            for (int r = 0; r < table.rowCount(); ++r) {
                if (r > 0)
                    text += QLatin1Char(',');
                if (!table.appendNumberText(text, r, column))
                    text += JoinDetailLine({table.cell(r, column)});
            }
            return text;
        }
        // After the columns: the elevation setting, the links, the context, each when there.
        k -= columns.size() + 1;
        if (levels && k-- == 0) {
            const LineElevation &line = table.lineElevation();
            return JoinDetailLine(
                {lineElevationKey(), line.startGround, line.startDepth, PipeConnectionName(line.connection)});
        }
        if (links && k == 0) {
            QStringList items{SegmentLinkHeader()};
            for (int r = 1; r < table.rowCount(); ++r)
                items << SegmentLinkText(table.downstream(r));
            return JoinDetailLine(items);
        }
        return contextLine(*context);
    };
    // A link is written through to its file (as the workbook is); a link to nothing is refused.
    WriteTextFile(ResolveOutputFile(path), count, line, encoding);
}

bool LoadWouldReplaceSegments(const SegmentTable &table)
{
    return table.rowCount() > 1 && !table.cell(1, SegmentColumn::Number).trimmed().isEmpty();
}

void LoadDetailLines(SegmentTable &table, const QStringList &lines, std::optional<DetailLineContext> *context)
{
    if (lines.isEmpty() || lines.first() != DetailDataFileHeader())
        throw RlError(QStringLiteral("该文件不是室外详细计算数据文件！！"), 1);
    // The file goes into a copy, which replaces the table once the whole file is taken: a refused
    // file leaves the table as it was. The copy shares the table's rows until it writes them, and
    // each line is split when it is taken, so only one line's items are held at a time.
    SegmentTable loaded = table;
    // The elevations are the file's alone: a file without them leaves none behind.
    loaded.setLineElevation(LineElevation());
    loaded.clearLinks();
    QStringList linkItems; // set once the row count is known
    int linkLine = 0;
    for (int r = 1; r < loaded.rowCount(); ++r)
        for (const SegmentColumnInfo &c : SegmentColumns())
            if (c.elevation)
                loaded.setCell(r, c.column, QString());
    std::optional<DetailLineContext> loadedContext;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QStringList items = SplitDetailLine(lines.at(k));
        if (items.size() > MaxSegmentCount + 1)
            throw RlError(QStringLiteral("第%1行的管段超过了%2段，无法载入").arg(k + 1).arg(MaxSegmentCount),
                          int(k + 1));
        if (items.isEmpty())
            continue;
        if (items.first() == lineElevationKey()) {
            LineElevation line;
            line.startGround = items.value(1);
            line.startDepth = items.value(2);
            // An unknown rule keeps the default one rather than refusing the whole file.
            PipeConnectionFromName(items.value(3), line.connection);
            loaded.setLineElevation(line);
            continue;
        }
        if (items.first() == SegmentLinkHeader()) {
            linkItems = items;
            linkLine = int(k + 1);
            continue;
        }
        if (items.first() == lineContextKey()) {
            loadedContext = contextOf(items);
            continue;
        }
        const int column = SegmentColumnByHeader(items.first());
        if (column < 0 || !SegmentColumnOf(column).has(InFile))
            continue;
        loaded.setRowCount(int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            loaded.setCell(i, column, items.at(i));
    }
    // A link that reads as none refuses the file; where it leads is checked by the calculation.
    for (qsizetype r = 1; r < linkItems.size() && r < loaded.rowCount(); ++r) {
        int link = SegmentLink::Next;
        if (!ParseSegmentLink(linkItems.at(r), link))
            throw RlError(
                QStringLiteral("第%1行第%2段的汇入管段“%3”有误").arg(linkLine).arg(r).arg(linkItems.at(r)),
                linkLine);
        loaded.setDownstream(int(r), link);
    }
    table = loaded;
    if (context)
        *context = loadedContext;
}

void LoadDetailData(SegmentTable &table, const QString &path, TextEncoding *encoding,
                    std::optional<DetailLineContext> *context)
{
    const TextFileData data = ReadTextFile(path, MaxSegmentFileBytes);
    try {
        LoadDetailLines(table, data.lines, context);
    } catch (const RlError &e) {
        if (e.line() <= 1)
            throw;
        throw RlError(QStringLiteral("文件“%1”%2").arg(QDir::toNativeSeparators(path), e.message()),
                      e.line());
    }
    if (encoding)
        *encoding = data.encoding;
}
