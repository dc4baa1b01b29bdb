// SHA-256 digests, of bytes at hand or given in parts, and their lower-case hex text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct evp_md_ctx_st; // OpenSSL's digest context

namespace tessaront {

using SHA256Digest = std::array<unsigned char, 32>;

// SHA-256 of bytes.
SHA256Digest sha256(std::string_view bytes);
// SHA-256 of bytes that arrive in parts (a download written to a file as it comes).
class SHA256Stream {
public:
    SHA256Stream();
    ~SHA256Stream();
    SHA256Stream(const SHA256Stream&) = delete;
    SHA256Stream& operator=(const SHA256Stream&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added; the stream starts afresh after it.
    SHA256Digest finish();

private:
    ::evp_md_ctx_st* m_context;
};

// Lower-case hex SHA-256 of the text's UTF-8 bytes, 64 digits.
std::string sha256Hex(std::string_view text);
// The digest's bytes in order, each as two lower-case hex digits.
std::vector<std::string> hexDigest(const SHA256Digest& digest);

}
