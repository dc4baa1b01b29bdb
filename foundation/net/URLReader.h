// URLReader: a URL read into its parts by libcurl's URL parser, the reader the HTTP client sends
// with, so what we check is what gets sent. The parts are as written and still encoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// text with ASCII capitals made small, as schemes and host names compare.
std::string asciiLowered(std::string text);

}
