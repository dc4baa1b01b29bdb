/*
 * The signal handler writes one byte to a pipe, whose read end wakes a socket notifier that drains
 * it and calls m_quit from the event loop.
 */
#include "Tessaront/platform/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tessaront {

namespace {

int pipeEnds[2] = {-1, -1};

// Only an async-signal-safe write here; the GUI thread reads the pipe.
void onSignal(int) {
    // write may change errno, which the interrupted code may still need.
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}

QuitSignals::QuitSignals(std::function<void()> quit) : m_quit(std::move(quit)) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char bytes[16];
        // O_NONBLOCK ends this loop once the pipe is empty; a blocking read would hang the event
        // loop here.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        if (m_quit)
            m_quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

}
