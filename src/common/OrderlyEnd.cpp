/*
 * Moves the reaction to a signal out of the handler, where hardly any function may be called, into
 * an ordinary thread. g_signal both records the first signal and tells a second one from it; it is
 * never reset. The mutex guards only the reaction, which the handler does not touch.
 */
#include "common/OrderlyEnd.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

std::mutex g_mutex;
std::function<void(int)> g_onSignal;
std::atomic<int> g_signal{0};
int g_pipe[2] = {-1, -1};

#ifdef Q_OS_UNIX
extern "C" void onTerminationSignal(int sig)
{
    // The handler may interrupt code that is about to read errno, and write can change it.
    const int saved = errno;
    int expected = 0;
    if (!g_signal.compare_exchange_strong(expected, sig)) {
        // The second one: the orderly end takes too long for the user.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        // sig is blocked while its handler runs, so the raised signal strikes with its default
        // action on return.
        return;
    }
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void watch()
{
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(g_pipe[0], &byte, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    std::function<void(int)> react;
    {
        // Copied so that it runs without the lock: a reaction may call InstallOrderlyEnd without
        // deadlock.
        const std::lock_guard<std::mutex> lock(g_mutex);
        react = g_onSignal;
    }
    if (react)
        react(int(byte));
}
#endif

} // namespace

void InstallOrderlyEnd(std::function<void(int)> onSignal)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_onSignal = std::move(onSignal);
    }
#ifdef Q_OS_UNIX
    static std::once_flag once;
    std::call_once(once, [] {
        // Pipe and thread come before the handlers, so a handler has somewhere to write. Without a
        // pipe no handler is installed and signals keep their earlier effect.
        if (::pipe2(g_pipe, O_CLOEXEC) != 0)
            return;
        std::thread(watch).detach();
        struct sigaction sa = {};
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction old = {};
            // A signal the starter chose to ignore (nohup, a background job) stays ignored.
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                continue;
            ::sigaction(sig, &sa, nullptr);
        }
    });
#endif
}

int OrderlyEndSignal()
{
    return g_signal.load();
}
