// A pause for tests that end the program at a chosen moment: with the environment variable
// RAINLEDGER_TEST_PAUSE_BEFORE_REPLACE set, a workbook export stops just before the new
// workbook is renamed over the old one, says "paused" on stderr and waits to be killed (at
// most 60 seconds).
#include "output/XlsxExport.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{

const bool installed = [] {
    if (qEnvironmentVariableIsSet("RAINLEDGER_TEST_PAUSE_BEFORE_REPLACE")) {
        SetXlsxReplaceHook([] {
            std::fputs("paused\n", stderr);
            std::fflush(stderr);
            std::this_thread::sleep_for(std::chrono::seconds(60));
        });
    }
    return true;
}();

} // namespace
