// Connection addresses and origins: which sources are web addresses, and the origin text that
// binds a stored key to the server it was typed for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// An absolute http or https address, split as written.
struct WebURL {
    // The whole address as given.
    std::string text;
    // As written (its case is kept).
    std::string scheme;
    // As written; an IPv6 host keeps its brackets.
    std::string host;
    std::optional<std::uint16_t> port;
    // As written, percent escapes kept; empty when the address has none.
    std::string path;

    friend bool operator==(const WebURL&, const WebURL&) = default;
};

// source as an address: kept only when it is an absolute URL made of URL characters, its scheme
// is http or https in any case, and it has a host. Anything else (a file path, a command line)
// gives none.
std::optional<WebURL> connectionWebURL(std::string_view source);

// The origin by the one rule of URLRules::origin: the lower-cased scheme, "://", the lower-cased
// host, then ":" and the port unless the URL has none or it is the scheme's default (443 for
// https, 80 for http, whatever the case the scheme is written in).
std::string connectionOrigin(const WebURL& url);
// The same, for the application's connection keys.
inline std::string urlOrigin(const WebURL& url) { return connectionOrigin(url); }

// The URL's path, "/" when it has none.
std::string pathOrSlash(const WebURL& url);

}
