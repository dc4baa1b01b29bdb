// UpdateFeed: the signed feed of new versions and the checks an update passes before anything
// of it is unpacked: a newer version, the announced size, the SHA-256 of the archive, and the
// Ed25519 signature of that digest by the key this build carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace tessaront {

struct UpdateFeed {
    std::string version;
    std::string url;
    std::int64_t size = 0;
    std::string sha256;    // lower-case hex of the archive
    std::string signature; // base64 of the Ed25519 signature of the 32 digest bytes

    static constexpr auto fields();
};

namespace UpdateChecks {

// The feed's record; none when the text is no feed.
std::optional<UpdateFeed> readFeed(std::string_view text);
// Negative, zero or positive as a is older than, the same as or newer than b (dotted numbers;
// a part that is no number counts as 0).
int compareVersions(std::string_view a, std::string_view b);
// Why the feed is not taken before downloading (no newer version, not https); none: download.
std::optional<std::string> feedRefusal(const UpdateFeed& feed, std::string_view runningVersion);
// Why the downloaded archive is refused; none when size, digest and signature all hold.
std::optional<std::string> archiveRefusal(const UpdateFeed& feed, std::string_view archive, std::string_view publicKey);

}

}
