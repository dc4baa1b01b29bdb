// The API client: joining paths, the headers of each request, the one repeat after 401 with a
// forced token, how answers become results or errors, and the base URL from the property file.
#include "TessarontKit/service/ApiClient.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaront {
namespace {

// Answers from a script and records every request.
class ScriptedTransport final : public Transport {
public:
    // Takes its own copy of the script, so a test can still compare with the list it passed in.
    explicit ScriptedTransport(std::deque<HTTPResponse> answers) : m_answers(std::move(answers)) {}

    HTTPResponse send(const HTTPRequest& request, std::stop_token) override {
        std::lock_guard lock(m_mutex);
        // Recorded before anything can throw, so a request that ends in an error is counted too.
        // Tests read this list without the lock, after send has returned.
        requests.push_back(request);
        // A request beyond the script fails instead of getting the last answer again, so an
        // unwanted repeat does not pass unnoticed.
        if (m_answers.empty())
            throw HTTPError(HTTPError::Kind::transport, "No answer scripted.");
        auto answer = m_answers.front();
        m_answers.pop_front();
        // A negative status stands for a timeout. The entry has been taken off the script by then,
        // so answer(-1) uses up exactly one place in it.
        if (answer.status < 0)
            throw HTTPError(HTTPError::Kind::timedOut, "The request timed out.");
        return answer;
    }

