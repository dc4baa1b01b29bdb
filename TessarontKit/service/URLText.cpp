#include "TessarontKit/service/URLText.h"

#include <curl/curl.h>

#include <memory>

namespace tessaront {

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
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

}

std::optional<URLParts> URLText::parse(std::string_view url) {
    std::unique_ptr<CURLU, URLDeleter> handle(curl_url());
    std::string text(url);
    // A URL with a control character or blank is no URL, whatever curl would make of it.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    URLParts parts;
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    if (!scheme)
        return std::nullopt;
    parts.scheme = *scheme;
    if (auto host = part(handle.get(), CURLUPART_HOST)) {
        parts.host = *host;
        if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
            parts.host = parts.host.substr(1, parts.host.size() - 2);
    }
    if (auto port = part(handle.get(), CURLUPART_PORT))
        parts.port = std::stoi(*port);
    parts.path = part(handle.get(), CURLUPART_PATH).value_or("");
    parts.query = part(handle.get(), CURLUPART_QUERY);
    return parts;
}

std::vector<QueryItem> URLText::queryItems(std::string_view query) {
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

std::optional<std::string> URLText::queryItemValue(std::string_view name, const std::vector<QueryItem>& items) {
    for (const auto& [itemName, value] : items)
        if (itemName == name)
            return value;
    return std::nullopt;
}

std::string URLText::encodeQueryComponent(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string URLText::encodeQuery(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        if (!out.empty())
            out.push_back('&');
        out += encodeQueryComponent(name);
        out.push_back('=');
        out += encodeQueryComponent(value);
    }
    return out;
}

}
