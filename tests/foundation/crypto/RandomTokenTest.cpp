// URL-safe Base64 without padding over the RFC 4648 vectors and the bytes that differ from plain
// Base64, and random tokens of the lengths sign-ins use.
#include "foundation/crypto/RandomToken.h"
#include "foundation/crypto/SHA256.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaront {
namespace {

TEST(RandomToken, Base64URLWithoutPadding) {
    struct Case {
        std::string_view bytes;
        std::string_view expected;
    };
    const Case cases[] = {
        {"", ""},          {"f", "Zg"},          {"fo", "Zm8"},           {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(base64URL(c.bytes), c.expected);
    }
    // The PKCE example verifier of RFC 7636 and its S256 challenge.
    auto digest = sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(base64URL(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(RandomToken, TokensHaveTheirLengthAndDiffer) {
    std::set<std::string> seen;
    for (std::size_t count : {32, 16}) {
        for (int i = 0; i < 50; ++i) {
            auto token = randomToken(count);
            EXPECT_EQ(token.size(), count == 32 ? 43u : 22u);
            EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                      std::string::npos);
            seen.insert(token);
        }
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(secureRandomBytes(0), "");
    EXPECT_EQ(secureRandomBytes(64).size(), 64u);
}

}
}
