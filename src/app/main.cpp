// The desktop program: the main window and its message loop.
#include "app/UnitStormCalc.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RainLedger"));
    QApplication::setOrganizationName(QStringLiteral("aqualune"));
    QApplication::setApplicationDisplayName(QStringLiteral("澄川汛算通"));
    QApplication::setApplicationVersion(TFormStormCalc::ProgramVersion());
    TFormStormCalc window;
    window.show();
    return app.exec();
}
