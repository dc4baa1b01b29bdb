/*
 * Splits absolute URLs into parts with the foundation's reader and writes queries back as encoded
 * text. Reading and encoding single query parts is left to URLQuery; only the joining of items is
 * done here.
 */
#include "TessarontKit/service/URLText.h"

#include "foundation/net/URLReader.h"

namespace tessaront {

std::optional<URLParts> URLText::parse(std::string_view url) {
    // A URL with a control character or blank is no URL, whatever curl would make of it.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
    auto read = readURL(url, {.anyScheme = true});
    if (!read)
        return std::nullopt;
    URLParts parts;
    parts.scheme = std::move(read->scheme);
    if (read->host) {
        parts.host = std::move(*read->host);
        // "[::1]" becomes "::1". The size check also keeps front() and back() off an empty host.
        if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
            parts.host = parts.host.substr(1, parts.host.size() - 2);
    }
    if (read->port)
        parts.port = std::stoi(*read->port);
    // A missing path becomes empty text, while a missing query stays none.
    parts.path = read->path.value_or("");
    parts.query = std::move(read->query);
    return parts;
}

std::vector<QueryItem> URLText::queryItems(std::string_view query) { return URLQuery::queryItems(query); }

std::optional<std::string> URLText::queryItemValue(std::string_view name, const std::vector<QueryItem>& items) {
    return URLQuery::queryItemValue(name, items);
}

std::string URLText::encodeQueryComponent(std::string_view text) { return URLQuery::percentEncoded(text); }

std::string URLText::encodeQuery(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        // Asking whether out is empty is enough to find the first item, since "=" is written even
        // for an empty name and value. The items ("a", "b c") and ("d", "") give "a=b%20c&d=".
        if (!out.empty())
            out.push_back('&');
        out += encodeQueryComponent(name);
        out.push_back('=');
        out += encodeQueryComponent(value);
    }
    return out;
}

}
