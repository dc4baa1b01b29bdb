// GuardUpstreams: the runner's opener of job connections for the guard, by connection kind.
#pragma once

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/guard/GuardProxy.h"

namespace tessaront {

class SecretStore;

namespace GuardUpstreams {

// Opens a job connection through the discoverer (its secrets, fetch, file reading and time
// limit): an "mcp" command this computer allowed or server at an http or https address; a
// "rest" API from its OpenAPI document (downloaded or a local file), each call sent to the API
// with the key headers read afresh; a "graphql" API whose tools are listed and whose calls are
// answered as not available. Keys go only to the origin they are bound to. Another kind fails
// with SchemaError "The kind <kind> is unknown.". The discoverer's store must outlive the opener.
UpstreamOpener opener(ConnectorDiscoverer discoverer);

// The same with the runner's discoverer over secrets.
UpstreamOpener opener(SecretStore& secrets);

}

}
