// ThisComputerConnections: this computer's ConnectorKeys and ConnectorSignIn, over the runner's
// connection secret records in the keyring and the runner's MCP sign-in, so what the user enters
// is what the runner and its tool guard use.
#pragma once

#include "TessarontKit/connections/ConnectorKeys.h"
#include "foundation/Error.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <set>

namespace tessaront {

class BrowserOpener;
class ConnectorDiscoverer;
class SecretStore;

// A key form that cannot be stored, in the form's own words.
class KeyFormError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "KeyFormError"; }
};

// A second sign-in of a connection while one is open in the browser.
class SignInBusyError : public Error {
public:
    SignInBusyError() : Error("A sign-in to this connection is already open in the browser.") {}
    std::string_view typeName() const noexcept override { return "SignInBusyError"; }
};

class ThisComputerKeys final : public ConnectorKeys {
public:
    // secrets outlives the keys.
    explicit ThisComputerKeys(SecretStore& secrets) : m_secrets(secrets) {}

    bool hasKey(const std::string& connectionId) override;
    bool isSignedIn(const std::string& connectionId, const std::string& source) override;
    bool isCommandAllowed(const std::string& connectionId, const std::string& command) override;
    void saveKey(const std::string& connectionId, const ConnectorKeyForm& form) override;
    void allowCommand(const std::string& connectionId, const std::string& command) override;
    void forget(const std::string& connectionId) override;

private:
    SecretStore& m_secrets;
};

// One browser sign-in per connection at a time, whichever page asks; the sign-in and the
// runner's token refresh each change the record under its lock, so neither loses the other's.
class ThisComputerSignIn final : public ConnectorSignIn {
public:
    // The runner's discoverer for this computer, with its HTTP time limit.
    using MakeDiscoverer = std::function<ConnectorDiscoverer(SecretStore&)>;

    // secrets and browser outlive the sign-in; browser gets only https (or loopback http)
    // addresses. An empty makeDiscoverer means the runner's standard discoverer.
    ThisComputerSignIn(SecretStore& secrets, BrowserOpener& browser, MakeDiscoverer makeDiscoverer = {});

    void signIn(const std::string& connectionId, const std::string& source, std::stop_token stop) override;

private:
    SecretStore& m_secrets;
    BrowserOpener& m_browser;
    MakeDiscoverer m_makeDiscoverer;
    std::mutex m_mutex;
    std::set<std::string> m_open; // connections with a sign-in under way
};

}
