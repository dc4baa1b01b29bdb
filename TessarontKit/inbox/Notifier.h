// Notifier: desktop notifications with action buttons, by ability. The platform shows them (on
// Linux through the freedesktop notification server of the session bus) and hands back what the
// person did with them; the push handling decides what they say and what their actions do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaront {

// The actions of an escalation's notification, by the keys the platform sends back.
namespace NotificationActions {
inline constexpr const char* click = "default"; // a click on the notification itself
inline constexpr const char* approve = "APPROVE";
inline constexpr const char* reject = "REJECT";
inline constexpr const char* open = "OPEN";
}

struct NotificationAction {
    std::string key;   // sent back as it is
    std::string label; // the button's words

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

struct DesktopNotification {
    // Chosen by the caller, unique within the process; actions come back with it.
    std::uint64_t id = 0;
    // Plain text: a server that reads markup must get it escaped.
    std::string title;
    std::string body;
    std::vector<NotificationAction> actions;
    // A sound theme name ("message-new-instant"), empty for none.
    std::string soundName;

    friend bool operator==(const DesktopNotification&, const DesktopNotification&) = default;
};

class Notifier {
public:
    // What comes back, on the GUI thread: an action of a shown notification, or its closing.
    // Only events of the current notification server, for notifications this process showed,
    // may be reported.
    struct Listener {
        std::function<void(std::uint64_t id, const std::string& action)> action;
        std::function<void(std::uint64_t id)> closed;
    };

    virtual ~Notifier() = default;

    // A notification server that shows actions is there now; without one nothing is shown.
    virtual bool available() const = 0;
    // Shows the notification; returns at once (the platform talks to its server on its own).
    virtual void show(const DesktopNotification& notification) = 0;
    // Takes notification id away if it is still shown (one still on its way to the server goes as
    // soon as it arrives); nothing for one that is gone already.
    virtual void close(std::uint64_t id) = 0;
    // Where the events go from now on (one listener; a new one replaces the old).
    virtual void listen(Listener listener) = 0;
};

}
