// UpdateFeed: the signed feed of new versions and the checks an update passes. The feed's
// signature covers one statement of the version, the archive's size and its SHA-256 together,
// so none of them can be changed or paired with another's archive; an update is taken only when
// it is newer than the running version, and only within a size of our own.
#pragma once

#include "foundation/crypto/SHA256.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace tessaront {

// The feed: one JSON object with these five members.
struct UpdateFeed {
    std::string version;
    std::string url;
    std::int64_t size = 0;
    std::string sha256;    // lower-case hex of the archive
    std::string signature; // base64 of the Ed25519 signature of the signed statement (below)

    static constexpr auto fields();
};

namespace UpdateChecks {

// The largest archive downloaded, whatever a feed says: several times a whole installation.
inline constexpr std::int64_t largestArchive = 256 * 1024 * 1024;

// The statement a feed's signature covers, in UTF-8, four lines each ending in one line feed:
//
//     Tessaront update
//     version 1.5.0
//     size 48213377
//     sha256 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
//
// the version as the feed gives it, the size in decimal digits and the digest in lower-case hex.
// Whatever signs a feed (scripts/sign-update.sh, the tests' signer) signs exactly these bytes.
std::string signedStatement(std::string_view version, std::int64_t size, std::string_view sha256);

// The feed's record; none when the text is no feed.
std::optional<UpdateFeed> readFeed(std::string_view text);
// Negative, zero or positive as a is older than, the same as or newer than b (dotted numbers;
// a part that is no number counts as 0).
int compareVersions(std::string_view a, std::string_view b);
// Why the feed is refused before anything is downloaded: a version not newer than the running
// one or that cannot name a folder, an archive not on https, a size of none or beyond
// largestArchive, a digest that is no digest, or a signature that is not publicKey's (32 raw
// bytes) signature of the statement. None: download it.
std::optional<std::string> feedRefusal(const UpdateFeed& feed, std::string_view runningVersion,
                                       std::string_view publicKey);
// Why the downloaded archive of size bytes and digest is refused: not what the signed feed says.
std::optional<std::string> archiveRefusal(const UpdateFeed& feed, std::int64_t size, const SHA256Digest& digest);

}

}
