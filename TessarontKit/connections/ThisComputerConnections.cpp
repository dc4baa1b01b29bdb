#include "TessarontKit/connections/ThisComputerConnections.h"

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/connectors/ConnectionAddress.h"
#include "TessarontRunner/mcp/MCPSignIn.h"
#include "foundation/net/BrowserOpener.h"

namespace tessaront {

namespace {

std::optional<ConnectorSecret> readQuietly(SecretStore& secrets, const std::string& connectionId) {
    try {
        return ConnectorSecrets(secrets).read(connectionId);
    } catch (...) {
        // An unreadable keyring answers "no", as if nothing were stored.
        return std::nullopt;
    }
}

}

bool ThisComputerKeys::hasKey(const std::string& connectionId) {
    auto secret = readQuietly(m_secrets, connectionId);
    return secret && secret->value;
}

bool ThisComputerKeys::isSignedIn(const std::string& connectionId, const std::string& source) {
    auto secret = readQuietly(m_secrets, connectionId);
    if (!secret || !secret->oauth || !connectionWebURL(source))
        return false;
    // The runner's own rule for whether stored tokens belong to this address, so the card never
    // says "signed in" where the runner would ask again.
    auto origin = MCPSignIn::origin(source);
    auto server = MCPSignIn::originPlusPath(source);
    if (!origin || !server || secret->oauth->resource != *origin)
        return false;
    return !secret->oauth->server || *secret->oauth->server == *server;
}

bool ThisComputerKeys::isCommandAllowed(const std::string& connectionId, const std::string& command) {
    return ConnectorSecrets::isAllowedCommand(readQuietly(m_secrets, connectionId), command);
}

void ThisComputerKeys::saveKey(const std::string& connectionId, const ConnectorKeyForm& form) {
    // Refused here too, not only by the card's button: nothing that could split a header or
    // steer a program's start reaches the record.
    if (auto refusal = form.refusal(false))
        throw KeyFormError(*refusal);
    auto key = form.trimmedKey();
    auto env = form.envName();
    auto headerName = form.headerName();
    auto headerPrefix = form.headerPrefix();
    // One read-modify-write under the connection's lock, so a sign-in or a token refresh that
    // writes at the same time is never lost half-way.
    ConnectorSecrets(m_secrets).update(connectionId, [&](ConnectorSecret& record) {
        auto next = ConnectorSecret::fromKey(key, headerName, env, record);
        if (!env && headerName && headerPrefix)
            next.value = *headerPrefix + " " + key;
        record = next;
    });
}

void ThisComputerKeys::allowCommand(const std::string& connectionId, const std::string& command) {
    ConnectorSecrets(m_secrets).allowCommand(connectionId, command);
}

void ThisComputerKeys::forget(const std::string& connectionId) { ConnectorSecrets(m_secrets).remove(connectionId); }

ThisComputerSignIn::ThisComputerSignIn(SecretStore& secrets, BrowserOpener& browser, MakeDiscoverer makeDiscoverer)
    : m_secrets(secrets), m_browser(browser), m_makeDiscoverer(std::move(makeDiscoverer)) {
    if (!m_makeDiscoverer)
        m_makeDiscoverer = [](SecretStore& store) { return ConnectorDiscoverer::standard(store); };
}

void ThisComputerSignIn::signIn(const std::string& connectionId, const std::string& source, std::stop_token stop) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_open.insert(connectionId).second)
            throw SignInBusyError();
    }
    struct Leave {
        ThisComputerSignIn& owner;
        const std::string& id;
        ~Leave() {
            std::lock_guard lock(owner.m_mutex);
            owner.m_open.erase(id);
        }
    } leave{*this, connectionId};
    auto discoverer = m_makeDiscoverer(m_secrets);
    discoverer.signIn(connectionId, source, m_browser, stop);
}

}
