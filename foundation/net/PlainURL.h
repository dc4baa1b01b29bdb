// PlainURL: the addresses this build is set up with (its Info.json and account service settings),
// read without libcurl, so that reading the settings on the way to the first screen does not load
// it. Only the plain form such a setting takes is read: http or https, a host name, an IPv4
// address or a bracketed IPv6 address, an optional port, a path and a query; no user part, no
// fragment. What it reads, libcurl reads alike, so the address sent later is the one checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront::PlainURL {

struct Parts {
    std::string scheme; // "http" or "https"
    std::string host;   // lower case, an IPv6 address in brackets
    std::optional<int> port;
    std::string path;                 // as written, still encoded; empty when none is written
    std::optional<std::string> query; // without "?", still encoded
};

// An authority's host (an IPv6 address with its brackets) and the port written after its colon,
// both as written; none when a bracket is not closed or anything but a port follows it. What the
// host and the port may hold is the caller's rule.
struct Authority {
    std::string_view host;
    std::optional<std::string_view> port;
};
std::optional<Authority> splitAuthority(std::string_view authority);

// Whether text holds only characters allowed takes and "%" escapes of two hex digits each.
bool isEscapedText(std::string_view text, bool (*allowed)(char));

// The parts of url; none for any other text.
std::optional<Parts> read(std::string_view url);

// Whether a secret may travel to url: https, or plain http to a loopback host (URLRules).
bool secretSafe(std::string_view url);

}
