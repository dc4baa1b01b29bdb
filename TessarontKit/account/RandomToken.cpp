/*
 * Turns bytes from OpenSSL's random source into text that fits in a URL unescaped; randomToken
 * draws and base64URL encodes.
 */
#include "TessarontKit/account/RandomToken.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace tessaront {

std::string base64URL(std::string_view bytes) {
    // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock appends:
    // 32 bytes need 4 * 11 + 1 = 45. The returned length, 44, leaves the NUL out.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    std::string text(reinterpret_cast<const char*>(out.data()), std::size_t(length));
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    // For 32 bytes one "=" goes, leaving 43 characters.
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

std::string randomToken() {
    std::array<unsigned char, 32> bytes{};
    // Throwing here keeps the zero-filled array from ever being encoded as a token.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        throw RandomSourceError("The secure random source failed.");
    return base64URL(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}
