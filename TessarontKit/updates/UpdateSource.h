// UpdateSource: looks for a new version and brings it here, checked. It reads the signed feed and
// refuses, before downloading anything, a version that is not newer, an archive beyond our own
// size limit and a signature that is not this build's key's; the archive then goes straight to a
// file in the install folder's downloads while it is hashed, and is kept only when its size and
// SHA-256 are the signed ones. Blocking: run it on a worker. A refusal is an UpdateError whose
// message says why (it is logged; nothing changes).
#pragma once

#include "TessarontKit/service/Transport.h"
#include "foundation/Error.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace tessaront {

class UpdateError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "UpdateError"; }
};

struct UpdateConfig {
    std::string feedURL;
    std::string publicKey; // the 32 raw bytes of the Ed25519 key
    std::string runningVersion;
    std::filesystem::path root; // the user's install folder: versions/, current, downloads/
};

struct FetchedUpdate {
    std::string version;
    std::filesystem::path archive;
};

namespace UpdateSource {

// The largest feed read.
inline constexpr std::size_t feedCap = 64 * 1024;

// None when the feed names nothing newer than the running version or than ready, the version
// already downloaded and waiting to go in (so a later look does not fetch it again).
std::optional<FetchedUpdate> fetch(const UpdateConfig& config, Transport& transport, std::stop_token stop,
                                   const std::optional<std::string>& ready = std::nullopt);

}

}