    std::vector<HTTPRequest> requests;

private:
    std::mutex m_mutex;
    std::deque<HTTPResponse> m_answers;
};

HTTPResponse answer(long status, std::string body = {}) {
    HTTPResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Hands out "token-1", "token-2", ... and records how it was asked.
struct CountingTokens {
    // Holds one entry for each time a token was asked for, including the times when none was
    // given.
    std::vector<TokenRefresh> asked;
    bool signedIn = true;
    bool fails = false;
    bool signsOutOnRefresh = false;

    // The function captures this object, so it must outlive the client. The tests declare it
    // before the client for that reason.
    TokenSource source() {
        return [this](TokenRefresh refresh, const CancellationToken&) -> std::optional<std::string> {
            // Noted before any failure or sign-out, so the number in the token counts calls and
            // not successes.
            asked.push_back(refresh);
            if (fails)
                throw std::runtime_error("token service down");
            // With signsOutOnRefresh the cached token still works and only the forced one is
            // refused, which is a session found to have ended in the middle of a call.
            if (!signedIn || (signsOutOnRefresh && refresh == TokenRefresh::forced))
                return std::nullopt;
            // The first call gives "token-1" and the forced one after a 401 gives "token-2", so
            // the header of a repeat shows whether the new token was really used.
            return "token-" + std::to_string(asked.size());
        };
    }
};

// The slashes at the end of the base are dropped, however many there are, while a prefix stays:
// "/prefix//" and "/v1/account" become "/prefix/v1/account".
TEST(ApiClient, JoinsTheBaseAndThePathWithExactlyOneSlash) {
    struct Case {
        const char* name;
        const char* base;
        const char* expected;
    } cases[] = {
        {"no slash", "https://api.example.test", "https://api.example.test/v1/account"},
        {"one slash", "https://api.example.test/", "https://api.example.test/v1/account"},
        {"prefix and two slashes", "https://api.example.test/prefix//", "https://api.example.test/prefix/v1/account"},
        {"loopback port", "http://127.0.0.1:8080", "http://127.0.0.1:8080/v1/account"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = std::make_shared<ScriptedTransport>(std::deque{answer(200, "{}")});
        CountingTokens tokens;
        ApiClient client(c.base, transport, tokens.source());
        EXPECT_EQ(client.send("GET", "/v1/account"), "{}");
        ASSERT_EQ(transport->requests.size(), 1u);
        EXPECT_EQ(transport->requests[0].url, c.expected);
    }
}

// Each row gives the scripted answers, then either a body or an error, then the token requests
// expected. Only a 401 leads to a second request, and it is the second answer that decides the
// result: 401 then 503 reports 503 with "busy", and nothing of the first body.
TEST(ApiClient, AnswersAndRepeatsFollowTheTable) {
    struct Case {
        const char* name;
        std::deque<HTTPResponse> answers;
        // An empty string is a result, as for 204, and differs from an empty optional, which means
        // that the call must throw.
        std::optional<std::string> body; // the result, or none when an ApiError is due
        std::optional<ApiError> error;
        std::vector<TokenRefresh> asked;
    } cases[] = {
        {"200", {answer(200, "ok")}, "ok", {}, {TokenRefresh::cached}},
        {"204 empty", {answer(204)}, "", {}, {TokenRefresh::cached}},
        {"401 then 200", {answer(401, "no"), answer(200, "second")}, "second", {},
         {TokenRefresh::cached, TokenRefresh::forced}},
        {"401 then 401", {answer(401), answer(401)}, {}, ApiError::signedOut(),
         {TokenRefresh::cached, TokenRefresh::forced}},
        {"401 then 503", {answer(401, "first"), answer(503, "busy")}, {}, ApiError::http(503, "busy"),
         {TokenRefresh::cached, TokenRefresh::forced}},
        {"304", {answer(304, "cached")}, {}, ApiError::http(304, "cached"), {TokenRefresh::cached}},
        {"302", {answer(302)}, {}, ApiError::http(302, ""), {TokenRefresh::cached}},
        {"500 is not repeated", {answer(500, "x")}, {}, ApiError::http(500, "x"), {TokenRefresh::cached}},
        {"not an HTTP answer", {answer(0, "garbage")}, {}, ApiError::http(0, "garbage"), {TokenRefresh::cached}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of requests must equal the length of the script, so an answer left over fails
        // the row just as a request too many does.
        auto sent = c.answers.size();
        auto transport = std::make_shared<ScriptedTransport>(c.answers);
        CountingTokens tokens;
        ApiClient client("https://api.example.test", transport, tokens.source());
        if (c.body) {
            EXPECT_EQ(client.send("GET", "/v1/x"), *c.body);
        } else {
            try {
                client.send("GET", "/v1/x");
                ADD_FAILURE() << "no error";
            } catch (const ApiError& error) {
                // Compares the whole error with the expected one, not only its kind, so a wrong
                // status or body fails the row too.
                EXPECT_TRUE(error == *c.error) << error.message();
            }
        }
        // The order matters as well: the cached token comes first, and a forced one is asked for
        // only after a 401, and only once.
        EXPECT_EQ(tokens.asked, c.asked);
        EXPECT_EQ(transport->requests.size(), sent);
        if (transport->requests.size() == 2) {
            EXPECT_EQ(transport->requests[0].headers.find("Authorization"), "Bearer token-1");
            EXPECT_EQ(transport->requests[1].headers.find("Authorization"), "Bearer token-2");
        }
    }
}

// The token is asked for before the path is looked at, so a signed-out user gets the signed-out
// error even for a path that would be refused. Swapping the two steps would change which error the
// caller sees.
TEST(ApiClient, ASignedOutUserFailsBeforeAnythingIsSentEvenWithABadPath) {
    auto transport = std::make_shared<ScriptedTransport>(std::deque<HTTPResponse>{});
    CountingTokens tokens;
    tokens.signedIn = false;
    ApiClient client("https://api.example.test", transport, tokens.source());
    for (const char* path : {"/v1/account", "/v1/bad path"}) {
        SCOPED_TRACE(path);
        try {
            client.send("GET", path);
            ADD_FAILURE();
        } catch (const ApiError& error) {
            EXPECT_EQ(error.kind(), ApiError::Kind::signedOut);
        }
    }
    EXPECT_TRUE(transport->requests.empty());
}

// The space makes the path invalid. The error names the path as the caller wrote it, not the
// joined URL, and nothing is sent.
TEST(ApiClient, ABadPathIsRefusedWithTheCallersPath) {
    auto transport = std::make_shared<ScriptedTransport>(std::deque<HTTPResponse>{});
    CountingTokens tokens;
    ApiClient client("https://api.example.test", transport, tokens.source());
    try {
        client.send("GET", "/v1/a b");
        ADD_FAILURE();
    } catch (const ApiError& error) {
        EXPECT_TRUE(error == ApiError::badPath("/v1/a b"));
    }
    EXPECT_TRUE(transport->requests.empty());
}

// Errors from below keep their own type and are not turned into an ApiError, so a caller can tell
// a failing token service or a timeout from an answer of the API.
TEST(ApiClient, FailuresOfTheTokenSourceAndTheTransportPassUnchanged) {
    {
        SCOPED_TRACE("token source");
        auto transport = std::make_shared<ScriptedTransport>(std::deque<HTTPResponse>{});
        CountingTokens tokens;
        tokens.fails = true;
        ApiClient client("https://api.example.test", transport, tokens.source());
        EXPECT_THROW(client.send("GET", "/v1/x"), std::runtime_error);
    }
    {
        SCOPED_TRACE("transport during the repeat");
        // The 401 starts the repeat and the repeat times out. The timeout is what the caller gets,
        // not the 401 before it.
        auto transport = std::make_shared<ScriptedTransport>(std::deque{answer(401), answer(-1)});
        CountingTokens tokens;
        ApiClient client("https://api.example.test", transport, tokens.source());
        try {
            client.send("GET", "/v1/x");
            ADD_FAILURE();
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.kind(), HTTPError::Kind::timedOut);
        }
    }
    {
        SCOPED_TRACE("no token from the forced refresh");
        // The script holds one answer only. A repeat sent without a token would run into its end
        // and raise an HTTPError, which the handler below does not catch.
        auto transport = std::make_shared<ScriptedTransport>(std::deque{answer(401)});
        CountingTokens tokens;
        tokens.signsOutOnRefresh = true;
        ApiClient client("https://api.example.test", transport, tokens.source());
        try {
            client.send("GET", "/v1/x");
            ADD_FAILURE();
        } catch (const ApiError& error) {
            EXPECT_EQ(error.kind(), ApiError::Kind::signedOut);
        }
        EXPECT_EQ(transport->requests.size(), 1u);
    }
}

// Without a token there is nothing to refresh, so a 401 is reported as a plain HTTP error with its
// body and not as signed out. The token source is never asked.
TEST(ApiClient, UnauthenticatedSendHasNoTokenAndNoRepeat) {
    auto transport = std::make_shared<ScriptedTransport>(std::deque{answer(401, "who")});
    CountingTokens tokens;
    ApiClient client("https://api.example.test", transport, tokens.source());
    try {
        client.sendUnauthenticated("POST", "/v1/auth/password-reset", std::string(R"({"email":"a@b.c"})"));
        ADD_FAILURE();
    } catch (const ApiError& error) {
        EXPECT_TRUE(error == ApiError::http(401, "who"));
    }
    EXPECT_TRUE(tokens.asked.empty());
    ASSERT_EQ(transport->requests.size(), 1u);
    EXPECT_FALSE(transport->requests[0].headers.find("Authorization"));
    EXPECT_EQ(transport->requests[0].headers.find("Content-Type"), "application/json");
}

// Over the real HTTP client: what reaches a server.
TEST(ApiClient, RequestsCarryTheirHeadersOverTheWire) {
    test::LoopbackHTTPServer server([](const test::ServerRequest& request) {
        // The PUT is answered with 201, so the second call also shows that a success other than
        // 200 is accepted.
        return test::ServerResponse::json(request.method == "GET" ? 200 : 201, R"({"ok":true})");
    });
    CountingTokens tokens;
    // The base ends with a slash on purpose: the path seen by the server shows that the joining
    // also holds over a real connection.
    ApiClient client(server.url() + "/", std::make_shared<HTTPClientTransport>(), tokens.source());
    EXPECT_EQ(client.send("GET", "/v1/account"), R"({"ok":true})");
    client.send("PUT", "/v1/account", std::string(R"({"timeZone":"UTC"})"));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/v1/account");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    // Content-Type goes only with a body. The GET has none, and the PUT below has one and carries
    // the header.
    EXPECT_FALSE(requests[0].header("Content-Type"));
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[1].method, "PUT");
    // The client asks the source again for each call and keeps no token itself, so the second call
    // carries the second token.
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].body, R"({"timeZone":"UTC"})");
}

