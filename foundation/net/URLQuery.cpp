/*
 * Splits a query into decoded items, looks items up by name, and converts between raw bytes and
 * percent escapes.
 */
#include "foundation/net/URLQuery.h"

#include "foundation/text/HexDigits.h"

namespace tessaront {

std::string URLQuery::percentEncoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a byte above 127 in a signed char would give a negative index into digits.
    // "/" is 0x2F and becomes "%2F".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string URLQuery::percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An incomplete or non-hex escape is copied through unchanged. Each escape is decoded
        // once: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexDigitValue(text[i + 1]);
            int low = hexDigitValue(text[i + 2]);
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
    // The "<=" keeps an empty last item: "a=1&" gives "a" and then an item with an empty name and
    // no value. The loop ends because the last item sets at to size + 1.
    while (at <= query.size()) {
        auto end = query.find('&', at);
        if (end == std::string_view::npos)
            end = query.size();
        auto item = query.substr(at, end - at);
        // Splitting comes before decoding, so an escaped "&" or "=" stays inside its item. Only
        // the first "=" separates: "a=b=c" has the value "b=c".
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
