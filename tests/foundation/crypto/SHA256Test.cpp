// SHA-256 over the FIPS 180-2 examples, whole and given in parts cut at every place, and a
// stream that starts afresh after its digest.
#include "foundation/crypto/SHA256.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaront {
namespace {

// Joins the pieces that hexDigest gives into one string, to be compared with the 64 digits of an
// expected digest.
std::string hex(const SHA256Digest& digest) {
    std::string text;
    for (const auto& pair : hexDigest(digest))
        text += pair;
    return text;
}

TEST(SHA256, WholeAndInPartsAlike) {
    struct Case {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(hex(sha256(c.bytes)), c.digest);
        // Both ends are included, so an empty first or second part is fed as well: "abc" is cut as
        // 0+3, 1+2, 2+1 and 3+0. The empty text still gets one round, with two empty parts.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SHA256Stream stream;
            stream.add(std::string_view(c.bytes).substr(0, cut));
            stream.add(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(hex(stream.finish()), c.digest) << "cut at " << cut;
        }
    }
    SHA256Stream stream;
    stream.add("abc");
    // This digest is dropped. No bytes come before the next finish(), so that one must give the
    // digest of the empty text.
    stream.finish();
    EXPECT_EQ(hex(stream.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}
}
