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

std::vector<QueryItem> URLText::queryItems(std::string_view query) { return URLQuery::queryItems(query); }

std::optional<std::string> URLText::queryItemValue(std::string_view name, const std::vector<QueryItem>& items) {
    return URLQuery::queryItemValue(name, items);
}

std::string URLText::encodeQueryComponent(std::string_view text) { return URLQuery::percentEncoded(text); }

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
