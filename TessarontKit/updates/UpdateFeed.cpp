#include "TessarontKit/updates/UpdateFeed.h"

#include "contracts/RecordCoding.h"
#include "foundation/crypto/Ed25519.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/net/URLRules.h"

#include <algorithm>

#include <charconv>
#include <vector>

namespace tessaront {

constexpr auto UpdateFeed::fields() {
    return std::tuple{field("version", &UpdateFeed::version), field("url", &UpdateFeed::url),
                      field("size", &UpdateFeed::size), field("sha256", &UpdateFeed::sha256),
                      field("signature", &UpdateFeed::signature)};
}

namespace UpdateChecks {

namespace {

std::vector<long> parts(std::string_view version) {
    std::vector<long> numbers;
    while (true) {
        auto dot = version.find('.');
        auto part = version.substr(0, dot);
        long number = 0;
        std::from_chars(part.data(), part.data() + part.size(), number);
        numbers.push_back(number);
        if (dot == std::string_view::npos)
            break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

std::string hex(const SHA256Digest& digest) {
    std::string text;
    for (const auto& pair : hexDigest(digest))
        text += pair;
    return text;
}

}

std::optional<UpdateFeed> readFeed(std::string_view text) {
    try {
        return decode<UpdateFeed>(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int compareVersions(std::string_view a, std::string_view b) {
    auto left = parts(a), right = parts(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        long x = i < left.size() ? left[i] : 0, y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<std::string> feedRefusal(const UpdateFeed& feed, std::string_view runningVersion) {
    if (compareVersions(feed.version, runningVersion) <= 0)
        return "version " + feed.version + " is not newer than " + std::string(runningVersion);
    if (!URLRules::secretSafeOrigin(feed.url))
        return "the archive of version " + feed.version + " is not on https";
    if (feed.size <= 0)
        return "the feed gives no size for version " + feed.version;
    return std::nullopt;
}

std::optional<std::string> archiveRefusal(const UpdateFeed& feed, std::string_view archive, std::string_view publicKey) {
    if (std::int64_t(archive.size()) != feed.size)
        return "the archive of version " + feed.version + " has " + std::to_string(archive.size()) +
               " bytes, the feed says " + std::to_string(feed.size);
    auto digest = sha256(archive);
    if (hex(digest) != feed.sha256)
        return "the archive of version " + feed.version + " does not have the digest the feed gives";
    auto signature = decodeBase64(feed.signature);
    std::string_view message(reinterpret_cast<const char*>(digest.data()), digest.size());
    if (!signature || !verifyEd25519(publicKey, message, *signature))
        return "the signature of version " + feed.version + " is not this build's key's";
    return std::nullopt;
}

}

}
