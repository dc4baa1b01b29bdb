#include "TessarontKit/service/Links.h"

#include "TessarontRunner/connectors/KeyHeaders.h"
#include "foundation/net/BrowserOpener.h"
#include "foundation/net/URLQuery.h"

#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace tessaront {

namespace {

bool isPlainASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The authority of an absolute URL: between "//" and the first "/", "?" or "#".
std::string_view authorityOf(std::string_view url) {
    auto start = url.find("//");
    if (start == std::string_view::npos)
        return {};
    auto rest = url.substr(start + 2);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// Every byte that is not plain ASCII as an escape: what is left of a name that has no ASCII form.
std::string escapedBytes(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

}

std::optional<std::string> Links::openable(std::string_view text) {
    if (!connectionWebURL(text))
        return std::nullopt;
    if (authorityOf(text).find('@') != std::string_view::npos)
        return std::nullopt;
    return std::string(text);
}

std::string Links::hostLabel(std::string_view host) {
    auto name = URLQuery::percentDecoded(host);
    if (isPlainASCII(name))
        return std::string(host);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::IDNA> idna(icu::IDNA::createUTS46Instance(UIDNA_NONTRANSITIONAL_TO_ASCII, status));
    if (U_SUCCESS(status) && idna) {
        std::string ascii;
        icu::StringByteSink<std::string> sink(&ascii);
        icu::IDNAInfo info;
        idna->nameToASCII_UTF8(icu::StringPiece(name.data(), int32_t(name.size())), sink, info, status);
        if (U_SUCCESS(status) && !info.hasErrors() && isPlainASCII(ascii))
            return ascii;
    }
    return escapedBytes(name);
}

void LinkOpener::open(std::string_view text) const {
    auto address = Links::openable(text);
    if (!address || !m_browser)
        return;
    try {
        m_browser->open(*address);
    } catch (const std::exception&) {
        // No browser could be started; the person sees nothing open and can try again.
    }
}

}
