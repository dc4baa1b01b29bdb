/*
 * Decodes an update feed and decides whether its version may be downloaded and, later, whether the
 * downloaded archive matches it. feedRefusal() runs before the download and rebuilds the signed
 * statement from the feed's own fields to verify the signature. archiveRefusal() then compares the
 * real size and digest with those same fields, so it means something only for a feed that passed
 * feedRefusal(). Both return the reason as text, or none to go on.
 */
#include "TessarontKit/updates/UpdateFeed.h"

#include "TessarontKit/updates/UpdateInstall.h"
#include "contracts/RecordCoding.h"
#include "foundation/crypto/Ed25519.h"
#include "foundation/net/URLRules.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tessaront {

// These names are the JSON members that decode() looks for, so renaming one changes the feed's
// format.
constexpr auto UpdateFeed::fields() {
    return std::tuple{field("version", &UpdateFeed::version), field("url", &UpdateFeed::url),
                      field("size", &UpdateFeed::size), field("sha256", &UpdateFeed::sha256),
                      field("signature", &UpdateFeed::signature)};
}

namespace UpdateChecks {

namespace {

// Splits at the dots and reads each part's leading digits: "1.5.0-rc" gives 1, 5, 0. An empty
// part, or a number too large for long, stays 0, and the result has at least one element.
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

// Upper-case hex is refused here because archiveRefusal() compares the digests as text.
bool isDigest(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}

std::string signedStatement(std::string_view version, std::int64_t size, std::string_view sha256) {
    return "Tessaront update\nversion " + std::string(version) + "\nsize " + std::to_string(size) + "\nsha256 " +
           std::string(sha256) + "\n";
}

std::optional<UpdateFeed> readFeed(std::string_view text) {
    try {
        return decode<UpdateFeed>(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Compares part by part as numbers, the shorter version padded with zeros: "1.10" is newer than
// "1.9.3" since 10 > 9, and "1.5" equals "1.5.0".
int compareVersions(std::string_view a, std::string_view b) {
    auto left = parts(a), right = parts(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        long x = i < left.size() ? left[i] : 0, y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<std::string> feedRefusal(const UpdateFeed& feed, std::string_view runningVersion,
                                       std::string_view publicKey) {
    if (!UpdateInstall::isVersionName(feed.version))
        return std::string("the feed names a version that cannot be a folder");
    // Equal versions are refused too, so neither a reinstall nor a downgrade gets through.
    if (compareVersions(feed.version, runningVersion) <= 0)
        return "version " + feed.version + " is not newer than " + std::string(runningVersion);
    if (!URLRules::secretSafeOrigin(feed.url))
        return "the archive of version " + feed.version + " is not on https";
    if (feed.size <= 0)
        return "the feed gives no size for version " + feed.version;
    if (feed.size > largestArchive)
        return "the archive of version " + feed.version + " would be " + std::to_string(feed.size) +
               " bytes, more than the " + std::to_string(largestArchive) + " an update may have";
    if (!isDigest(feed.sha256))
        return "the feed gives no SHA-256 for version " + feed.version;
    // Text that is not base64 ends in the same refusal as a signature that does not verify.
    auto signature = decodeBase64(feed.signature);
    if (!signature || !verifyEd25519(publicKey, signedStatement(feed.version, feed.size, feed.sha256), *signature))
        return "the signature of version " + feed.version + " is not this build's key's";
    return std::nullopt;
}

// The size is compared first, which gives a truncated download a clearer reason than a digest
// mismatch would.
std::optional<std::string> archiveRefusal(const UpdateFeed& feed, std::int64_t size, const SHA256Digest& digest) {
    if (size != feed.size)
        return "the archive of version " + feed.version + " has " + std::to_string(size) + " bytes, the feed says " +
               std::to_string(feed.size);
    if (hex(digest) != feed.sha256)
        return "the archive of version " + feed.version + " does not have the digest the feed gives";
    return std::nullopt;
}

}

}
