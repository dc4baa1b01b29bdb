// SuggestionIcons: fetching the small square icon of a suggested connection. Only a web address
// is fetched (https, or http to this computer), through our HTTP client with a size cap and a
// time limit, never through a reader that would also open a file.
#pragma once

#include "TessarontKit/app/Cancellation.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

class Transport;

namespace SuggestionIcons {

inline constexpr std::size_t sizeCap = 512 * 1024;
inline constexpr std::chrono::seconds timeLimit{10};

// Whether address may be fetched as an icon: https with a host, or http to a loopback host.
bool mayFetch(std::string_view address);
// The icon's bytes; none when the address may not be fetched, the answer is no 2xx, too large,
// or the transfer fails. Never throws.
std::optional<std::string> fetch(Transport& transport, const std::string& address, const CancellationToken& cancel);

}

}
