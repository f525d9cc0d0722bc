// The desktop program: the main window and its message loop.
#include "app/ProgramGuards.h"
#include "app/UnitStormCalc.h"
#include "common/TempFiles.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    RainLedgerApplication app(argc, argv); // reports an allocation failure in a handler
    QApplication::setApplicationName(QStringLiteral("RainLedger"));
    QApplication::setOrganizationName(QStringLiteral("aqualune"));
    // The product title 澄川汛算通 is the main window's caption (it gains the version once started).
    // It is not set as the display name: Qt would append that to every caption not ending in it,
    // giving "澄川汛算通(Ver2.03) — 澄川汛算通".
    QApplication::setApplicationVersion(TFormStormCalc::ProgramVersion());
    RemoveStaleTempFiles(); // left by copies of the program that were killed
    InstallWindowOrderlyEnd();
    TFormStormCalc window;
    window.show();
    return app.exec();
}
