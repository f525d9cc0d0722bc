#include "app/window/ProgramArguments.h"

#include <QCommandLineParser>

namespace
{

// Laid out as rainledger-cli's help is: descriptions from column 26, lines filled up to 80 columns
// (a CJK character counts two), so the manual page made from it can join them again.
const char kHelpText[] = "用法：rainledger [选项] [文件]\n"
                         "打开澄川汛算通的窗口：暴雨强度与雨水管道计算。不开窗口计算请用 rainledger-cli\n"
                         "（见 rainledger-cli --help）。\n"
                         "\n"
                         "给出文件时，窗口在室外详算模式中打开这个室外详算数据文件，与“载入数据”相同：文件\n"
                         "记下的计算条件与窗口当前的不同时，询问是否切换。\n"
                         "\n"
                         "选项：\n"
                         "  -h, --help              显示本帮助\n"
                         "  --version               显示版本号\n"
                         "  --catalogue 文件        使用指定的公式数据库文件（以本程序的密钥加密）\n"
                         "                          代替内置数据库\n";

} // namespace

ProgramArguments ParseProgramArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本帮助"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("显示版本号"));
    // A revised catalogue can be tried without rebuilding; it is opened through a temporary copy,
    // so the file itself is never locked or changed.
    const QCommandLineOption catalogue(
        QStringLiteral("catalogue"),
        QStringLiteral("使用指定的公式数据库文件（以本程序的密钥加密）代替内置数据库"),
        QStringLiteral("文件"));
    parser.addOptions({help, version, catalogue});
    ProgramArguments a;
    if (!parser.parse(arguments)) {
        a.error = parser.errorText();
        return a;
    }
    a.showHelp = parser.isSet(help);
    a.showVersion = parser.isSet(version);
    a.helpText = QString::fromUtf8(kHelpText);
    a.options.catalogueFile = parser.value(catalogue);
    if (parser.isSet(catalogue) && a.options.catalogueFile.isEmpty())
        a.error = QStringLiteral("--catalogue 需要一个文件名");
    // One segment data file may follow (the desktop entry passes the file opened with the program).
    QStringList files = parser.positionalArguments();
    if (!files.isEmpty())
        a.options.segmentFile = files.takeFirst();
    if (!files.isEmpty())
        a.error = QStringLiteral("多余的参数：%1").arg(files.join(QLatin1Char(' ')));
    return a;
}
