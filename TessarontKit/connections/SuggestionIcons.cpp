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

bool mayFetch(std::string_view address) {
    auto url = connectionWebURL(address);
    if (!url)
        return false;
    auto scheme = lowered(url->scheme);
    return scheme == "https" || URLRules::isLoopbackHost(lowered(url->host));
}

std::optional<std::string> fetch(Transport& transport, const std::string& address, const CancellationToken& cancel) {
    if (!mayFetch(address))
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
