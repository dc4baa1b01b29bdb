// The account texts, the Apple web sign-in's address and callback, and the account service's
// configuration resource.
#include "TessarontKit/account/AccountServiceConfig.h"
#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/AppleWebSignIn.h"
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/service/Timestamps.h"
#include "TessarontKit/service/URLText.h"
#include "foundation/crypto/SHA256.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// Pins down the exact wording and choices of the account texts, then the Apple web sign-in and the
// reading of the service configuration. Inputs are literals wherever the result would otherwise
// depend on the machine or on chance, as with the fixed nonce and state of the callback test. The
// sign-in is checked in two halves: the address a fresh attempt builds, and the token or failure
// an attempt reads from the address that comes back. The provider names here are shared by the
// summary, status and row tests.
const std::string apple(AccountText::appleProvider), google(AccountText::googleProvider), password("password");

TEST(AccountText, ProviderSummaryAndPasswordStatus) {
    EXPECT_EQ(AccountText::providerSummary({}), "Email only");
    EXPECT_EQ(AccountText::providerSummary({password}), "Email only");
    // Google is passed first yet Apple is named first: the summary has an order of its own,
    // whatever the order of the input.
    EXPECT_EQ(AccountText::providerSummary({google, apple}), "Apple · Google");
    EXPECT_EQ(AccountText::passwordStatus({password}, Compactness::full), "Set");
    EXPECT_EQ(AccountText::passwordStatus({google}, Compactness::compact), "Not set");
    EXPECT_EQ(AccountText::passwordStatus({google}, Compactness::full), "Not set. Add one to sign in with email.");
}

TEST(AccountText, MethodRows) {
    auto onlyApple = AccountText::methodRows({apple}, "me@example.test", ListApple::yes);
    ASSERT_EQ(onlyApple.size(), 3u);
    // The only way to sign in must not be removable, so Remove is disabled here. With Google and a
    // password linked, the Google row below has it enabled.
    EXPECT_EQ(onlyApple[0], (AccountText::MethodRow{apple, "Apple", "Connected", "Remove", false}));
    EXPECT_EQ(onlyApple[1], (AccountText::MethodRow{google, "Google", "Not connected", "Connect", true}));
    EXPECT_EQ(onlyApple[2], (AccountText::MethodRow{password, "Email and password", "Not set", "Set password", true}));
    // A password needs an email address to go with it: without one, the same row that was enabled
    // above is disabled.
    EXPECT_FALSE(AccountText::methodRows({apple}, std::nullopt, ListApple::yes)[2].enabled);

    auto googleAndPassword = AccountText::methodRows({google, password}, "me@example.test", ListApple::no);
    ASSERT_EQ(googleAndPassword.size(), 2u);
    EXPECT_EQ(googleAndPassword[0], (AccountText::MethodRow{google, "Google", "me@example.test · Connected", "Remove", true}));
    EXPECT_EQ(googleAndPassword[1], (AccountText::MethodRow{password, "Email and password", "Set", "Change password", true}));
    // Without an email the detail shrinks to "Connected", with no leftover separator.
    EXPECT_EQ(AccountText::methodRows({google}, std::nullopt, ListApple::no)[0].detail, "Connected");
}

TEST(AccountText, PasswordAndEmailProblems) {
    EXPECT_EQ(AccountText::passwordProblem("1234567", "1234567"), "Use at least 8 characters.");
    // Both rules are broken here, seven characters and no match; the length is reported first.
    EXPECT_EQ(AccountText::passwordProblem("1234567", "other"), "Use at least 8 characters.");
    EXPECT_EQ(AccountText::passwordProblem("12345678", "12345679"), "The passwords do not match.");
    EXPECT_EQ(AccountText::passwordProblem("12345678", "12345678"), std::nullopt);
    // The comparison trims spaces and tabs and ignores case, so these two count as the same
    // address. A trailing newline, in the list below, is not forgiven.
    EXPECT_EQ(AccountText::emailProblem("  Me@Example.test\t", "me@example.TEST"), "This is already your email.");
    for (const char* bad : {"me@example", "me @example.test", "me@@example.test", "me@example.test\n"})
        EXPECT_EQ(AccountText::emailProblem(bad, std::nullopt), "Enter an email address.") << bad;
    EXPECT_EQ(AccountText::emailProblem("new@example.test", "old@example.test"), std::nullopt);
}

