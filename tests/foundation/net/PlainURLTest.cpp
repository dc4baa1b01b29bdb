#include "foundation/net/PlainURL.h"

#include "foundation/net/URLReader.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

struct Good {
    const char* url;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    bool secretSafe;
};

const Good goodOnes[] = {
    {"https://identitytoolkit.googleapis.com/v1", "https", "identitytoolkit.googleapis.com", {}, "/v1", {}, true},
    {"HTTPS://Accounts.Google.COM/o/oauth2/v2/auth", "https", "accounts.google.com", {}, "/o/oauth2/v2/auth", {}, true},
    {"https://api.example.test:8443/base/?x=1&y=a%20b", "https", "api.example.test", 8443, "/base/", "x=1&y=a%20b", true},
    {"https://h", "https", "h", {}, "", {}, true},
    {"http://127.0.0.1:9099", "http", "127.0.0.1", 9099, "", {}, true},
    {"http://localhost:9/token", "http", "localhost", 9, "/token", {}, true},
    {"http://[::1]:8080/x", "http", "[::1]", 8080, "/x", {}, true},
    {"http://127.1.2.3:65535/a:b@c;d=e?q=/?", "http", "127.1.2.3", 65535, "/a:b@c;d=e", "q=/?", true},
    {"http://api.example.test/x", "http", "api.example.test", {}, "/x", {}, false},
    {"http://127.0.0.1.example.test", "http", "127.0.0.1.example.test", {}, "", {}, false},
    {"http://[::2]", "http", "[::2]", {}, "", {}, false},
};

// Every address read so is read alike by libcurl, which sends the requests later.
TEST(PlainURLTest, ReadsThePlainAddressesOfTheSettingsAsLibcurlDoes) {
    for (const auto& c : goodOnes) {
        SCOPED_TRACE(c.url);
        auto parts = PlainURL::read(c.url);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->scheme, c.scheme);
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->path, c.path);
        EXPECT_EQ(parts->query, c.query);
        EXPECT_EQ(PlainURL::secretSafe(c.url), c.secretSafe);

        auto curl = readURL(c.url);
        ASSERT_TRUE(curl);
        EXPECT_EQ(asciiLowered(curl->scheme), parts->scheme);
        ASSERT_TRUE(curl->host);
        EXPECT_EQ(asciiLowered(*curl->host), parts->host);
        EXPECT_EQ(curl->port, parts->port ? std::optional(std::to_string(*parts->port)) : std::nullopt);
        EXPECT_EQ(curl->path, parts->path.empty() ? "/" : parts->path);
        EXPECT_EQ(curl->query, parts->query);
    }
}

TEST(PlainURLTest, RefusesWhatIsNoPlainAddress) {
    struct Case {
        const char* name;
        const char* url;
    } cases[] = {
        {"no scheme", "api.example.test/v1"},
        {"host and port only", "127.0.0.1:9099"},
        {"another scheme", "ftp://api.example.test"},
        {"a file", "file:///etc/passwd"},
        {"no host", "https:///v1"},
        {"empty", ""},
        {"a user part", "https://user:secret@api.example.test/"},
        {"a user part hiding the host", "http://127.0.0.1@evil.example.test/"},
        {"a fragment", "https://api.example.test/v1#top"},
        {"a blank", "https://api.example.test/a b"},
        {"a blank before the host", " https://api.example.test"},
        {"a line break", "https://api.example.test/\nx"},
        {"a control character in the host", "https://api.example\x01.test"},
        {"a broken escape", "https://api.example.test/%zz"},
        {"a cut escape", "https://api.example.test/%2"},
        {"an escape in the host", "https://api%2eexample.test"},
        {"an empty label", "https://api..example.test"},
        {"a trailing dot", "https://api.example.test."},
        {"a label starting with a hyphen", "https://-api.example.test"},
        {"an underscore", "https://api_1.example.test"},
        {"an empty port", "https://api.example.test:/v1"},
        {"port zero", "https://api.example.test:0"},
        {"a port too large", "https://api.example.test:65536"},
        {"a port of letters", "https://api.example.test:http"},
        {"a signed port", "https://api.example.test:+443"},
        {"two ports", "http://127.0.0.1:80:90"},
        {"an unclosed IPv6 address", "http://[::1:8080/"},
        {"an IPv6 address without colons", "http://[1]/"},
        {"an IPv6 address with a zone", "http://[fe80::1%25eth0]/"},
        {"text after an IPv6 address", "http://[::1]x/"},
        {"a backslash", "https://api.example.test\\@evil.test/"},
        {"a non-ASCII host", "https://b\xc3\xbc" "cher.example.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PlainURL::read(c.url));
        EXPECT_FALSE(PlainURL::secretSafe(c.url));
    }
}

}
}
