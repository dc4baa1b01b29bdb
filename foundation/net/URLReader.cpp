#include "foundation/net/URLReader.h"

#include <curl/curl.h>

#include <memory>

namespace tessaront {

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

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

std::string asciiLowered(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}
