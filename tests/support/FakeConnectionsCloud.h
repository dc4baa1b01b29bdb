// FakeConnectionsCloud: the connector calls of the loopback fake cloud (suggestions, create,
// change, modes, confirm, refresh, remove), answering with the service's records and refusing
// bodies the service would refuse. It keeps the connections inside the fake cloud's projects and
// hands new and refreshed ones to the runner as pending.
#pragma once

#include "contracts/Records.h"
#include "tests/support/FakeCloud.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

class FakeConnectionsCloud {
public:
    struct Received {
        std::string method;
        std::string path; // as sent, still encoded
        std::string body;
    };

    // Attaches the routes to cloud, which outlives this fake.
    explicit FakeConnectionsCloud(FakeCloud& cloud);

    void setSuggestions(std::vector<ConnectorSuggestion> suggestions);
    // Every connector call so far, in order.
    std::vector<Received> received() const;
    // Why each refused call was refused.
    std::vector<std::string> refusals() const;
    // Takes the runner's tools reports so far into the connections (new tools, status ready, or
    // sign_in or failed), as the service does.
    void absorbDiscoveries();
    // The connection as stored now.
    std::optional<Connector> connector(const std::string& projectId, const std::string& connectorId) const;

private:
    std::optional<ServerResponse> route(const ServerRequest& request);
    ServerResponse refuse(int status, std::string why);
    void markPending(const std::string& projectId, const Connector& connector);

    FakeCloud& m_cloud;
    mutable std::mutex m_mutex;
    std::vector<ConnectorSuggestion> m_suggestions;
    std::vector<Received> m_received;
    std::vector<std::string> m_refusals;
    std::vector<PendingConnector> m_pending;
    std::size_t m_absorbed = 0;
    int m_next = 1;
};

}
