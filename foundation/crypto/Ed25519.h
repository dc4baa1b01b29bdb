// Ed25519: checking a signature against a public key, for the signed update feed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// True when signature (64 bytes) is publicKey's (32 raw bytes) signature of message. Any
// malformed key or signature is simply not a valid signature.
bool verifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature);

// The bytes of standard base64 text (padding optional); none when it is not base64.
std::optional<std::string> decodeBase64(std::string_view text);

}
