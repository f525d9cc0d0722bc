#include "app/window/ProgramArguments.h"

#include <QCommandLineParser>

ProgramArguments ParseProgramArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("澄川汛算通：暴雨强度与雨水管道计算"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本帮助"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("显示版本号"));
    // A revised catalogue can be tried without rebuilding; it is opened through a temporary copy,
    // so the file itself is never locked or changed.
    const QCommandLineOption catalogue(
        QStringLiteral("catalogue"),
        QStringLiteral("使用指定的公式数据库文件（以本程序的密钥加密）代替内置数据库"),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, catalogue});
    ProgramArguments a;
    if (!parser.parse(arguments)) {
        a.error = parser.errorText();
        return a;
    }
    a.showHelp = parser.isSet(help);
    a.showVersion = parser.isSet(version);
    a.helpText = parser.helpText();
    a.options.catalogueFile = parser.value(catalogue);
    if (parser.isSet(catalogue) && a.options.catalogueFile.isEmpty())
        a.error = QStringLiteral("--catalogue 需要一个文件名");
    if (!parser.positionalArguments().isEmpty())
        a.error = QStringLiteral("多余的参数：%1").arg(parser.positionalArguments().join(QLatin1Char(' ')));
    return a;
}
