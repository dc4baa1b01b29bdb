#include "foundation/net/URLRules.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

TEST(URLRulesTest, OriginsAndWhereASecretMayTravel) {
    struct Case {
        const char* url;
        std::optional<std::string> origin;
        std::optional<std::string> secretSafe;
    } cases[] = {
        {"https://api.example.com/v1/base?x=1#f", "https://api.example.com", "https://api.example.com"},
        {"https://api.example.com:8443", "https://api.example.com:8443", "https://api.example.com:8443"},
        {"HTTPS://API.Example.com/", "https://api.example.com", "https://api.example.com"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.1.2.3", "http://127.1.2.3", "http://127.1.2.3"},
        {"http://LOCALHOST:9", "http://localhost:9", "http://localhost:9"},
        {"http://[::1]:80/", "http://[::1]", "http://[::1]"},
        {"HTTPS://h:443/mcp", "https://h", "https://h"},
        {"https://h:443", "https://h", "https://h"},
        {"http://h:443", "http://h:443", std::nullopt},
        {"http://api.example.com", "http://api.example.com", std::nullopt},
        {"http://127.0.0.1.example.com", "http://127.0.0.1.example.com", std::nullopt},
        {"http://localhost.example.com", "http://localhost.example.com", std::nullopt},
        {"http://[::2]", "http://[::2]", std::nullopt},
        {"ftp://api.example.com", std::nullopt, std::nullopt},
        {"file:///etc/passwd", std::nullopt, std::nullopt},
        {"api.example.com", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(URLRules::origin(c.url), c.origin);
        EXPECT_EQ(URLRules::secretSafeOrigin(c.url), c.secretSafe);
    }
}

TEST(URLRulesTest, LoopbackHosts) {
    struct Case { const char* host; bool loopback; } cases[] = {
        {"localhost", true}, {"[::1]", true}, {"127.0.0.1", true}, {"127.255.255.254", true},
        {"127.0.0", false}, {"127.0.0.1.2", false}, {"127.0.0.x", false}, {"128.0.0.1", false},
        {"::1", false}, {"localhost.", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(URLRules::isLoopbackHost(c.host), c.loopback);
    }
}

TEST(URLRulesTest, AnIdIsOneEncodedPathSegment) {
    struct Case { std::string id; std::optional<std::string> segment; } cases[] = {
        {"a/b c", "a%2Fb%20c"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"../admin", "..%2Fadmin"},
        {"a?b#c%d", "a%3Fb%23c%25d"},
        {std::string("a\0b", 3), "a%00b"},
        {"...", "..."},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("id \"" + c.id + "\"");
        EXPECT_EQ(URLRules::pathSegment(c.id), c.segment);
    }
}

}
}
