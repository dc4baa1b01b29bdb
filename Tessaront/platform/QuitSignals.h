// QuitSignals: SIGTERM and SIGINT turned into a call on the GUI thread through a self-pipe, so the
// one quit path runs for them as for the menu.
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace tessaront {

class QuitSignals {
public:
    // quit runs on the GUI thread once per signal received.
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_quit;
};

}
