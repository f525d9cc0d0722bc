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

int main(int argc, char *argv[])
{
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
        const QString text =
            args.showHelp ? args.helpText : TFormStormCalc::ProgramVersion() + QLatin1Char('\n');
        fputs(text.toUtf8().constData(), stdout);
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