TEST(AccountText, ExecutorRowsAndDeleteWarning) {
    EXPECT_EQ(AccountText::executorRow({Executor::codex, true, false}),
              AccountText::ExecutorRow("Codex", "Not signed in. Run codex login on this computer.", false, "Waiting"));
    // The last flag alone is enough for "Signed in", even though the one before it is false; in
    // the Codex case above, only the first flag is set and the row waits for a sign-in.
    EXPECT_EQ(AccountText::executorRow({Executor::claudeCode, false, true}),
              AccountText::ExecutorRow("Claude Code", "Signed in · your subscription", true, "Done"));
    EXPECT_EQ(AccountText::ExecutorRow(ExecutorStatus{Executor("gemini"), false, false}),
              AccountText::ExecutorRow("Claude Code", "Not installed on this computer.", false, "Missing"));
    EXPECT_EQ(AccountText::deleteWarning(1, 1), "This deletes 1 project with its journal, escalations and hypotheses, "
                                                "unpairs 1 computer and signs out every device. It cannot be undone.");
    // Each count picks its own plural, and zero takes the plural too. "its" or "their" follows the
    // number of projects, not of computers.
    EXPECT_EQ(AccountText::deleteWarning(0, 2), "This deletes 0 projects with their journal, escalations and hypotheses, "
                                                "unpairs 2 computers and signs out every device. It cannot be undone.");
}

TEST(AccountText, TimeZones) {
    // Two instants half a year apart, because an offset belongs to a zone at a moment: New York is
    // five hours behind in January and four in July.
    auto january = *parseTimestamp("2026-01-15T12:00:00Z");
    auto july = *parseTimestamp("2026-07-15T12:00:00Z");
    EXPECT_EQ(AccountText::utcOffset("Asia/Kolkata", january), "UTC+05:30");
    // The sign is U+2212, the true minus, not a hyphen, so a text search for "-05:00" would not
    // find it. A zero offset is plain "UTC", and an unknown zone gives an empty text instead of a
    // failure.
    EXPECT_EQ(AccountText::utcOffset("America/New_York", january), "UTC\u221205:00");
    EXPECT_EQ(AccountText::utcOffset("America/New_York", july), "UTC\u221204:00");
    EXPECT_EQ(AccountText::utcOffset("Europe/London", january), "UTC");
    EXPECT_EQ(AccountText::utcOffset("Atlantis/Lost", january), "");

    auto known = AccountText::knownZones();
    // The query is trimmed, case is ignored and its inner space matches the underscore of
    // "America/New_York".
    auto newYork = AccountText::zones(" new york ", "", known, 50);
    EXPECT_EQ(newYork, std::vector<std::string>{"America/New_York"});
    for (const auto& zone : AccountText::zones("etc", "", known, 500))
        EXPECT_FALSE(zone.starts_with("Etc/")) << zone;
    auto all = AccountText::zones("", "Europe/Berlin", known, 50);
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all[0], "Europe/Berlin");
    // The current zone is put ahead of the list and counts towards the limit of 50, so only the 49
    // after it are in sorted order.
    EXPECT_TRUE(std::is_sorted(all.begin() + 1, all.end()));
    // The list of known zones is given here, so the result does not hang on the machine: "Etc/UTC"
    // contains the query as well but is left out.
    EXPECT_EQ(AccountText::zones("utc", "", {"UTC", "Etc/UTC"}, 5), std::vector<std::string>{"UTC"});
    EXPECT_EQ(AccountText::zoneDetail("Europe/Berlin"), "Europe/Berlin · used for schedules and the summary");
    EXPECT_FALSE(AccountText::deviceZone().empty());
}

TEST(AppleWebSignIn, FreshAttemptsAndTheirAddress) {
    AppleWebSignIn first, second;
    EXPECT_NE(first.nonce, second.nonce);
    EXPECT_NE(first.state, second.state);
    for (const auto& token : {first.nonce, first.state}) {
        // 43 characters is what 32 bytes take in base64url without padding: 256 bits at 6 per
        // character, rounded up. The next check rules out the characters that would need escaping
        // in an address.
        EXPECT_EQ(token.size(), 43u);
        EXPECT_EQ(token.find_first_of("+/="), std::string::npos);
    }
    auto url = first.authorizeURL();
    auto parts = URLText::parse(url);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "https");
    EXPECT_EQ(parts->path, "/auth/authorize");
    auto items = URLText::queryItems(*parts->query);
    std::vector<std::string> names;
    for (const auto& [name, value] : items)
        names.push_back(name);
    // Comparing whole vectors fixes the order of the parameters and also fails on an extra or
    // repeated one.
    EXPECT_EQ(names, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "response_mode", "scope",
                                               "state", "nonce"}));
    EXPECT_EQ(URLText::queryItemValue("response_type", items), "code id_token");
    // The decoded value above cannot tell how the space was written; the raw address must carry it
    // as %20, not as a plus sign.
    EXPECT_NE(url.find("response_type=code%20id_token"), std::string::npos);
    EXPECT_EQ(URLText::queryItemValue("scope", items), "name email");
    EXPECT_EQ(URLText::queryItemValue("state", items), first.state);
    // The address carries only the hash of the nonce, while the state goes out unchanged because
    // the callback has to bring back the same text.
    EXPECT_EQ(URLText::queryItemValue("nonce", items), sha256Hex(first.nonce));
    EXPECT_TRUE(URLText::queryItemValue("redirect_uri", items)->ends_with("/v1/auth/apple/callback"));
}

