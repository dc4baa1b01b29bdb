// SHA-256 over OpenSSL's digest interface.
#include "foundation/crypto/SHA256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <new>

namespace tessaront {

SHA256Digest sha256(std::string_view bytes)
{
    SHA256Digest digest{};
    unsigned int length = 0;
    // EVP_Digest fails only when the library cannot allocate.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw std::bad_alloc();
    return digest;
}

std::vector<std::string> hexDigest(const SHA256Digest& digest)
{
    std::vector<std::string> bytes;
    bytes.reserve(digest.size());
    for (unsigned char byte : digest) {
        char text[3];
        std::snprintf(text, sizeof text, "%02x", byte);
        bytes.emplace_back(text, 2);
    }
    return bytes;
}

std::string sha256Hex(std::string_view text)
{
    std::string hex;
    for (const auto& byte : hexDigest(sha256(text)))
        hex += byte;
    return hex;
}

}
