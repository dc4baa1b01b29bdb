/*
 * Reads an http or https URL by plain string scans and refuses what falls outside the accepted
 * form instead of repairing it. Inside read, the text is cut front to back into scheme, authority,
 * path and query, and the first piece that fails its check ends the reading with none, so a caller
 * never sees half-filled Parts. The secret check builds on that reading and takes the loopback
 * rule from URLRules. No state is shared between calls.
 */
#include "foundation/net/PlainURL.h"

#include "foundation/net/URLReader.h"
#include "foundation/net/URLRules.h"

namespace tessaront::PlainURL {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A character a path or query may hold as it is: unreserved, sub-delims, ":" and "@" (RFC 3986),
// "/" and, in a query, "?".
bool isPathCharacter(char c) {
    if (isAlpha(c) || isDigit(c))
        return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos;
}

bool isQueryCharacter(char c) { return isPathCharacter(c) || c == '?'; }

// Labels of letters, digits and "-", none empty, none beginning or ending with "-", split by
// single dots (a name or an IPv4 address).
bool isHostName(std::string_view host) {
    if (host.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        auto end = host.find('.', start);
        auto label = host.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A trailing dot is caught here too: for "a." the second pass starts at the end of the
        // text and finds an empty label.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!isAlpha(c) && !isDigit(c) && c != '-')
                return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// The inside of "[...]": hex digits and colons (two at least), and an IPv4 tail's dots.
bool isIPv6(std::string_view address) {
    int colons = 0;
    for (char c : address) {
        if (c == ':')
            ++colons;
        else if (!isHex(c) && c != '.')
            return false;
    }
    return colons >= 2 && colons <= 7;
}

}

bool isEscapedText(std::string_view text, bool (*allowed)(char)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text: "%41" passes with i + 2 = 2 and size 3, while
            // "%4" is refused before anything past its end is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
        } else if (!allowed(text[i])) {
            return false;
        }
    }
    return true;
}

std::optional<Authority> splitAuthority(std::string_view authority) {
    if (!authority.starts_with('[')) {
        // The last colon splits, so for "a:b:80" the host is "a:b", which isHostName then refuses.
        // "h:" gives an empty port rather than none, and read refuses that as well.
        auto colon = authority.rfind(':');
        if (colon == std::string_view::npos)
            return Authority{authority, std::nullopt};
        return Authority{authority.substr(0, colon), authority.substr(colon + 1)};
    }
    auto close = authority.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    auto after = authority.substr(close + 1);
    if (after.empty())
        return Authority{authority.substr(0, close + 1), std::nullopt};
    if (after.front() != ':')
        return std::nullopt;
    return Authority{authority.substr(0, close + 1), after.substr(1)};
}

std::optional<Parts> read(std::string_view url) {
    auto colon = url.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    Parts parts;
    parts.scheme = asciiLowered(std::string(url.substr(0, colon)));
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    auto rest = url.substr(colon + 3);
    auto authorityEnd = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authorityEnd);
    // substr throws when asked to start at npos, so a URL that ends with its authority gets an
    // empty rest.
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    auto split = splitAuthority(authority);
    if (!split)
        return std::nullopt;
    auto [host, port] = *split;
    // A host that starts with "[" also ends with "]", as splitAuthority cuts it there, so size() -
    // 2 cannot wrap. A user part fails here or at the port digits, since "@" is allowed in
    // neither.
    if (host.starts_with('[') ? !isIPv6(host.substr(1, host.size() - 2)) : !isHostName(host))
        return std::nullopt;
    parts.host = asciiLowered(std::string(host));
    if (port) {
        // Five digits at most keep value at or below 99999, so the sum below cannot overflow
        // before its range is checked.
        if (port->empty() || port->size() > 5)
            return std::nullopt;
        int value = 0;
        for (char c : *port) {
            if (!isDigit(c))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535)
            return std::nullopt;
        parts.port = value;
    }

    if (rest.find('#') != std::string_view::npos)
        return std::nullopt;
    auto question = rest.find('?');
    auto path = rest.substr(0, question);
    if (!isEscapedText(path, isPathCharacter))
        return std::nullopt;
    parts.path = std::string(path);
    if (question != std::string_view::npos) {
        auto query = rest.substr(question + 1);
        if (!isEscapedText(query, isQueryCharacter))
            return std::nullopt;
        parts.query = std::string(query);
    }
    return parts;
}

bool secretSafe(std::string_view url) {
    auto parts = read(url);
    // The host from read is already lower case, which isLoopbackHost needs, as it compares
    // exactly.
    return parts && (parts->scheme == "https" || URLRules::isLoopbackHost(parts->host));
}

}
