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

    // Whether a notification server is there.
    void setAvailable(bool available) { m_available = available; }
    const std::vector<DesktopNotification>& shown() const { return m_shown; }
    // The server reports the action on notification id (false when nobody listens).
    bool invoke(std::uint64_t id, const std::string& action) const;
    bool close(std::uint64_t id) const;

private:
    bool m_available = true;
    std::vector<DesktopNotification> m_shown;
    Listener m_listener;
};

}
