/*
 * Wraps libcurl's URL handle: each function makes its own handle, sets the URL on it, reads parts
 * back as std::string and frees the handle on return. Any refusal by libcurl becomes none.
 */
#include "foundation/net/URLReader.h"

#include <curl/curl.h>

#include <memory>

namespace tessaront {

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Copies one part out of the handle. libcurl allocates the text it hands back, so it is released
// with curl_free once copied; a part the URL lacks is reported as an error code and comes back as
// none.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

}

std::optional<URLReading> readURL(std::string_view url, URLReadOptions options)
{
    std::unique_ptr<CURLU, URLDeleter> parsed(curl_url());
    // libcurl wants a terminated string, which a string_view does not promise.
    std::string text(url);
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), options.anyScheme ? CURLU_NON_SUPPORT_SCHEME : 0) !=
            CURLUE_OK)
        return std::nullopt;
    auto scheme = part(parsed.get(), CURLUPART_SCHEME);
    if (!scheme)
        return std::nullopt;
    URLReading reading;
    reading.scheme = std::move(*scheme);
    reading.host = part(parsed.get(), CURLUPART_HOST);
    reading.port = part(parsed.get(), CURLUPART_PORT, options.dropDefaultPort ? CURLU_NO_DEFAULT_PORT : 0);
    reading.path = part(parsed.get(), CURLUPART_PATH);
    reading.query = part(parsed.get(), CURLUPART_QUERY);
    reading.hasFragment = part(parsed.get(), CURLUPART_FRAGMENT).has_value();
    return reading;
}

std::optional<std::string> resolvedURL(std::string_view reference, std::optional<std::string_view> base)
{
    std::unique_ptr<CURLU, URLDeleter> url(curl_url());
    if (!url)
        return std::nullopt;
    if (base && curl_url_set(url.get(), CURLUPART_URL, std::string(*base).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return part(url.get(), CURLUPART_URL);
}

std::optional<std::string> withQueryItems(std::string_view text,
                                          const std::vector<std::pair<std::string, std::string>>& items)
{
    std::unique_ptr<CURLU, URLDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    for (const auto& [name, value] : items) {
        std::string item = name + "=" + value;
        // The append flag puts in the "&" between items. Together with the encode flag it leaves
        // the first "=" as the separator and encodes later ones, so a value may hold "=" or "&".
        if (curl_url_set(url.get(), CURLUPART_QUERY, item.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
            return std::nullopt;
    }
    return part(url.get(), CURLUPART_URL);
}

std::string asciiLowered(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}
