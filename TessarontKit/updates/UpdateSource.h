// UpdateSource: looks for a new version and brings it here, checked. It reads the signed feed,
// refuses an older or equal version and an archive whose size, SHA-256 or signature do not hold,
// and only then keeps the archive in the install folder's downloads. Blocking: run it on a
// worker. A refusal is an UpdateError whose message says why (it is logged; nothing changes).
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

// The largest feed read; an archive is read up to the size its feed announces.
inline constexpr std::size_t feedCap = 64 * 1024;

// None when the feed names the running version (up to date).
std::optional<FetchedUpdate> fetch(const UpdateConfig& config, Transport& transport, std::stop_token stop);

}

}
