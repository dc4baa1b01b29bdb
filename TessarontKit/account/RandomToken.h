// RandomToken: secret random texts for nonces, states and PKCE verifiers.
#pragma once

#include <string>
#include <string_view>

namespace tessaront {

// 32 bytes from the system's secure random source in URL-safe Base64 without "=": 43 letters,
// digits, "-" and "_". Throws Error when the source fails.
std::string randomToken();
// URL-safe Base64 without "=" of bytes.
std::string base64URL(std::string_view bytes);

}
