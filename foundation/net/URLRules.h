// URLRules: the rules for the addresses we build and send secrets to: an origin, loopback
// hosts, and one id as one encoded path segment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront::URLRules {

// "scheme://host[:port]" of an http or https URL with a host, scheme and host in lower case, the
// port left out when it is the scheme's default (written or not, in any case of the scheme); none
// for any other text. The one origin rule: key bindings, sign-ins and REST calls all use it.
std::optional<std::string> origin(std::string_view url);

// Whether host (lower case, as origin() gives it) is this computer: "localhost", "[::1]" or an
// address of 127.0.0.0/8 written as four decimal parts.
bool isLoopbackHost(std::string_view host);

// The origin of an address a secret may travel to: https, or plain http to a loopback host;
// none otherwise.
std::optional<std::string> secretSafeOrigin(std::string_view url);

// id as a single path segment: UTF-8 percent-encoded but for ASCII letters, digits and "-._~"
// ("/" included). None for an empty id, "." and "..", which would change the path.
std::optional<std::string> pathSegment(std::string_view id);

}