TEST(AppleWebSignIn, ReadsTheCallback) {
    AppleWebSignIn attempt("raw-nonce", "the-state");
    std::string base = "org.valdimor.tessaront://auth?";
    // A case with neither a token nor cancelled set expects a SignInError. Cancelling wins over a
    // token that is present, while another error gives way to it. When state is repeated the first
    // one counts, so "wrong" followed by "the-state" is refused.
    struct Case {
        const char* name;
        std::string address;
        std::optional<std::string> token; // none: a failure
        bool cancelled = false;
    } cases[] = {
        {"token", base + "state=the-state&id_token=abc.def", "abc.def"},
        {"other error, token present", base + "state=the-state&error=invalid_request&id_token=abc", "abc"},
        {"user cancelled even with a token", base + "state=the-state&error=user_cancelled_authorize&id_token=abc", {}, true},
        {"state off by one character", base + "state=the-statf&id_token=abc", {}},
        {"no state", base + "id_token=abc", {}},
        {"empty token", base + "state=the-state&id_token=", {}},
        {"no token", base + "state=the-state", {}},
        {"another scheme", "https://auth?state=the-state&id_token=abc", {}},
        {"first state decides", base + "state=wrong&state=the-state&id_token=abc", {}},
        {"first state decides, right", base + "state=the-state&state=wrong&id_token=abc", "abc"},
        {"no query", "org.valdimor.tessaront://auth", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            auto token = attempt.idToken(c.address);
            // Reached only when idToken returns; where a failure was expected c.token is empty, so
            // the comparison fails the case. The handlers below likewise fail a case that threw
            // when it should have given a token.
            EXPECT_EQ(std::optional<std::string>(token), c.token);
        } catch (const CancelledError&) {
            EXPECT_TRUE(c.cancelled);
        } catch (const SignInError& error) {
            EXPECT_FALSE(c.token || c.cancelled);
            // Every failure shows the same words, whether the state, the scheme or the token was
            // at fault.
            EXPECT_EQ(error.message(), "Could not sign in with Apple. Try again.");
        }
    }
}

TEST(AccountServiceConfig, ReadsTheResource) {
    auto production = AccountServiceConfig::fromText(R"({"apiKey":"k","projectId":"p","googleClientId":"g"})");
    ASSERT_TRUE(production);
    EXPECT_EQ(production->identityToolkitBase, "https://identitytoolkit.googleapis.com/v1");
    EXPECT_EQ(production->secureTokenBase, "https://securetoken.googleapis.com/v1");
    auto emulated = AccountServiceConfig::fromText(R"({"apiKey":"k","projectId":"demo-p","emulatorHost":"127.0.0.1:9099"})");
    ASSERT_TRUE(emulated);
    // The emulator serves both services from one address, so the real host name becomes the first
    // part of the path and the scheme turns to http.
    EXPECT_EQ(emulated->identityToolkitBase, "http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1");
    EXPECT_EQ(emulated->secureTokenBase, "http://127.0.0.1:9099/securetoken.googleapis.com/v1");
    // The apiKey and projectId are both required, and the text must be a JSON object. An emulator
    // host that is not loopback, or a token endpoint on plain http at an outside host, refuses the
    // whole configuration.
    for (const char* refused : {R"({"projectId":"p"})", R"({"apiKey":"k"})", "[]", "not json",
                                R"({"apiKey":"k","projectId":"p","emulatorHost":"auth.example.test:9099"})",
                                R"({"apiKey":"k","projectId":"p","googleTokenEndpoint":"http://oauth.example.test/token"})"})
        EXPECT_FALSE(AccountServiceConfig::fromText(refused)) << refused;
    // A file that is not there gives an empty result; an exception would fail the test.
    EXPECT_FALSE(AccountServiceConfig::load("/nonexistent/account-service.json"));
}

}
}
