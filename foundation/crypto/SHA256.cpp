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

// The destructor does not run when a constructor throws, so the context is freed here by hand;
// EVP_MD_CTX_free accepts null, which covers a failed allocation too.
SHA256Stream::SHA256Stream() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        throw std::bad_alloc();
    }
}

SHA256Stream::~SHA256Stream() { EVP_MD_CTX_free(m_context); }

void SHA256Stream::add(std::string_view bytes)
{
    if (EVP_DigestUpdate(m_context, bytes.data(), bytes.size()) != 1)
        throw std::bad_alloc();
}

// Finalizing leaves the context unusable for more data, so it is initialized again before
// returning. That lets add() follow finish() without a new stream.
SHA256Digest SHA256Stream::finish()
{
    SHA256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, digest.data(), &length) != 1 || length != digest.size() ||
        EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    return digest;
}

std::vector<std::string> hexDigest(const SHA256Digest& digest)
{
    std::vector<std::string> bytes;
    bytes.reserve(digest.size());
    for (unsigned char byte : digest) {
        // Two digits and the NUL snprintf writes; the NUL is left out of the stored string. The
        // value 10 gives "0a", keeping its leading zero.
        char text[3];
        std::snprintf(text, sizeof text, "%02x", byte);
        bytes.emplace_back(text, 2);
    }
    return bytes;
}

// Joins the 32 two-digit pieces in digest order into 64 digits.
std::string sha256Hex(std::string_view text)
{
    std::string hex;
    for (const auto& byte : hexDigest(sha256(text)))
        hex += byte;
    return hex;
}

}
