#pragma once
// SIGTERM, SIGINT and SIGHUP end the program in order rather than on the spot. The signal
// handler only writes the signal's number into a pipe; a watcher thread reads it and calls the
// program's reaction in that thread (the window posts its close to the main thread; the command
// line removes its temporary files and ends). A second signal while the first is handled ends
// the process at once, so a stuck end can still be interrupted.
#include <functional>

// Installs the handlers once; onSignal runs in the watcher thread with the signal number.
// Later calls replace the reaction.
void InstallOrderlyEnd(std::function<void(int signal)> onSignal);

// The signal that asked for the end, 0 when none has.
int OrderlyEndSignal();
