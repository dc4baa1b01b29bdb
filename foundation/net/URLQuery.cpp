#include "foundation/net/URLQuery.h"

namespace tessaront {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::string URLQuery::percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<QueryItem> URLQuery::queryItems(std::string_view query) {
    std::vector<QueryItem> items;
    if (query.empty())
        return items;
    std::size_t at = 0;
    while (at <= query.size()) {
        auto end = query.find('&', at);
        if (end == std::string_view::npos)
            end = query.size();
        auto item = query.substr(at, end - at);
        auto equals = item.find('=');
        if (equals == std::string_view::npos)
            items.emplace_back(percentDecoded(item), std::nullopt);
        else
            items.emplace_back(percentDecoded(item.substr(0, equals)), percentDecoded(item.substr(equals + 1)));
        at = end + 1;
    }
    return items;
}

std::optional<std::string> URLQuery::queryItemValue(std::string_view name, const std::vector<QueryItem>& items) {
    for (const auto& [itemName, value] : items)
        if (itemName == name)
            return value;
    return std::nullopt;
}

}
