// URLReader: a URL read into its parts by libcurl's URL parser, the reader the HTTP client sends
// with, so what we check is what gets sent. The parts are as written and still encoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

struct URLReading {
    std::string scheme;              // as written
    std::optional<std::string> host; // as written, an IPv6 address in brackets; none without one
    std::optional<std::string> port; // only when the URL writes one
    std::optional<std::string> path;
    std::optional<std::string> query; // without "?"
    bool hasFragment = false;
};

struct URLReadOptions {
    bool anyScheme = false;       // read schemes libcurl cannot fetch too (the application's own)
    bool dropDefaultPort = false; // a written port that is the scheme's default counts as none
};

// The parts of an absolute URL; none when libcurl reads no URL with a scheme there.
std::optional<URLReading> readURL(std::string_view url, URLReadOptions options = {});

// The absolute URL of reference, resolved against base (by the relative-reference rules) when
// given; none when it makes no URL. Written as libcurl writes it.
std::optional<std::string> resolvedURL(std::string_view reference, std::optional<std::string_view> base = std::nullopt);

// url with the items appended to its query (after any it has), names and values percent-encoded
// as query items are; none when url is no URL.
std::optional<std::string> withQueryItems(std::string_view url,
                                          const std::vector<std::pair<std::string, std::string>>& items);

// text with ASCII capitals made small, as schemes and host names compare.
std::string asciiLowered(std::string text);

}
