// The key headers of discovery: a signed-in connection's bearer token, or the stored key header
// bound to the origin it was typed for.
#include "TessarontRunner/discovery/ConnectorDiscoverer.h"

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/SignInNeeded.h"

#include <chrono>

namespace tessaront {

std::map<std::string, std::string> ConnectorDiscoverer::keyHeaders(std::string_view connectionId, const WebURL& url,
                                                                   const std::optional<ConnectorSecret>& secret,
                                                                   std::stop_token stop) const
{
    if (secret && secret->oauth) {
        // A stored sign-in is sent only after the sign-in has checked that it belongs to this
        // address and is fresh.
        if (!m_signIn.refreshTokens)
            throw SignInNeeded();
        auto now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
        m_signIn.refreshTokens(connectionId, url, secret, m_secrets, m_fetch, now, stop);
        auto current = ConnectorSecrets(m_secrets).read(connectionId);
        if (!current || !current->oauth || current->oauth->accessToken.empty())
            throw SignInNeeded();
        return {{"Authorization", "Bearer " + current->oauth->accessToken}};
    }
    if (!secret || !secret->header || secret->header->empty() || !secret->value || secret->value->empty())
        return {};
    auto origin = connectionOrigin(url);
    std::optional<std::string> bound = secret->origin;
    if (!bound) {
        // Bound under the connection's lock, and only when no other writer bound it meanwhile,
        // so a key is never bound twice to different origins.
        auto stored = ConnectorSecrets(m_secrets).update(connectionId, [&](ConnectorSecret& record) {
            if (!record.origin && record.header == secret->header && record.value == secret->value)
                record.origin = origin;
        });
        bound = stored.origin;
        if (!bound || stored.header != secret->header || stored.value != secret->value)
            throw SchemaError("The key of this connection changed while it was read. Try again.");
    }
    if (*bound != origin)
        throw SchemaError("The key of this connection was set for " + *bound + ", not " + origin +
                          ". Set it again in Tessaront on this computer.");
    return {{*secret->header, *secret->value}};
}


}
