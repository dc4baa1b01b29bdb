// GuardUpstreams: the runner's opener of job connections for the guard, by connection kind.
#pragma once

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/guard/GuardProxy.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tessaront {

class SecretStore;

namespace GuardUpstreams {

// The headers that carry a connection's key to url; throws when the key may not go there.
using KeyHeaders = std::function<std::map<std::string, std::string>(
    const std::string& connectionId, const std::string& url, const std::optional<ConnectorSecret>& secret)>;

// The stored key header, sent only to the origin it is bound to (never binding it, never
// refreshing a sign-in): throws SchemaError "The key of this connection was set for <origin>,
// not <origin>. Set it again in Tessaront on this computer." otherwise.
std::map<std::string, std::string> boundKeyHeaders(const std::string& connectionId, const std::string& url,
                                                   const std::optional<ConnectorSecret>& secret);

// Opens "mcp" connections: a command this computer allowed, or a server at an http or https
// address with its key headers. Other kinds fail with SchemaError: "The kind <kind> is unknown."
// for a kind outside the three. secrets is borrowed and must outlive the opener.
UpstreamOpener opener(SecretStore& secrets, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                      KeyHeaders keyHeaders = boundKeyHeaders);

}

}
