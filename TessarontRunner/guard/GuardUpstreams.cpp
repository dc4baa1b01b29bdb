// Choosing how a job connection is opened: its kind, and whether its source is an address.
#include "TessarontRunner/guard/GuardUpstreams.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/MCPUpstream.h"
#include "TessarontRunner/guard/Upstream.h"
#include "contracts/Records.h"
#include "foundation/net/URLRules.h"

namespace tessaront::GuardUpstreams {

std::map<std::string, std::string> boundKeyHeaders(const std::string&, const std::string& url,
                                                   const std::optional<ConnectorSecret>& secret) {
    if (!secret)
        return {};
    std::string target = URLRules::origin(url).value_or(url);
    if (secret->oauth && !secret->oauth->accessToken.empty()) {
        if (secret->oauth->resource != target)
            throw SchemaError("The key of this connection was set for " + secret->oauth->resource + ", not " + target +
                              ". Set it again in Tessaront on this computer.");
        return {{"Authorization", "Bearer " + secret->oauth->accessToken}};
    }
    if (!secret->header || !secret->value)
        return {};
    if (!secret->origin || *secret->origin != target)
        throw SchemaError("The key of this connection was set for " + secret->origin.value_or("another address") +
                          ", not " + target + ". Set it again in Tessaront on this computer.");
    return {{*secret->header, *secret->value}};
}

UpstreamOpener opener(SecretStore& secrets, std::chrono::milliseconds timeout, KeyHeaders keyHeaders) {
    return [&secrets, timeout, keyHeaders](const JobConnector& connector) -> Upstream {
        std::optional<ConnectorSecret> secret = ConnectorSecrets(secrets).read(connector.id);
        // An address only when the source, as it stands, is an http or https URL with a host.
        bool address = URLRules::origin(connector.source).has_value();
        const std::string& kind = connector.kind.rawValue();
        if (kind == ConnectorKind::mcp.rawValue()) {
            if (address)
                return MCPUpstream::openAddress(connector.source, keyHeaders(connector.id, connector.source, secret), timeout);
            return MCPUpstream::openCommand(connector, secret, timeout);
        }
        if (kind == ConnectorKind::rest.rawValue())
            throw SchemaError("REST connections cannot be opened by this runner yet.");
        if (kind == ConnectorKind::graphql.rawValue())
            throw SchemaError("GraphQL connections cannot be opened by this runner yet.");
        throw SchemaError("The kind " + kind + " is unknown.");
    };
}

}
