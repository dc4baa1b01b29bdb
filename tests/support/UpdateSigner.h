// UpdateSigner: an Ed25519 key pair made by openssl for the update tests, signing the statement
// of a version, an archive's size and its SHA-256 the way a feed's signature does; and the feed
// of a version, signed so.
#pragma once

#include "TessarontKit/updates/UpdateFeed.h"
#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/time/MonotonicClock.h"
#include "tests/support/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaront::test {

// Runs openssl with arguments in folder.
inline void openssl(const std::filesystem::path& folder, std::vector<std::string> arguments) {
    ChildSpec spec;
    spec.executable = "/usr/bin/openssl";
    spec.arguments = std::move(arguments);
    spec.workingDirectory = folder;
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    auto child = ChildProcess::spawn(spec);
    auto status = child->waitUntil(MonotonicClock::steady().now() + std::chrono::seconds(30));
    if (!status || status->exitCode != 0)
        throw std::runtime_error("openssl failed");
}

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string hexOf(std::string_view bytes) {
    std::string text;
    for (const auto& pair : hexDigest(sha256(bytes)))
        text += pair;
    return text;
}

inline std::string base64(std::string_view bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += alphabet[(v >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The feed's text.
inline std::string feedText(const UpdateFeed& feed) {
    return nlohmann::json{{"version", feed.version}, {"url", feed.url}, {"size", feed.size}, {"sha256", feed.sha256},
                          {"signature", feed.signature}}
        .dump();
}

// A key pair made by openssl, and the signatures of update statements by it.
struct UpdateSigner {
    TemporaryFolder folder;
    UpdateSigner() {
        openssl(folder.path(), {"genpkey", "-algorithm", "ed25519", "-out", "key.pem"});
        openssl(folder.path(), {"pkey", "-in", "key.pem", "-pubout", "-outform", "DER", "-out", "public.der"});
    }
    std::filesystem::path keyFile() const { return folder.path() / "key.pem"; }
    // The raw 32 bytes at the end of the key's DER form.
    std::string publicKey() {
        auto der = fileBytes(folder.path() / "public.der");
        return der.substr(der.size() - 32);
    }
    // The base64 signature of the statement of version, size and sha256 (hex).
    std::string sign(std::string_view version, std::int64_t size, std::string_view sha256) {
        std::ofstream(folder.path() / "statement", std::ios::binary) << UpdateChecks::signedStatement(version, size, sha256);
        openssl(folder.path(), {"pkeyutl", "-sign", "-inkey", "key.pem", "-rawin", "-in", "statement", "-out", "signature"});
        return base64(fileBytes(folder.path() / "signature"));
    }
    // The feed of version for archive, served at url, signed.
    UpdateFeed feed(std::string version, std::string_view archive, std::string url) {
        UpdateFeed feed{std::move(version), std::move(url), std::int64_t(archive.size()), hexOf(archive), {}};
        feed.signature = sign(feed.version, feed.size, feed.sha256);
        return feed;
    }
    static std::string hex(std::string_view bytes) { return hexOf(bytes); }
};

}
