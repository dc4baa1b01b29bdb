// SHA-256 digests and their lower-case hex text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

using SHA256Digest = std::array<unsigned char, 32>;

// SHA-256 of bytes.
SHA256Digest sha256(std::string_view bytes);
// Lower-case hex SHA-256 of the text's UTF-8 bytes, 64 digits.
std::string sha256Hex(std::string_view text);
// The digest's bytes in order, each as two lower-case hex digits.
std::vector<std::string> hexDigest(const SHA256Digest& digest);

}
