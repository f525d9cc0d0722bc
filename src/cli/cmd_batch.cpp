// rainledger-cli batch: many calc and detail requests, one JSON object a line, answered one JSON
// object a line by the commands' own code on one catalogue and one engine.
#include "CliArgs.h"
#include "CliBatchScope.h"
#include "CliCatalogue.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "calc/StormCalcEngine.h"
#include "common/FileChecks.h"
#include "common/JsonText.h"
#include "common/LineReader.h"
#include "common/TempFiles.h"
#include "detail/SegmentColumns.h"
#include "detail/SegmentLinks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>

namespace
{

// runBatch fills %1 with the catalogue options and %2 with the exit code table.
const char *const kHelp =
    "用法：rainledger-cli batch [文件|-] [选项]\n"
    "逐行执行文件（为“-”或未给出文件时为标准输入）中的请求，按请求的顺序向标准输出每行写一个 JSON 对象。"
    "\n\n"
    "请求是一个 JSON 对象：\"command\"（\"calc\" 或 \"detail\"）、\"id\"（任意值，随结果返回），以及该命令"
    "的选项，键为去掉短横线的选项名，如\n"
    "  {\"command\":\"calc\",\"id\":7,\"province\":\"北京\",\"city\":\"北京\",\n"
    "   \"mode\":3,\"P\":3,\"t\":10,\"F\":32000,\"psi\":0.7}\n"
    "数字和文字即选项的值；true 表示给出开关选项（\"inner\":true），false 表示不给出。detail 请求以 "
    "\"rows\" 给出管段，每段为 [管段长度 m, 本段面积 ha, P, ψ, 管道材质, 坡度 ‰, "
    "汇入管段]（管道材质或坡度为空"
    "或 null 时取默认值；汇入管段为管段汇入的段号 k，0 或“出口”为不再汇入，空或 null 为下一段），或以 "
    "\"input\" 指定管段文件。空行跳过。\n\n"
    "每个结果是该命令的 --json 对象，另加 \"id\" 和 \"exit\"（0）；失败的请求给出 {\"id\":…, \"line\":N, "
    "\"error\":\"消息\", \"exit\":N}，其中 exit 为该命令的退出码，批处理继续进行。管段过大的 detail 请求"
    "给出其表格和错误，\"exit\":7。\n\n"
    "选项：\n"
    "%1\n"
    "整个批处理只打开一次数据库；请求不能指定自己的数据库。\n\n"
    "%2\n"
    "  批处理本身在每个请求都得到 0 时以 0 结束；有请求失败时以 1 结束，并在 stderr 上给出失败请求的数量。";

// A request line longer than this is refused (a detail line of many thousand segments fits).
constexpr qint64 kMaxLineBytes = MaxSegmentFileBytes;

// The commands a request may name. runLine looks the name up in cliCommands() without a further
// test, so each one listed here must also be registered there.
const QStringList &kCommands()
{
    static const QStringList c{QStringLiteral("calc"), QStringLiteral("detail")};
    return c;
}

// An option value as the command line would carry it: numbers in their shortest exact form.
bool valueText(const QJsonValue &v, QString &text)
{
    // A string passes through unchanged, so "P":"3" and "P":3 reach the command as the same text.
    if (v.isString()) {
        text = v.toString();
        return true;
    }
    if (v.isDouble()) {
        text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    // Booleans, null, arrays and objects have no text form here. requestArgs deals with booleans
    // before it calls this, and rowsCsv does the same with null.
    return false;
}

// Thrown while a request is being turned into a command line and caught in runLine, which makes it
// the line's answer. The code defaults to Usage because the request itself is usually at fault; a
// scratch file that cannot be written passes Error instead.
struct LineFailure {
    QString message;
    int exit = CliExit::Usage;
};

// Every field is quoted, so commas and line breaks inside a text stay within their cell. A quote
// is doubled: a"b becomes "a""b".
QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The segments of a detail request as the CSV the detail command reads.
QByteArray rowsCsv(const QJsonValue &rows)
{
    if (!rows.isArray() || rows.toArray().isEmpty())
        throw LineFailure{QStringLiteral("\"rows\" 应为管段的列表：[[管段长度m, 本段面积ha, 重现期Y, "
                                         "径流系数, 管道材质, 管道坡度‰], …]")};
    QStringList header;
    // The headings come from the segment column table rather than being spelled out here. The link
    // column follows them, to match the seventh cell of a row.
    for (int column : SegmentColumnsFor(InPaste, false))
        header << SegmentColumnOf(column).header();
    header << SegmentLinkHeader();
    QString csv = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    int number = 0;
    for (const QJsonValue &row : rows.toArray()) {
        ++number;
        const QJsonArray cells = row.toArray();
        // toArray() gives an empty array for a value that is no array, so isArray() is tested on
        // the value itself. The first four cells are required, the last three optional.
        if (!row.isArray() || cells.size() < 4 || cells.size() > 7)
            throw LineFailure{QStringLiteral("\"rows\" 的第%1段应有4至7项：管段长度m, 本段面积ha, "
                                             "重现期Y, 径流系数[, 管道材质[, 管道坡度‰[, 汇入管段]]]")
                                  .arg(number)};
        QStringList fields;
        // Seven fields are written whatever the row's length, with missing and null cells left
        // empty. The row [100, 0.5, 3, 0.7] becomes "100","0.5","3","0.7","","","" and so keeps
        // its columns under the headings.
        for (qsizetype i = 0; i < 7; ++i) {
            const QJsonValue cell = cells.at(i);
            QString text;
            if (!(i >= cells.size() || cell.isNull()) && !valueText(cell, text))
                throw LineFailure{
                    QStringLiteral("\"rows\" 的第%1段第%2项应为数字或文字").arg(number).arg(i + 1)};
            fields << csvField(text);
        }
        csv += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv.toUtf8();
}

// A scratch CSV file for a detail request's rows, removed with the object.
class RowsFile
{
  public:
    QString write(const QByteArray &csv)
    {
        m_file = std::make_unique<QTemporaryFile>(TempFileTemplate() + QStringLiteral(".csv"));
        // The flush matters because the command opens the file by name while this object still
        // holds it open; unflushed bytes would be missing from what it reads.
        if (!m_file->open() || m_file->write(csv) != csv.size() || !m_file->flush())
            throw LineFailure{QStringLiteral("无法写入临时文件：%1").arg(m_file->errorString()),
                              CliExit::Error};
        RegisterTempPath(m_file->fileName());
        return m_file->fileName();
    }
    // The path is unregistered while m_file still exists, since its name is needed. The member is
    // destroyed after this body, and QTemporaryFile then deletes the file.
    ~RowsFile()
    {
        if (m_file)
            UnregisterTempPath(m_file->fileName());
    }

  private:
    std::unique_ptr<QTemporaryFile> m_file;
};

// The command line of a request: the same options a user would type.
QStringList requestArgs(const QString &command, const QJsonObject &request, RowsFile &rows)
{
    // A key is pasted into an option as it stands, so its characters are restricted: "P=3" or
    // "--P" is refused instead of turning into a different argument.
    static const QRegularExpression optionName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9-]*$"));
    QStringList args;
    for (auto it = request.begin(); it != request.end(); ++it) {
        const QString key = it.key();
        // These keys are handled elsewhere or dropped. A request's own "json" has no effect,
        // because --json is added to every command line below.
        if (key == QLatin1String("command") || key == QLatin1String("id") || key == QLatin1String("json") ||
            key == QLatin1String("rows") || key == QLatin1String("input"))
            continue;
        // The catalogue is opened once, before the first request is read, so a single line cannot
        // switch to another.
        if (CliCatalogue::OptionNames().contains(key))
            throw LineFailure{QStringLiteral("请求不能指定 \"%1\"：整批的数据库与用户公式文件在 batch "
                                             "命令上给出")
                                  .arg(key)};
        // A request for help would yield the help text where the batch needs a JSON result.
        if (key == QLatin1String("help") || key == QLatin1String("h") || !optionName.match(key).hasMatch())
            throw LineFailure{QStringLiteral("未知的选项：\"%1\"").arg(key)};
        const QJsonValue v = it.value();
        // Booleans are taken before valueText, which would refuse them. "inner":true adds --inner,
        // and "inner":false adds nothing.
        if (v.isBool()) {
            if (v.toBool())
                args << QStringLiteral("--") + key;
            continue;
        }
        QString text;
        if (!valueText(v, text))
            throw LineFailure{QStringLiteral("选项 \"%1\" 的值应为数字、文字或 true/false").arg(key)};
        // The value is joined with "=" so that one starting with a dash, as in --F=-5, is not
        // taken for another option. The two-argument arg() fills both places in one pass, so a %1
        // inside a value stays as it is.
        args << QStringLiteral("--%1=%2").arg(key, text);
    }
    args << QStringLiteral("--json");
    const bool hasRows = request.contains(QStringLiteral("rows"));
    const bool hasInput = request.contains(QStringLiteral("input"));
    if (command == QLatin1String("detail")) {
        // The two are equal when both or neither are given, and either case is refused.
        if (hasRows == hasInput)
            throw LineFailure{QStringLiteral("detail 请求需要 \"rows\" 或 \"input\" 之一")};
        QString input;
        if (hasRows)
            input = rows.write(rowsCsv(request.value(QStringLiteral("rows"))));
        else if (!valueText(request.value(QStringLiteral("input")), input) || input.isEmpty())
            throw LineFailure{QStringLiteral("\"input\" 应为管段数据文件的路径")};
        // After "--" a path that begins with a dash is still read as a file name.
        args << QStringLiteral("--") << input;
    } else if (hasRows || hasInput) {
        throw LineFailure{QStringLiteral("%1 请求没有 \"%2\"")
                              .arg(command, hasRows ? QStringLiteral("rows") : QStringLiteral("input"))};
    }
    return args;
}

// A line's result, written as text, and its exit code.
struct LineResult {
    JsonObjectText json;
    int exit = CliExit::Done;
};

// Builds the answer from nothing, so no part of a command's output gets into it. The code goes
// both into the object and into r.exit, which runBatch counts by.
LineResult failureObject(const QJsonValue &id, int line, const QString &message, int exit)
{
    LineResult r;
    r.json.insert(QStringLiteral("id"), id);
    r.json.insert(QStringLiteral("line"), line);
    r.json.insert(QStringLiteral("error"), message);
    r.json.insert(QStringLiteral("exit"), exit);
    r.exit = exit;
    return r;
}

// What a command printed for its failure: stderr, or stdout where it reports there (no formula).
QString failureText(const CliBatchScope &scope)
{
    const QString err = scope.err.trimmed();
    return err.isEmpty() ? scope.out.trimmed() : err;
}

// Runs one request line; the result object.
LineResult runLine(const QByteArray &line, int lineNo, CliBatchScope &scope)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failureObject(QJsonValue(), lineNo,
                             QStringLiteral("第%1行不是JSON：%2（第%3个字符）")
                                 .arg(lineNo)
                                 .arg(parseError.errorString())
                                 .arg(parseError.offset + 1),
                             CliExit::Usage);
    if (!doc.isObject())
        return failureObject(QJsonValue(), lineNo, QStringLiteral("第%1行不是JSON对象").arg(lineNo),
                             CliExit::Usage);
    const QJsonObject request = doc.object();
    // A missing id is undefined in Qt, which is not a value JSON can hold; it is answered as null.
    const QJsonValue id = request.value(QStringLiteral("id")).isUndefined()
                              ? QJsonValue()
                              : request.value(QStringLiteral("id"));
    // A missing command, or one that is not a string, gives an empty text and so the first of the
    // two messages below.
    const QString command = request.value(QStringLiteral("command")).toString();
    if (!kCommands().contains(command))
        return failureObject(id, lineNo,
                             command.isEmpty()
                                 ? QStringLiteral("\"command\" 应为 \"calc\" 或 \"detail\"")
                                 : QStringLiteral("未知的命令：%1（可用 calc、detail）").arg(command),
                             CliExit::Usage);
    // Declared outside the try because the scratch file must still exist when the command reads
    // it; it goes away when this function returns.
    RowsFile rows;
    QStringList args;
    try {
        args = requestArgs(command, request, rows);
    } catch (const LineFailure &f) {
        return failureObject(id, lineNo, f.message, f.exit);
    }
    // Emptied just before the run, so that the result and the failure text below come from this
    // command alone.
    scope.out.clear();
    scope.err.clear();
    scope.json = QJsonObject();
    scope.jsonText.reset();
    const int exit = cliCommands().at(command).run(args);
    // The command's --json object, also after a segment that is too big (its table is printed).
    LineResult result;
    result.exit = exit;
    // A result handed over as text takes precedence; otherwise the members of the JSON object are
    // copied one by one.
    if (scope.jsonText) {
        result.json = std::move(*scope.jsonText);
    } else {
        for (auto it = scope.json.constBegin(); it != scope.json.constEnd(); ++it)
            result.json.insert(it.key(), it.value());
    }
    // Success without a JSON object would leave the caller an answer with no content, so it is
    // turned into a failure.
    if ((exit == CliExit::Done || exit == CliExit::SegmentTooBig) && result.json.isEmpty())
        return failureObject(id, lineNo, QStringLiteral("命令没有给出JSON结果"), CliExit::Error);
    if (exit != CliExit::Done) {
        // With no object from the command the answer is a plain failure. Otherwise, as with a
        // segment that is too big, the table is kept and the line number and message are added to
        // it.
        if (result.json.isEmpty())
            return failureObject(id, lineNo, failureText(scope), exit);
        result.json.insert(QStringLiteral("line"), lineNo);
        result.json.insert(QStringLiteral("error"), failureText(scope));
    }
    result.json.insert(QStringLiteral("id"), id);
    result.json.insert(QStringLiteral("exit"), exit);
    return result;
}

int runBatch(const QStringList &argsIn)
{
    const QString cmd = QStringLiteral("batch");
    CliArgs args(CliCatalogue::OptionNames());
    const auto help = [] {
        return HelpText(QString::fromUtf8(kHelp)).arg(CliCatalogue::OptionsHelp(), ExitCodesHelp());
    };
    if (const std::optional<int> end = args.start(argsIn, cmd, help, CliPositionals::upTo(1)))
        return *end;
    // Without a file name the requests come from standard input, as with "-".
    const QString name = args.positional().value(0, QStringLiteral("-"));
    QFile input;
    int fd = 0; // standard input
    if (name != QLatin1String("-")) {
        input.setFileName(name);
        // The file is opened unbuffered because LineReader reads from its descriptor, not through
        // QFile. The QFile object only keeps that descriptor open, so it must live until the last
        // line is read.
        if (!QFileInfo(name).isFile() || !input.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            cliErr(QStringLiteral("出错：无法读取文件%1").arg(name));
            return CliExit::Error;
        }
        fd = input.handle();
    }

    // Open sets this when it gives no catalogue, and it becomes the exit code of the batch.
    int openCode = 0;
    std::unique_ptr<CliCatalogue> catalogue = CliCatalogue::Open(args, openCode);
    if (!catalogue)
        return openCode;
    StormCalcEngine engine;
    // The engine holds a pointer into the catalogue. It is declared after the catalogue and so
    // destroyed before it; keep that order.
    engine.AttachCatalogue(&catalogue->db);
    engine.UserFile() = catalogue->userFile; // its lines, and its name for messages

    // Files and pipes alike: every line is answered, in order, before the next one is read.
    LineReader reader(LineReader::FromDescriptor(fd), kMaxLineBytes);
    LineReader::Line line;
    // lineNo lives outside the loop because the message for a failed read needs it afterwards.
    int requests = 0, failed = 0, lineNo = 0;
    while (reader.next(line)) {
        lineNo = line.number;
        // Blank lines are skipped without an answer but still count in the line numbers. A line
        // that is too long or holds a NUL is answered even if its text looks blank.
        if (!line.tooLong && !line.hasNul && line.text.trimmed().isEmpty())
            continue;
        ++requests;
        LineResult result;
        if (line.tooLong) {
            // The shift turns bytes into MB of 1048576 bytes.
            result = failureObject(QJsonValue(), lineNo,
                                   QStringLiteral("第%1行超过%2 MB").arg(lineNo).arg(kMaxLineBytes >> 20),
                                   CliExit::Usage);
        } else if (line.hasNul) {
            result = failureObject(QJsonValue(), lineNo, QStringLiteral("第%1行含有 NUL 字符").arg(lineNo),
                                   CliExit::Usage);
        } else {
            // While the scope exists, the command's output is collected in it. It ends with this
            // block, before the answer itself is written to standard output.
            CliBatchScope scope(*catalogue, engine);
            result = runLine(line.text, lineNo, scope);
        }
        // A segment that is too big counts as failed too, although its answer carries a table.
        if (result.exit != CliExit::Done)
            ++failed;
        QByteArray text = result.json.toJson();
        text += '\n';
        cliWriteStdout(text);
        cliFlushStdout(); // a reader on a pipe gets each answer as it is made
    }
    if (reader.failed()) {
        cliErr(QStringLiteral("出错：读取第%1行失败：%2").arg(lineNo + 1).arg(reader.errorString()));
        return CliExit::Error;
    }
    cliFlushStdout();
    // The requests' own codes are in their answers. The batch ends with Error whether they failed
    // with 2, 6 or 7.
    if (failed > 0) {
        cliErr(QStringLiteral("出错：%1个请求中有%2个未完成").arg(requests).arg(failed));
        return CliExit::Error;
    }
    return CliExit::Done;
}

// The constructor of this static object enters the command in the table before main runs.
const CliRegistrar reg{{QStringLiteral("batch"),
                        QStringLiteral("成批执行 calc 和 detail 请求，每行一个 JSON 请求和结果"), runBatch}};

} // namespace
