// REST calls of the guard: URL work through the foundation's URL reader (libcurl's parser, which
// resolves relative references and encodes query items), and the one origin rule that keeps every
// call in its API.
#include "TessarontRunner/guard/RestCalls.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/net/URLReader.h"
#include "foundation/net/URLRules.h"
#include "foundation/text/TextUnits.h"
#include "foundation/text/UTF8.h"

#include <memory>

namespace tessaront::RestCalls {

namespace {

// Calls without a fetch of their own: a guard's calls go to one API, so their connections are kept.
const HTTPClient& sharedClient() {
    // Built on the first call that needs it and then shared; the language makes this
    // initialisation happen once even when several threads arrive together.
    static const HTTPClient client(HTTPClient::Options{Connections::reused, {}});
    return client;
}

// True for text with a space, a control character or DEL. The bytes are read as unsigned: as
// signed char, the bytes of a non-ASCII letter would be negative and count as below 0x20.
bool makesNoURL(std::string_view text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return true;
    return false;
}

bool isUnreserved(unsigned char c) {
    static constexpr std::string_view marks = "-_.!~*'()";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           marks.find(static_cast<char>(c)) != std::string_view::npos;
}

// Works byte by byte, so "a/b" becomes "a%2Fb": 0x2F gives the digits 2 and 15, which is F. Braces
// are escaped too, and buildRestRequest relies on that when it looks for placeholders left over.
std::string percentEncoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
    }
    return out;
}

// A string goes in without JSON quotes, anything else as its JSON text: "cat" gives cat, the
// number 5 gives 5.
std::string argumentText(const JSON& value) {
    if (const std::string* text = value.stringValue())
        return *text;
    return encodeJSON(value);
}

// Whether text holds "{", at least one character other than "}", and "}". A plain scan: the path
// holds an agent's arguments and a document's keys, so nothing here may recurse on its length.
bool holdsPlaceholder(std::string_view text) {
    // In "/a/{}/{id}" the first brace at 3 closes at 4 with nothing between, so the scan goes on
    // to the one at 6, which closes at 9 and counts. When no "}" follows one opening brace, none
    // can follow a later one either, so the scan ends there.
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        auto close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            return false;
        if (close > open + 1)
            return true;
    }
    return false;
}

// The search resumes behind the inserted text, so a replacement that contains from cannot make it
// loop. from must not be empty, since an empty string is found at every position.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}

std::optional<std::string> openAPIBaseURL(const JSON& document, const std::optional<std::string>& documentURL) {
    const JSON* servers = document.find("servers");
    return serversBaseURL(servers ? *servers : JSON(), documentURL);
}

std::optional<std::string> serversBaseURL(const JSON& servers, const std::optional<std::string>& documentURL) {
    const JSON::Array* list = servers.arrayValue();
    // Only the first server of the list is looked at; later ones are not tried when it is
    // unusable.
    const JSON* first = list && !list->empty() ? &list->front() : nullptr;
    const JSON* url = first ? first->find("url") : nullptr;
    if (url && url->stringValue()) {
        const std::string& text = *url->stringValue();
        if (makesNoURL(text))
            return std::nullopt;
        // Usual reference rules apply: with the document at /docs/openapi.json, "/v2" gives /v2
        // and "v2" gives /docs/v2 on the same host.
        if (documentURL)
            return resolvedURL(text, *documentURL);
        // Read from a file: an absolute server as it stands, a relative one kept relative.
        return resolvedURL(text).value_or(text);
    }
    if (!documentURL)
        return std::nullopt;
    // With no server named, the API is taken to sit at the root of the document's host, whatever
    // the document's own path.
    return resolvedURL("/", *documentURL);
}