// The limit belongs to each attempt and not to the call, so a call that is repeated after a 401
// can take up to twice thirty seconds for its two requests. The repeat also keeps the method and
// the refusal of redirects, which is why a 302 comes back as an error in the table above.
TEST(ApiClient, EveryAttemptHasTheThirtySecondLimit) {
    auto transport = std::make_shared<ScriptedTransport>(std::deque{answer(401), answer(200)});
    CountingTokens tokens;
    ApiClient client("https://api.example.test", transport, tokens.source());
    client.send("DELETE", "/v1/account");
    ASSERT_EQ(transport->requests.size(), 2u);
    for (const auto& request : transport->requests) {
        EXPECT_EQ(request.timeLimit, std::chrono::milliseconds(30000));
        EXPECT_EQ(request.redirects, Redirects::refuse);
        EXPECT_EQ(request.method, "DELETE");
    }
}

// A usable value is returned exactly as written, with its trailing slash, because the client deals
// with slashes when it joins. The host must match as a whole: a check of the beginning alone would
// take "127.0.0.1.example.test" for loopback. A wrong type, a missing key or text that is not JSON
// gives the default and does not throw.
TEST(ApiBaseURL, TakesHttpsAndLoopbackHttpOnly) {
    std::string fallback(defaultAPIBaseURL);
    struct Case {
        const char* name;
        std::string info;
        std::string expected;
    } cases[] = {
        {"https", R"({"TessarontAPIURL":"https://api.example.test/base"})", "https://api.example.test/base"},
        {"loopback with port", R"({"TessarontAPIURL":"http://127.0.0.1:8787"})", "http://127.0.0.1:8787"},
        {"localhost", R"({"TessarontAPIURL":"http://localhost:9000/"})", "http://localhost:9000/"},
        {"IPv6 loopback", R"({"TessarontAPIURL":"http://[::1]:9000"})", "http://[::1]:9000"},
        {"http elsewhere: the token would travel in clear", R"({"TessarontAPIURL":"http://api.example.test"})", fallback},
        {"bare host", R"({"TessarontAPIURL":"api.example.test"})", fallback},
        {"a number", R"({"TessarontAPIURL":8080})", fallback},
        {"missing key", R"({"other":1})", fallback},
        {"not JSON", "TessarontAPIURL=https://x", fallback},
        {"another scheme", R"({"TessarontAPIURL":"ftp://api.example.test"})", fallback},
        {"loopback look-alike", R"({"TessarontAPIURL":"http://127.0.0.1.example.test"})", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(apiBaseURLFromInfo(c.info), c.expected);
    }
    // A property file that does not exist is treated like one without the key.
    EXPECT_EQ(apiBaseURL("/nonexistent/Info.json"), fallback);
}

}
}
