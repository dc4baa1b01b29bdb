// URLQuery: the items of a URL's query, as a sign-in's redirect carries them, and the percent
// encoding of URL parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

// One query item; value none for an item written without "=".
using QueryItem = std::pair<std::string, std::optional<std::string>>;

namespace URLQuery {

// The query (without "?") split at "&" into items, each name and value percent-decoded ("+"
// stays "+"); an empty query has no items.
std::vector<QueryItem> queryItems(std::string_view query);
// The value of the first item named name (compared exactly); none when there is none, or when
// that first item has no value.
std::optional<std::string> queryItemValue(std::string_view name, const std::vector<QueryItem>& items);
// text with each "%" and two hex digits turned into that byte; other text as it is.
std::string percentDecoded(std::string_view text);
// text with every byte but ASCII letters, digits and "-._~" written as "%" and two upper-case
// hex digits: safe as one query component or one path segment.
std::string percentEncoded(std::string_view text);

}

}
