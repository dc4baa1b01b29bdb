// FakeNotifier: desktop notifications for tests. It records what was shown and lets the test play
// the notification server: an action on a notification, or its closing.
#pragma once

#include "TessarontKit/inbox/Notifier.h"

#include <vector>

namespace tessaront::test {

class FakeNotifier final : public Notifier {
public:
    bool available() const override { return m_available; }
    void show(const DesktopNotification& notification) override { m_shown.push_back(notification); }
    void listen(Listener listener) override { m_listener = std::move(listener); }
    void close(std::uint64_t id) override { m_closedByUs.push_back(id); }

    // Whether a notification server is there.
    void setAvailable(bool available) { m_available = available; }
    const std::vector<DesktopNotification>& shown() const { return m_shown; }
    // The ids the application took away itself, in order.
    const std::vector<std::uint64_t>& closedByUs() const { return m_closedByUs; }
    // The server reports the action on notification id (false when nobody listens).
    bool invoke(std::uint64_t id, const std::string& action) const;
    bool closeAsServer(std::uint64_t id) const;

private:
    bool m_available = true;
    std::vector<DesktopNotification> m_shown;
    std::vector<std::uint64_t> m_closedByUs;
    Listener m_listener;
};

}
