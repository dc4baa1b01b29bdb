#include "foundation/net/URLRules.h"

#include "foundation/net/URLQuery.h"

#include <curl/curl.h>

#include <memory>

namespace tessaront::URLRules {

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> urlPart(CURLU* url, CURLUPart which)
{
    char* part = nullptr;
    if (curl_url_get(url, which, &part, 0) != CURLUE_OK || part == nullptr)
        return std::nullopt;
    std::string text(part);
    curl_free(part);
    return text;
}

std::string lowered(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The scheme (http or https), host and port of a URL, lower case.
struct OriginParts {
    std::string scheme;
    std::string host;
    std::optional<std::string> port;

    std::string text() const { return scheme + "://" + host + (port ? ":" + *port : std::string()); }
};

std::optional<OriginParts> originParts(std::string_view url)
{
    std::unique_ptr<CURLU, URLDeleter> parsed(curl_url());
    std::string text(url);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    auto host = urlPart(parsed.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    OriginParts parts{lowered(*scheme), lowered(*host), urlPart(parsed.get(), CURLUPART_PORT)};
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
    if (id.empty() || id == "." || id == "..")
        return std::nullopt;
    return URLQuery::percentEncoded(id);
}

}
