// RandomToken: secret random texts for nonces, states and PKCE verifiers.
#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

namespace tessaront {

// The system's secure random source failed.
class RandomSourceError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "RandomSourceError"; }
};

// 32 bytes from the system's secure random source in URL-safe Base64 without "=": 43 letters,
// digits, "-" and "_". Throws RandomSourceError when the source fails.
std::string randomToken();
// URL-safe Base64 without "=" of bytes.
std::string base64URL(std::string_view bytes);

}
