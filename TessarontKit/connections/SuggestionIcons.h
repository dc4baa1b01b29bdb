// SuggestionIcons: fetching the small square icon of a suggested connection, and how large an
// icon may be read. Only an https address of another computer is fetched (the cloud names it, so
// it must never reach a service of this one), through our HTTP client with a size cap and a time
// limit, never through a reader that would also open a file.
#pragma once

#include "TessarontKit/app/Cancellation.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

class Transport;

namespace SuggestionIcons {

inline constexpr std::size_t sizeCap = 512 * 1024;
inline constexpr std::chrono::seconds timeLimit{10};

// Where icons may come from. The application fetches https from other computers only; a test
// names its loopback icon server explicitly.
enum class Sources { httpsOnly, loopbackForTests };

// How an image's format reads: scaled down while it decodes (PNG, JPEG: a few rows in memory at a
// time), or whole and then scaled (every pixel in memory at once).
enum class Decoding { scaledWhileRead, whole };
// The largest image read at all: a few hundred kilobytes can describe billions of pixels, and
// decoding them takes a worker's time even row by row.
inline constexpr std::int64_t maxPixels = 8192LL * 8192;
// The largest image read whole: 16 MiB of pixels.
inline constexpr std::int64_t maxWholePixels = 2048LL * 2048;

// Whether address may be fetched as an icon: https with a host that is not this computer; with
// loopbackForTests also http or https to this computer.
bool mayFetch(std::string_view address, Sources sources = Sources::httpsOnly);
// Whether an image of width x height pixels, read as decoding says, may be decoded.
bool mayDecode(std::int64_t width, std::int64_t height, Decoding decoding);
// The icon's bytes; none when the address may not be fetched, the answer is no 2xx, too large,
// or the transfer fails. Never throws.
std::optional<std::string> fetch(Transport& transport, const std::string& address, const CancellationToken& cancel,
                                 Sources sources = Sources::httpsOnly);

}

}
