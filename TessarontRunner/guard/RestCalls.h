// RestCalls: a guarded call of a REST tool turned back into one HTTP request of its OpenAPI
// operation, kept inside the API, and its answer turned into a tool result.
#pragma once

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "TessarontRunner/guard/Upstream.h"
#include "foundation/json/JSON.h"
#include "foundation/net/HTTPClient.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tessaront {

// One request of an operation.
struct RestRequest {
    // Absolute, query included.
    std::string url;
    // Upper case, as the operation names it.
    std::string method;
    // The JSON body, only when the call has an argument "body".
    std::optional<std::string> body;

    friend bool operator==(const RestRequest&, const RestRequest&) = default;
};

namespace RestCalls {

inline constexpr auto requestTime = std::chrono::seconds(120);
inline constexpr std::size_t mostResultUnits = 100000;

// Sends one request; transport failures are thrown, and a stop ends it.
using Fetch = std::function<HTTPResponse(const HTTPRequest&, std::stop_token)>;
// The connection's key headers for a call to the base URL, read afresh for every call; throws
// when the key may not go there.
using KeyHeaders = std::function<std::map<std::string, std::string>(const std::string& baseURL, std::stop_token)>;

// The API's base URL: the document's first server (resolved against the document's address when
// it is relative), else the root of the document's origin; none when neither gives one. A
// relative server of a document read from a file stays relative, and calls then fail.
std::optional<std::string> openAPIBaseURL(const JSON& document, const std::optional<std::string>& documentURL);
// The same from the value of the document's "servers" member alone (null when it has none).
std::optional<std::string> serversBaseURL(const JSON& servers, const std::optional<std::string>& documentURL);

// The request of one call: the operation's method and path from the first line of the tool's
// description, path arguments percent-encoded into their placeholders, query arguments appended
// in name order, the argument "body" as the JSON body. Throws SchemaError when there is no
// server, no method and path, a path argument is missing or is "", "." or "..", or the request
// would leave the base URL's origin.
RestRequest buildRestRequest(const std::optional<std::string>& baseURL, const ToolDescriptor& tool,
                             const JSON::Object& arguments);

// {"content": [{"type": "text", "text": "HTTP <status>" and, after two line feeds, the body}]},
// with "isError": true outside 2xx; a body past 100,000 UTF-16 code units is cut and marked.
JSON restCallResult(long status, std::string_view body);

// Sends the request with "Accept", the JSON content type when it has a body, and the key headers.
// The request refuses redirects; the discoverer's fetch follows one only for a request that carries
// neither a key header nor a body, so a key or a call's data never leaves the API.
JSON sendRestRequest(const RestRequest& request, const std::map<std::string, std::string>& keyHeaders, const Fetch& fetch,
                     std::stop_token stop = {});

// The upstream of a REST connection: its tools, each call built, given its key headers and sent.
Upstream restUpstream(std::vector<ToolDescriptor> tools, std::optional<std::string> baseURL, KeyHeaders keyHeaders,
                      Fetch fetch);

}

}