// The tool's description doubles as its address: a first line "GET /pets/{id} Find a pet" gives
// the method GET and the path /pets/{id}. Arguments then fill the path or the query by the "x-in"
// of their schema property, and the finished URL must still have the origin of baseURL. Every
// failure is thrown as SchemaError before anything is sent.
RestRequest buildRestRequest(const std::optional<std::string>& baseURL, const ToolDescriptor& tool,
                             const JSON::Object& arguments) {
    if (!baseURL)
        throw SchemaError("The schema names no server to call.");
    // Kept as a local because method and path below are views that need its text to stay alive.
    const std::string description = tool.description.value_or("");
    std::string_view line = TextUnits::firstLine(description);
    std::string_view method, path;
    {
        // Without a space the whole line becomes the method and path stays empty, which is refused
        // below; two spaces in a row also leave path empty.
        auto space = line.find(' ');
        method = line.substr(0, space);
        if (space != std::string_view::npos) {
            std::string_view rest = line.substr(space + 1);
            path = rest.substr(0, rest.find(' '));
        }
    }
    bool upper = !method.empty();
    for (char c : method)
        upper = upper && c >= 'A' && c <= 'Z';
    if (!upper || path.empty())
        throw SchemaError("The operation has no method and path.");

    const JSON* properties = tool.inputSchema ? tool.inputSchema->find("properties") : nullptr;
    auto location = [&](const std::string& name) -> std::optional<std::string> {
        const JSON* property = properties && properties->objectValue() ? properties->find(name) : nullptr;
        const JSON* in = property ? property->find("x-in") : nullptr;
        if (in && in->stringValue())
            return *in->stringValue();
        return std::nullopt;
    };

    std::string filled(path);
    std::vector<std::pair<std::string, std::string>> query;
    for (const auto& [name, value] : arguments) {
        auto where = location(name);
        if (name == "body" && !where)
            continue;
        // An argument the schema gives no place compares unequal to both names and so adds nothing
        // to the URL.
        if (where == "path") {
            std::string text = argumentText(value);
            // Such a segment would make the request another endpoint of the API.
            if (text.empty() || text == "." || text == "..")
                throw SchemaError("The path parameter " + name + " cannot be empty, \".\" or \"..\".");
            // Encoding keeps a value inside its segment, and a value such as "{x}" arrives as
            // "%7Bx%7D", so it is not mistaken for a placeholder by a later round or by the check
            // after the loop.
            replaceAll(filled, "{" + name + "}", percentEncoded(text));
        } else if (where == "query") {
            query.emplace_back(name, argumentText(value));
        }
    }
    if (holdsPlaceholder(filled))
        throw SchemaError("A path parameter is missing.");

    auto baseOrigin = URLRules::origin(*baseURL);
    if (!baseOrigin)
        throw SchemaError("The schema's server address is not a whole http or https address.");
    std::string base = *baseURL;
    if (base.ends_with('/'))
        base.pop_back();
    // Joined as text, not resolved as a reference: resolving "/pets" against a base ending in /v1
    // would lose the /v1. The slash dropped above keeps "/v1/" and "/pets" from giving
    // "/v1//pets".
    std::string text = base + filled;
    if (!resolvedURL(text))
        throw SchemaError("The path is not a URL.");
    auto whole = withQueryItems(text, query);
    if (!whole)
        throw SchemaError("The path is not a URL.");
    // A path need not start with a slash, so joined to a bare host it could lengthen the host name
    // or turn it into user info. Comparing origins on the finished URL catches this.
    if (URLRules::origin(*whole) != baseOrigin)
        throw SchemaError("The path leaves the API.");

    RestRequest request{*whole, std::string(method), std::nullopt};
    if (auto body = arguments.find("body"); body != arguments.end())
        request.body = encodeJSON(body->second);
    return request;
}

// The body is sanitized before it is measured, so length and cut work on well-formed text. The cut
// note comes on top of mostResultUnits. An empty body leaves just the status line, such as "HTTP
// 204"; a 404 keeps its text and is marked as an error.
JSON restCallResult(long status, std::string_view body) {
    std::string text = UTF8::sanitized(body);
    if (TextUnits::length(text) > mostResultUnits)
        text = TextUnits::prefix(text, mostResultUnits) + "\n\u2026 (cut at " + std::to_string(mostResultUnits) + ")";
    std::string shown = "HTTP " + std::to_string(status);
    if (!text.empty())
        shown += "\n\n" + text;
    JSON result = JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", shown}})})}});
    if (status < 200 || status >= 300)
        result.set("isError", true);
    return result;
}

JSON sendRestRequest(const RestRequest& request, const std::map<std::string, std::string>& keyHeaders, const Fetch& fetch,
                     std::stop_token stop) {
    HTTPRequest http;
    http.method = request.method;
    http.url = request.url;
    http.headers.set("Accept", "application/json, */*;q=0.5");
    if (request.body) {
        http.headers.set("Content-Type", "application/json");
        http.body = *request.body;
    }
    for (const auto& [name, value] : keyHeaders)
        http.headers.set(name, value);
    http.timeLimit = requestTime;
    // The origin was checked for this URL alone; a followed redirect could take the request and
    // its key headers elsewhere.
    http.redirects = Redirects::refuse;
    HTTPResponse answer = fetch ? fetch(http, stop) : sharedClient().send(http, stop);
    return restCallResult(answer.status, answer.body);
}

Upstream restUpstream(std::vector<ToolDescriptor> tools, std::optional<std::string> baseURL, KeyHeaders keyHeaders,
                      Fetch fetch) {
    Upstream upstream;
    upstream.tools = std::move(tools);
    // Everything is captured by value, since the function outlives the parameters of restUpstream.
    upstream.call = [baseURL, keyHeaders, fetch](const ToolDescriptor& tool, const JSON& arguments, std::stop_token stop) {
        static const JSON::Object none;
        const JSON::Object* given = arguments.objectValue();
        // This must run before the key headers are fetched: it throws when baseURL is empty, which
        // is what allows *baseURL below, and a call with bad arguments asks for no keys. Arguments
        // that are not an object count as none.
        RestRequest request = buildRestRequest(baseURL, tool, given ? *given : none);
        std::map<std::string, std::string> headers =
            keyHeaders ? keyHeaders(*baseURL, stop) : std::map<std::string, std::string>{};
        return sendRestRequest(request, headers, fetch, stop);
    };
    upstream.close = [] {};
    return upstream;
}

}
