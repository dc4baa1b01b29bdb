// An in-memory ConnectorKeys and ConnectorSignIn for the card's tests: answers as told, records
// every change, and fails a change when told to.
#pragma once

#include "TessarontKit/connections/ConnectorKeys.h"
#include "foundation/Error.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaront::test {

// Keeps the keyring's answers in plain sets that a test fills beforehand and the changes then
// update, next to lists of what was asked. Queries go by the connection id alone and ignore the
// address or command passed with it. A failure set in failNext is thrown as this error by the next
// saveKey, allowCommand or signIn.
class FakeKeyringError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "FakeKeyringError"; }
};

class FakeConnectorKeys final : public ConnectorKeys, public ConnectorSignIn {
public:
    std::set<std::string> keys, signedIn, allowed;
    std::vector<std::pair<std::string, ConnectorKeyForm>> saved;
    std::vector<std::string> allowedCommands, forgotten, signIns;
    std::optional<std::string> failNext;

    bool hasKey(const std::string& id) override { return keys.contains(id); }
    bool isSignedIn(const std::string& id, const std::string&) override { return signedIn.contains(id); }
    bool isCommandAllowed(const std::string& id, const std::string&) override { return allowed.contains(id); }
    void saveKey(const std::string& id, const ConnectorKeyForm& form) override {
        fail();
        saved.emplace_back(id, form);
        keys.insert(id);
        // A saved key takes the place of a sign-in, so isSignedIn turns false for this id.
        signedIn.erase(id);
    }
    void allowCommand(const std::string& id, const std::string& command) override {
        fail();
        allowedCommands.push_back(command);
        allowed.insert(id);
    }
    // Only noted: the sets keep the id, and a waiting failNext is not used up.
    void forget(const std::string& id) override { forgotten.push_back(id); }
    void signIn(const std::string& id, const std::string&, std::stop_token) override {
        // Noted before fail(), unlike in the other changes, so a sign-in that fails still counts
        // as an attempt.
        signIns.push_back(id);
        fail();
        signedIn.insert(id);
    }

private:
    void fail() {
        if (failNext) {
            auto message = *failNext;
            // Cleared before the throw, so one setting fails one change and a retry succeeds. The
            // message is copied first because reset destroys it.
            failNext.reset();
            throw FakeKeyringError(message);
        }
    }
};

}
