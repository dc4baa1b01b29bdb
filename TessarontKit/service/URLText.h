// URLText: what the account flows need of URLs beyond the foundation's rules: reading any URL
// into its parts (the application's own callback scheme included), query items and their
// encoding. Over libcurl's URL parser, as the HTTP client reads URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

struct URLParts {
    std::string scheme; // lower case
    std::string host;   // as written, without brackets for IPv6
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query; // without "?", still encoded
};

// One query item; value none for an item written without "=".
using QueryItem = std::pair<std::string, std::optional<std::string>>;

namespace URLText {

// The parts of an absolute URL with a scheme; none when it is no URL. Schemes other than http
// and https are read too (the application's own callback scheme).
std::optional<URLParts> parse(std::string_view url);
// The query split into items, each name and value percent-decoded ("+" stays "+").
std::vector<QueryItem> queryItems(std::string_view query);
// The value of the first item named name (compared exactly); none when there is none, or when
// that first item has no value.
std::optional<std::string> queryItemValue(std::string_view name, const std::vector<QueryItem>& items);
// Percent-encodes text as one query component: only letters, digits and "-._~" stay as they are.
std::string encodeQueryComponent(std::string_view text);
// "name=value&..." of the items, each part encoded as a query component.
std::string encodeQuery(const std::vector<std::pair<std::string, std::string>>& items);

}

}
