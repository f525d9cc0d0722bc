#include "CliBatchScope.h"
#include "CliCommand.h"
#include "ExitCodes.h"
#include "TerminalText.h"
#include "catalogue/FormulaCatalogue.h"
#include "common/OrderlyEnd.h"
#include "common/TempFiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

// The map is a local static, created on first use. Objects in other files can therefore reach it
// during static initialisation, whatever order the files are initialised in. Being a std::map it
// also lists the commands sorted by name.
std::map<QString, CliCommand> &cliCommands()
{
    static std::map<QString, CliCommand> commands;
    return commands;
}

// The first failed write to stdout (its errno), for cliFinishStdout.
static int stdoutError = 0;

void cliWriteStdout(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    errno = 0;
    if (fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) &&
        stdoutError == 0)
        stdoutError = errno != 0 ? errno : EIO;
}

bool cliFlushStdout()
{
    errno = 0;
    if (fflush(stdout) != 0 && stdoutError == 0)
        stdoutError = errno != 0 ? errno : EIO;
    return stdoutError == 0 && !ferror(stdout);
}

int cliFinishStdout(int code)
{
    // A command's own flush that failed left its reason here.
    const int earlier = errno;
    cliFlushStdout();
    if (ferror(stdout) && stdoutError == 0)
        stdoutError = earlier != 0 ? earlier : EIO;
    // The close is where some file systems report a lost write.
    errno = 0;
    if (fclose(stdout) != 0 && stdoutError == 0 && errno != EBADF)
        stdoutError = errno != 0 ? errno : EIO;
    if (stdoutError == 0)
        return code;
    const QString why = stdoutError == ENOSPC ? QStringLiteral("磁盘空间不足")
                                              : QString::fromLocal8Bit(std::strerror(stdoutError));
    cliErr(QStringLiteral("出错：写入标准输出失败：") + why);
    return code == CliExit::Done ? int(CliExit::OutputFailed) : code;
}

void cliWrite(const QString &text)
{
    if (CliBatchScope *batch = CliBatchScope::Current()) {
        batch->out += text;
        return;
    }
    cliWriteStdout(TerminalSafeText(text).toUtf8());
}

// A batch keeps the object itself and ignores indented; a second call replaces the first object.
void cliJson(const QJsonObject &object, bool indented)
{
    if (CliBatchScope *batch = CliBatchScope::Current()) {
        batch->json = object;
        return;
    }
    const QString text = JsonOutputText(QJsonDocument(object), indented);
    // Indented JSON already ends in a line break and compact JSON does not, so only the compact
    // form goes through cliOut, which adds one.
    if (indented)
        cliWrite(text);
    else
        cliOut(text);
}

void cliOut(const QString &text)
{
    if (CliBatchScope *batch = CliBatchScope::Current()) {
        batch->out += text + QLatin1Char('\n');
        return;
    }
    cliWriteStdout(TerminalSafeText(text).toUtf8() + '\n');
}

void cliErr(const QString &text)
{
    if (CliBatchScope *batch = CliBatchScope::Current()) {
        batch->err += text + QLatin1Char('\n');
        return;
    }
    const QByteArray b = TerminalSafeText(text).toUtf8() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

static void printUsage()
{
    cliOut(QStringLiteral("用法：rainledger-cli 命令 [选项]\n"
                          "      rainledger-cli help [命令]\n"
                          "      rainledger-cli --version\n"
                          "不开窗口计算暴雨强度、雨水流量和雨水管道。\n\n"
                          "命令："));
    // A first pass finds the longest name, so that the summaries line up in the second.
    qsizetype width = 0;
    for (const auto &[name, cmd] : cliCommands())
        width = std::max(width, name.size());
    // A negative field width makes arg() pad on the right: with a width of 8, "pipe" is followed
    // by four spaces.
    for (const auto &[name, cmd] : cliCommands())
        cliOut(QStringLiteral("  %1  %2").arg(name, -int(width)).arg(cmd.summary));
    cliOut(
        QStringLiteral("\n运行 'rainledger-cli 命令 --help' 或 'rainledger-cli help 命令' 查看命令的选项。"));
}

// The catalogue's version is the program's (the window's caption and About show it); the build's
// project version must say the same.
static_assert(std::string_view(RAINLEDGER_PROJECT_VERSION) == std::string_view(ProgramVersion),
              "the project version in CMakeLists.txt differs from ProgramVersion");

// The calculation sheet is drawn with the system's fonts, which only a GUI application has. No
// window is ever shown, so it runs offscreen unless a platform is chosen and has a display.
static bool drawsSheet(int argc, char **argv)
{
    // Reads argv directly because the answer decides which application object to create, before
    // Qt's argument list is available. Both "--pdf" and "--pdf=x" match, but "--pdfx" does not.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0)
            return true;
    return false;
}

static void choosePlatform()
{
    bool display = true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

namespace
{
int *g_argc = nullptr;
char **g_argv = nullptr;
std::unique_ptr<QCoreApplication> g_app;
} // namespace

bool cliEnsureGuiApplication()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    if (!g_argc)
        return false;
    // A batch learns only from a request that it draws a sheet: the application becomes a GUI
    // one then. Nothing of the command's holds on to the application object.
    const QString name = QCoreApplication::applicationName();
    g_app.reset();
    choosePlatform();
    g_app = std::make_unique<QGuiApplication>(*g_argc, g_argv);
    QCoreApplication::setApplicationName(name);
    return true;
}

int main(int argc, char **argv)
{
    g_argc = &argc;
    g_argv = argv;
    struct AppEnd {
        ~AppEnd() { g_app.reset(); } // before the statics it uses are gone
    } appEnd;
    if (drawsSheet(argc, argv)) {
        choosePlatform();
        g_app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        g_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("RainLedger"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const bool help =
        !args.isEmpty() && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
                            args.first() == QLatin1String("help"));
    if (args.isEmpty() || (help && args.size() == 1)) {
        printUsage();
        return cliFinishStdout(args.isEmpty() ? CliExit::Usage : CliExit::Done);
    }
    if (args.first() == QLatin1String("--version")) {
        if (args.size() > 1) {
            cliErr(QStringLiteral("多余的参数：%1").arg(args.at(1)));
            return CliExit::Usage;
        }
        cliOut(QStringLiteral("rainledger-cli ") + QLatin1String(ProgramVersion));
        return cliFinishStdout(CliExit::Done);
    }
    if (help) { // "help COMMAND" is "COMMAND --help"
        if (args.size() > 2) {
            cliErr(QStringLiteral("多余的参数：%1").arg(args.at(2)));
            return CliExit::Usage;
        }
        args = QStringList{args.at(1), QStringLiteral("--help")};
    }
    RemoveStaleTempFiles(); // left by runs that were killed
    // A signal ends a command without leaving its temporary files behind.
    InstallOrderlyEnd([](int sig) {
        RemoveRegisteredTempFiles();
        cliErr(QStringLiteral("已中断"));
        std::_Exit(128 + sig);
    });
    const QString name = args.takeFirst();
    auto it = cliCommands().find(name);
    if (it == cliCommands().end()) {
        cliErr(QStringLiteral("未知的命令：%1").arg(name));
        printUsage();
        return CliExit::Usage;
    }
    try {
        return cliFinishStdout(it->second.run(args));
    } catch (const std::bad_alloc &) {
        // Unwinding has closed the catalogue and removed its temporary copy.
        cliErr(QStringLiteral("出错：内存不足，无法完成"));
        return CliExit::Error;
    }
}
