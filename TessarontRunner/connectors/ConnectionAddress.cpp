// Connection addresses: which sources are web addresses, and their origins.
#include "TessarontRunner/connectors/ConnectionAddress.h"

#include "foundation/net/PlainURL.h"
#include "foundation/net/URLRules.h"

#include <charconv>
#include <string_view>

namespace tessaront {

namespace {

// Decides whether a source text is an absolute http or https address and splits it into a WebURL
// exactly as written. connectionWebURL does all the checking and refuses at the first rule that
// fails; the character tests above it look at ASCII only. Lower-casing is done on copies, so the
// stored parts keep their case. The origin is not built from those parts: both connectionWebURL
// and connectionOrigin ask URLRules::origin about the whole text.
bool isAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(char c)
{
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// A character an RFC 3986 URI may hold as it is.
bool isURICharacter(char c)
{
    return isUnreserved(c) || isSubDelimiter(c) || std::string_view(":/?#[]@").find(c) != std::string_view::npos;
}

// A registered name: unreserved characters, escapes and sub-delimiters.
bool isRegisteredName(std::string_view host)
{
    for (char c : host)
        if (!isUnreserved(c) && !isSubDelimiter(c) && c != '%')
            return false;
    return true;
}

// Looks only at the brackets and the characters between them: "[::1]" passes, "[]" is too short
// and "[v1.a]" fails on its "v".
bool isIPLiteral(std::string_view host)
{
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    for (char c : host.substr(1, host.size() - 2))
        if (!isHex(c) && c != ':' && c != '.')
            return false;
    return true;
}

std::string lowerCased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}

std::optional<WebURL> connectionWebURL(std::string_view source)
{
    if (!PlainURL::isEscapedText(source, isURICharacter))
        return std::nullopt;
    auto colon = source.find(':');
    // An empty source has no colon and stops at the first test, so source[0] is read only when it
    // exists.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(source[0]))
        return std::nullopt;
    WebURL url;
    url.text = std::string(source);
    url.scheme = std::string(source.substr(0, colon));
    auto scheme = lowerCased(url.scheme);
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    auto rest = source.substr(colon + 1);
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    auto authorityEnd = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authorityEnd);
    auto afterAuthority = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    // The last "@" ends the user info, so "a@b@host" is refused for the "@" left inside it. User
    // info is kept in url.text but never in url.host.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        auto userInfo = authority.substr(0, at);
        if (userInfo.find_first_of("@[]") != std::string_view::npos)
            return std::nullopt;
        authority.remove_prefix(at + 1);
    }
    auto split = PlainURL::splitAuthority(authority);
    if (!split)
        return std::nullopt;
    auto host = split->host;
    auto port = split->port.value_or(std::string_view());
    if (host.starts_with('[') ? !isIPLiteral(host) : !isRegisteredName(host))
        return std::nullopt;
    if (host.empty())
        return std::nullopt;
    // An absent or empty port leaves url.port unset. The end check refuses "80a", the range check
    // 70000, and the error check a number too large for unsigned.
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (error != std::errc() || end != port.data() + port.size() || value > 65535)
            return std::nullopt;
        url.port = static_cast<std::uint16_t>(value);
    }
    url.host = std::string(host);
    // Query and fragment stay only in url.text.
    auto pathEnd = afterAuthority.find_first_of("?#");
    url.path = std::string(afterAuthority.substr(0, pathEnd));
    // "[" and "]" belong to the host only.
    if (afterAuthority.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    // What is an address is decided above; its origin comes from the one URL reader, which must
    // read it too.
    if (!URLRules::origin(url.text))
        return std::nullopt;
    return url;
}

std::string connectionOrigin(const WebURL& url)
{
    if (auto origin = URLRules::origin(url.text))
        return *origin;
    // Not reached for an address from connectionWebURL.
    return lowerCased(url.scheme) + "://" + lowerCased(url.host);
}

std::string pathOrSlash(const WebURL& url)
{
    return url.path.empty() ? std::string("/") : url.path;
}

}
