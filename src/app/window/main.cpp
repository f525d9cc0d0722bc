// The desktop program: the main window and its message loop.
#include "InstallLayout.h"
#include "app/window/ProgramArguments.h"
#include "app/window/ProgramGuards.h"
#include "app/window/QtTranslations.h"
#include "app/window/UnitStormCalc.h"
#include "common/TempFiles.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

namespace
{

void PrintAnswer(const ProgramArguments &args)
{
    const QString text = args.showHelp ? args.helpText : TFormStormCalc::ProgramVersion() + QLatin1Char('\n');
    fputs(text.toUtf8().constData(), stdout);
}

// --help and --version need no window: they are answered before the application object exists,
// which needs a display (over ssh there is none). Qt's own options (-platform ...) are not known
// here, so a line holding them is parsed again once the application has taken them out.
bool AnsweredWithoutWindow(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramArguments args = ParseProgramArguments(arguments);
    if (!args.error.isEmpty() || !(args.showHelp || args.showVersion))
        return false;
    PrintAnswer(args);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (AnsweredWithoutWindow(argc, argv))
        return 0;
    RainLedgerApplication app(argc, argv); // reports an allocation failure in a handler
    QApplication::setApplicationName(QStringLiteral("RainLedger"));
    QApplication::setOrganizationName(QStringLiteral("aqualune"));
    // The product title 澄川汛算通 is the main window's caption (it gains the version once started).
    // It is not set as the display name: Qt would append that to every caption not ending in it,
    // giving "澄川汛算通(Ver2.03) — 澄川汛算通".
    QApplication::setApplicationVersion(TFormStormCalc::ProgramVersion());
    const ProgramArguments args = ParseProgramArguments(QApplication::arguments());
    if (!args.error.isEmpty()) {
        fprintf(stderr, "%s\n", args.error.toUtf8().constData());
        return 2;
    }
    if (args.showHelp || args.showVersion) {
        PrintAnswer(args);
        return 0;
    }
    InstallQtTranslations();
    // The installed desktop entry and icon carry the application id.
    QGuiApplication::setDesktopFileName(QStringLiteral(RAINLEDGER_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(RAINLEDGER_APP_ID)));
    RemoveStaleTempFiles(); // left by copies of the program that were killed
    InstallWindowOrderlyEnd();
    TFormStormCalc window(args.options);
    window.show();
    return app.exec();
}
