// RandomToken: bytes from the system's secure random source, and the URL-safe texts made of them
// for states, nonces and PKCE verifiers.
#pragma once

#include "foundation/Error.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaront {

// The system's secure random source failed.
class RandomSourceError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "RandomSourceError"; }
};

// count bytes from the system's secure random source. Throws RandomSourceError when it fails.
std::string secureRandomBytes(std::size_t count);
// URL-safe Base64 of bytes ("-" and "_" for "+" and "/") without "=".
std::string base64URL(std::string_view bytes);
// count secure random bytes as URL-safe Base64 without "=": 32 bytes give 43 letters, digits,
// "-" and "_", 16 bytes 22. Throws RandomSourceError when the source fails.
std::string randomToken(std::size_t count = 32);

}
