/*
 * Decides which icon addresses may be contacted and which image sizes may be decoded, and
 * downloads an icon's bytes. fetch asks mayFetch before it touches the transport, and turns a
 * refusal, a bad status, an empty body or an exception into no value. It does not look at the
 * image's dimensions, so a caller that decodes the bytes asks mayDecode itself.
 */
#include "TessarontKit/connections/SuggestionIcons.h"

#include "TessarontKit/service/Transport.h"
#include "TessarontRunner/connectors/KeyHeaders.h"
#include "foundation/net/URLRules.h"

namespace tessaront::SuggestionIcons {

namespace {

std::string lowered(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}

bool mayFetch(std::string_view address, Sources sources) {
    auto url = connectionWebURL(address);
    if (!url)
        return false;
    // Lowered first, so that a host written in capitals is judged the same.
    bool here = URLRules::isLoopbackHost(lowered(url->host));
    if (sources == Sources::loopbackForTests && here)
        return true;
    return lowered(url->scheme) == "https" && !here;
}

bool mayDecode(std::int64_t width, std::int64_t height, Decoding decoding) {
    if (width < 1 || height < 1)
        return false;
    // 4096 x 2048 is 8,388,608 pixels: refused when read whole (limit 4,194,304), accepted when
    // scaled while read (limit 67,108,864).
    auto limit = decoding == Decoding::scaledWhileRead ? maxPixels : maxWholePixels;
    // Each side alone within the limit first, so the product cannot overflow.
    return width <= limit && height <= limit && width * height <= limit;
}

std::optional<std::string> fetch(Transport& transport, const std::string& address, const CancellationToken& cancel,
                                 Sources sources) {
    if (!mayFetch(address, sources))
        return std::nullopt;
    HTTPRequest request;
    request.url = address;
    request.timeLimit = timeLimit;
    request.bodyCap = sizeCap;
    request.headers = {{"Accept", "image/*"}};
    try {
        auto answer = transport.send(request, cancel.stopToken());
        if (answer.status < 200 || answer.status > 299 || answer.body.empty())
            return std::nullopt;
        return answer.body;
    } catch (...) {
        // A missing icon stays a plain square; nothing is reported.
        return std::nullopt;
    }
}

}
