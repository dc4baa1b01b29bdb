// The one link rule (what the screens may hand to the browser), the host as a link's label shows
// it (a look-alike in its ASCII form), and the opener that applies the rule and never lets a
// browser that cannot start reach the screen.
#include "TessarontKit/service/Links.h"
#include "foundation/net/BrowserOpener.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tessaront {
namespace {

TEST(Links, OnlyHttpAndHttpsWithAHostAndNoUserInformationOpen) {
    struct Case {
        const char* name;
        const char* text;
        bool opens;
    } cases[] = {
        {"https", "https://github.com/o/r/pull/12", true},
        {"http", "http://example.com/a", true},
        {"any case of the scheme", "HTTPS://example.com/", true},
        {"a port, a query and a fragment", "https://ci.example:8443/runs/9?tab=log#end", true},
        {"loopback", "http://127.0.0.1:8080/", true},
        {"an IPv6 host", "https://[2001:db8::1]/x", true},
        {"an at sign in the path", "https://example.com/@team/x", true},
        {"an at sign in the query", "https://example.com/?mail=a@b.example", true},
        {"user and password", "https://user:pw@example.com/", false},
        {"a user alone", "https://user@example.com/", false},
        {"a look-alike of a host as user", "https://github.com@evil.example/o/r", false},
        {"an empty user", "https://@example.com/", false},
        {"no host", "https:///path", false},
        {"nothing after the scheme", "https://", false},
        {"no slashes", "https:example.com", false},
        {"a file", "file:///etc/passwd", false},
        {"script", "javascript:alert(1)", false},
        {"data", "data:text/html,<b>x</b>", false},
        {"mail", "mailto:a@b.example", false},
        {"another transfer", "ftp://example.com/x", false},
        {"the application's own scheme", "tessaront://escalation/1", false},
        {"another program's scheme", "vscode://file/home/u/x", false},
        {"a space", "http://example.com/a b", false},
        {"a line end", "https://example.com/\nx", false},
        {"a backslash, which browsers read as a slash", "https://evil.example\\@example.com/", false},
        {"a host in another script, unencoded", "https://\xD0\xB0pple.com/", false},
        {"a relative reference", "/pull/12", false},
        {"plain words", "the build is red", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means refused; a filled one carries the address to open.
        auto opened = Links::openable(c.text);
        EXPECT_EQ(opened.has_value(), c.opens);
        if (opened) {
            EXPECT_EQ(*opened, c.text) << "the address is handed on as it was written";
        }
    }
}

// Raw bytes and their percent escapes must give the same label, so a look-alike cannot hide behind
// %D0%B0. The host is left as written when the decoded name is plain ASCII, as with %61pple.com,
// or is not valid UTF-8, as with %FF%FE; "GitHub.com" also keeps its capitals.
TEST(Links, AHostOutsidePlainASCIIShowsInItsASCIIForm) {
    struct Case {
        const char* name;
        // Non-ASCII names are spelled as UTF-8 bytes: \xD0\xB0 is U+0430, the Cyrillic a. A hex
        // escape in C++ runs on for as long as hex digits follow, so a new case whose next letter
        // is a to f needs the literal split at that point.
        const char* host;
        const char* label;
    } cases[] = {
        {"plain ASCII as written", "GitHub.com", "GitHub.com"},
        {"an escape of a plain letter stays as written", "%61pple.com", "%61pple.com"},
        {"an IPv6 literal", "[2001:db8::1]", "[2001:db8::1]"},
        {"a Cyrillic a for a Latin one", "\xD0\xB0pple.com", "xn--pple-43d.com"},
        {"the same, escaped", "%D0%B0pple.com", "xn--pple-43d.com"},
        {"a whole name in another script", "\xD0\xB0\xD1\x80\xD1\x80\xD3\x8F\xD0\xB5.com", "xn--80ak6aa92e.com"},
        {"a name with an accent", "m\xC3\xBCnchen.de", "xn--mnchen-3ya.de"},
        {"bytes that are no text", "%FF%FE.example", "%FF%FE.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Links::hostLabel(c.host), c.label);
    }
}

// Records what it is asked to open; throws as a desktop without a URL handler does.
class StandInBrowser final : public BrowserOpener {
public:
    // The address is recorded before the throw, so a failed attempt still counts in the list.
    void open(const std::string& url) override {
        opened.push_back(url);
        if (fails)
            throw std::runtime_error("The browser could not be opened.");
    }
    std::vector<std::string> opened;
    // Can be switched on between two calls, so one browser serves both the working and the failing
    // half of a test.
    bool fails = false;
};

TEST(LinkOpener, HandsTheBrowserOnlyWhatTheRuleAllowsAndSwallowsItsFailure) {
    StandInBrowser browser;
    // The opener gets a plain pointer to the browser, which is declared first and so is destroyed
    // after it.
    LinkOpener links(&browser);
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "https://",
                                "https://user:pw@example.com/", "http://example.com/a b", "mailto:a@b.c"})
        links.open(refused);
    // Checked once after the loop: a single address let through would leave an entry behind.
    EXPECT_TRUE(browser.opened.empty());
    links.open("HTTP://example.com/pull/1");
    EXPECT_EQ(browser.opened, std::vector<std::string>{"HTTP://example.com/pull/1"});
    browser.fails = true;
    EXPECT_NO_THROW(links.open("https://example.com/"));
    // The second entry shows that the browser was really asked and threw, so the quiet return
    // above comes from catching the exception and not from skipping the call.
    EXPECT_EQ(browser.opened.size(), 2u);
    // The address is one the rule accepts, so the call gets past the rule and has to cope with the
    // null browser itself.
    LinkOpener none(nullptr);
    EXPECT_NO_THROW(none.open("https://example.com/"));
}

}
}
