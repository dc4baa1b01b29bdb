// ConnectionActions: the actions through which the connection views hand what the user asked for
// to the page that owns the project. The views call them from a press or a menu choice, never
// wait for them and read no result; the page calls the service and replaces the connection.
#pragma once

#include "contracts/ConnectorRecords.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessaront {

struct ConnectionActions {
    // "Refresh tools", and the runner card after each sign-in, allowed command and saved key.
    std::function<void(const Connector&)> refresh;
    // "Remove", without a question.
    std::function<void(const Connector&)> remove;
    // A group's mode menu.
    std::function<void(const Connector&, const ToolGroup&, const ToolMode&)> groupMode;
    // A tool's mode menu: the mode, or none for "Follow the group".
    std::function<void(const Connector&, const ConnectorToolPolicy&, const std::optional<ToolMode>&)> toolMode;
    // A tool's confirm badge.
    std::function<void(const Connector&, const ConnectorToolPolicy&)> confirm;
    // "Edit".
    std::function<void(const Connector&)> edit;
    // A group's "Confirm all": its tools still to confirm, in the connection's order.
    std::function<void(const Connector&, const std::vector<ConnectorToolPolicy>&)> confirmAll;
};

}
