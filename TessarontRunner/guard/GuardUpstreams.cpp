// Choosing how a job connection is opened: its kind, and whether its source is an address.
#include "TessarontRunner/guard/GuardUpstreams.h"

#include "TessarontRunner/schema/OpenAPITools.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/MCPUpstream.h"
#include "TessarontRunner/guard/RestCalls.h"
#include "TessarontRunner/guard/Upstream.h"
#include "contracts/Records.h"

namespace tessaront::GuardUpstreams {

namespace {

Upstream openRest(const ConnectorDiscoverer& discoverer, const JobConnector& connector, const std::optional<WebURL>& url,
                  const std::optional<ConnectorSecret>& secret) {
    auto schema = OpenAPITools::readOpenAPI(discoverer.restSchemaText(connector.id, connector.source, url, secret));
    auto tools = std::move(schema.tools);
    auto baseURL = RestCalls::serversBaseURL(schema.servers, url ? std::optional(url->text) : std::nullopt);
    // The secret is read again for every call: a key set or moved since the guard started is
    // checked against its origin as it stands now.
    auto keyHeaders = [discoverer, id = connector.id](const std::string& base, std::stop_token stop) {
        auto web = connectionWebURL(base);
        if (!web)
            throw SchemaError("The schema's server address is not a whole http or https address.");
        return discoverer.keyHeaders(id, *web, ConnectorSecrets(discoverer.secrets()).read(id), stop);
    };
    auto fetch = [discoverer](const HTTPRequest& request, std::stop_token stop) { return discoverer.fetch()(request, stop); };
    return RestCalls::restUpstream(std::move(tools), std::move(baseURL), std::move(keyHeaders), std::move(fetch));
}

Upstream openGraphQL(const ConnectorDiscoverer& discoverer, const JobConnector& connector,
                     const std::optional<WebURL>& url, const std::optional<ConnectorSecret>& secret) {
    return MCPUpstream::graphQL(discoverer.graphQLTools(connector.id, connector.source, url, secret));
}

}

UpstreamOpener opener(ConnectorDiscoverer discoverer) {
    return [discoverer](const JobConnector& connector) -> Upstream {
        std::optional<ConnectorSecret> secret = ConnectorSecrets(discoverer.secrets()).read(connector.id);
        // An address only when the source, as it stands, is an http or https URL with a host.
        std::optional<WebURL> url = connectionWebURL(connector.source);
        const std::string& kind = connector.kind.rawValue();
        if (kind == ConnectorKind::mcp.rawValue()) {
            if (url)
                return MCPUpstream::openAddress(url->text, discoverer.keyHeaders(connector.id, *url, secret),
                                                discoverer.timeout());
            return MCPUpstream::openCommand(connector, secret, discoverer.timeout());
        }
        if (kind == ConnectorKind::rest.rawValue())
            return openRest(discoverer, connector, url, secret);
        if (kind == ConnectorKind::graphql.rawValue())
            return openGraphQL(discoverer, connector, url, secret);
        throw SchemaError("The kind " + kind + " is unknown.");
    };
}

UpstreamOpener opener(SecretStore& secrets) { return opener(ConnectorDiscoverer::standard(secrets)); }

}
