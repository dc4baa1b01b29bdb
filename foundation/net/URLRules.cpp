/*
 * Reduces URLs to comparable origins and decides which of them may receive a secret. Both origin
 * functions go through originParts, so they share one parsing and one spelling, and the
 * secret-safe one only adds a condition.
 */
#include "foundation/net/URLRules.h"

#include "foundation/net/URLQuery.h"
#include "foundation/net/URLReader.h"

namespace tessaront::URLRules {

namespace {

// The scheme (http or https), host and port of a URL, lower case.
struct OriginParts {
    std::string scheme;
    std::string host;
    std::optional<std::string> port;

    std::string text() const { return scheme + "://" + host + (port ? ":" + *port : std::string()); }
};

std::optional<OriginParts> originParts(std::string_view url)
{
    // A written default port is no part of the origin: https://h:443 and https://h are one server.
    auto read = readURL(url, {.dropDefaultPort = true});
    if (!read || !read->host || read->host->empty())
        return std::nullopt;
    OriginParts parts{asciiLowered(read->scheme), asciiLowered(*read->host), read->port};
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    return parts;
}

}

bool isLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    if (!host.starts_with("127."))
        return false;
    int dots = 1;
    for (char c : host.substr(4)) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

std::optional<std::string> origin(std::string_view url)
{
    auto parts = originParts(url);
    if (!parts)
        return std::nullopt;
    return parts->text();
}

std::optional<std::string> secretSafeOrigin(std::string_view url)
{
    auto parts = originParts(url);
    if (!parts || (parts->scheme != "https" && !isLoopbackHost(parts->host)))
        return std::nullopt;
    return parts->text();
}

std::optional<std::string> pathSegment(std::string_view id)
{
    // Dots are not escaped by percentEncoded, so these two would pass through it unchanged. An id
    // like "a/b" is fine, as it becomes "a%2Fb".
    if (id.empty() || id == "." || id == "..")
        return std::nullopt;
    return URLQuery::percentEncoded(id);
}

}
