/*
 * Draws random bytes from OpenSSL and turns bytes into URL-safe text; a token is the one fed into
 * the other.
 */
#include "foundation/crypto/RandomToken.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <vector>

namespace tessaront {

std::string secureRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    // RAND_bytes takes an int, so a larger count throws before the cast; a count of 0 skips the
    // source and gives an empty string.
    if (count > std::size_t(INT_MAX) ||
        (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(count)) != 1))
        throw RandomSourceError("The secure random source failed.");
    return bytes;
}

std::string base64URL(std::string_view bytes) {
    // The extra byte holds the NUL EVP_EncodeBlock appends: 32 bytes need 4 * 11 + 1 = 45.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    std::string text(reinterpret_cast<const char*>(out.data()), std::size_t(length));
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

std::string randomToken(std::size_t count) { return base64URL(secureRandomBytes(count)); }

}
