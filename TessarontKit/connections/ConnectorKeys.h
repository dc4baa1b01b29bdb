// ConnectorKeys and ConnectorSignIn: what the connection screens may ask of this computer's
// store of connection secrets (keys, allowed start commands, sign-ins), which never go to the
// cloud. The screens hold them only while this computer's runner runs; none means another
// computer runs the agents.
#pragma once

#include "TessarontKit/connections/ConnectionForms.h"

#include <stop_token>
#include <string>

namespace tessaront {

// Every operation reaches the keyring and may block: call it off the GUI thread.
class ConnectorKeys {
public:
    virtual ~ConnectorKeys() = default;

    // The questions answer false when the store cannot be read; they never throw.
    virtual bool hasKey(const std::string& connectionId) = 0;
    // A sign-in made for the server source names now.
    virtual bool isSignedIn(const std::string& connectionId, const std::string& source) = 0;
    // Exactly this command (trimmed) was allowed here.
    virtual bool isCommandAllowed(const std::string& connectionId, const std::string& command) = 0;

    // Keeps the form's key (trimmed) as its header or environment variable says; drops an earlier
    // sign-in, keeps an allowed command. Throws the store's failures, and KeyFormError for a form
    // that cannot be stored.
    virtual void saveKey(const std::string& connectionId, const ConnectorKeyForm& form) = 0;
    // Allows this computer to start the connection's server with exactly this command.
    virtual void allowCommand(const std::string& connectionId, const std::string& command) = 0;
    // Removes everything this computer keeps for a connection that is gone.
    virtual void forget(const std::string& connectionId) = 0;
};

class ConnectorSignIn {
public:
    virtual ~ConnectorSignIn() = default;

    // Signs this computer in to the connection's MCP server through the user's browser and keeps
    // the sign-in in the keyring; returns once it is stored. Blocks for as long as the browser
    // takes (bounded); a stop ends the wait. Throws in words for the user.
    virtual void signIn(const std::string& connectionId, const std::string& source, std::stop_token stop) = 0;
};

}
