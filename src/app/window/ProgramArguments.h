#pragma once
// The desktop program's command line: `rainledger [--catalogue FILE] [SEGMENT_FILE]`.
#include "app/window/UnitStormCalc.h"

#include <QStringList>

struct ProgramArguments {
    StormCalcOptions options;
    bool showHelp = false;
    bool showVersion = false;
    QString helpText;
    QString error; // a message for an unknown option or a missing value
};

// arguments include the program name first, as QCoreApplication::arguments() gives them.
ProgramArguments ParseProgramArguments(const QStringList &arguments);
