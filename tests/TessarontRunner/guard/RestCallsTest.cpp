/*
 * Checks how an API's base address is picked from its OpenAPI document, how a tool and its
 * arguments become an HTTP request, and how the answer is worded as a tool result. The first three
 * tests call the RestCalls functions directly. The last one joins request and result behind a
 * guard and looks at both ends: what a caller gets back and what a local server recorded.
 */
#include "TessarontRunner/guard/RestCalls.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "foundation/text/TextUnits.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// A tool as the OpenAPI tool builder writes it: method and path template on the first line,
// each argument with its place.
ToolDescriptor operation(std::string methodAndPath, std::map<std::string, std::string> places = {}) {
    JSON::Object properties;
    for (const auto& [name, where] : places) {
        JSON property = JSON::object({{"type", "string"}});
        // An empty place leaves "x-in" out, which is how the tables below declare an argument with
        // no stated place, such as "loose" or "body".
        if (!where.empty())
            property.set("x-in", where);
        properties.emplace(name, property);
    }
    // The first line of the description is what carries method and path, so "GET" alone or "get
    // /items" gives a tool that buildRestRequest refuses.
    return {"op", methodAndPath + "\nWhat it does.", JSON::object({{"type", "object"}, {"properties", JSON(properties)}}), std::nullopt};
}

// A server entry whose url is not a string counts as no server and falls back to the origin's
// root, while a string that makes no URL gives no base at all. Resolving "/api/v2" against the
// docs.example document drops the whole "/specs/openapi.json", because the reference starts with a
// slash.
TEST(RestCallsTest, BaseURL) {
    struct Case {
        const char* name;
        std::string document;
        std::optional<std::string> documentURL;
        std::optional<std::string> expected;
    } cases[] = {
        {"no servers, downloaded: the origin's root", R"({"openapi":"3.0.0"})", "https://api.example.com/docs/openapi.json",
         "https://api.example.com/"},
        {"no servers, from a file", R"({"openapi":"3.0.0"})", std::nullopt, std::nullopt},
        {"empty servers", R"({"servers":[]})", "http://127.0.0.1:8080/spec.yaml", "http://127.0.0.1:8080/"},
        {"absolute first server", R"({"servers":[{"url":"https://one.example/v1"},{"url":"https://two.example"}]})",
         std::nullopt, "https://one.example/v1"},
        {"relative server resolved against the document", R"({"servers":[{"url":"/api/v2"}]})",
         "https://docs.example/specs/openapi.json", "https://docs.example/api/v2"},
        {"relative server from a file stays relative", R"({"servers":[{"url":"/api/v2"}]})", std::nullopt, "/api/v2"},
        {"server url not a string", R"({"servers":[{"url":5}]})", "https://docs.example/x.json", "https://docs.example/"},
        {"server url that makes no URL", R"({"servers":[{"url":"https://bad host/"}]})", "https://docs.example/x.json",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RestCalls::openAPIBaseURL(*parseJSON(c.document), c.documentURL), c.expected);
    }
}

TEST(RestCallsTest, BuildRequest) {
    const std::string base = "https://api.example.com/v1/";
    // The places are kept in a std::map, so "a" comes before "q" however they are listed here. A
    // space in a value becomes %20 in the path but + in the query.
    ToolDescriptor item = operation("GET /items/{id}", {{"id", "path"}, {"q", "query"}, {"a", "query"}, {"h", "header"}, {"c", "cookie"}, {"loose", ""}});
    ToolDescriptor create = operation("POST /items?fixed=1", {{"body", ""}, {"tag", "query"}});
    // An empty expected means the call has to throw a SchemaError with the text in failure;
    // otherwise failure is not looked at.
    struct Case {
        const char* name;
        ToolDescriptor tool;
        std::string arguments;
        std::optional<RestRequest> expected;
        std::string failure;
    } cases[] = {
        {"one slash between base and path; query in name order; header, cookie and loose args not sent", item,
         R"({"id":"42","q":"x y&z","a":"first","h":"H","c":"C","loose":"L"})",
         RestRequest{"https://api.example.com/v1/items/42?a=first&q=x+y%26z", "GET", std::nullopt}, ""},
        {"a path value is one encoded segment", item, R"({"id":"a/b?c#d%e f"})",
         RestRequest{"https://api.example.com/v1/items/a%2Fb%3Fc%23d%25e%20f", "GET", std::nullopt}, ""},
        {"numbers, booleans and objects as canonical text", operation("GET /{n}/{b}/{o}", {{"n", "path"}, {"b", "path"}, {"o", "path"}}),
         R"({"n":5,"b":true,"o":{"z":1,"a":[2]}})",
         RestRequest{"https://api.example.com/v1/5/true/%7B%22a%22%3A%5B2%5D%2C%22z%22%3A1%7D", "GET", std::nullopt}, ""},
        {"query after the template's own", create, R"({"tag":"t","body":{"b":1,"a":null}})",
         RestRequest{"https://api.example.com/v1/items?fixed=1&tag=t", "POST", std::string(R"({"a":null,"b":1})")}, ""},
        {"a null body is sent", create, R"({"body":null})",
         RestRequest{"https://api.example.com/v1/items?fixed=1", "POST", std::string("null")}, ""},
        {"missing path argument", item, R"({"q":"x"})", std::nullopt, "A path parameter is missing."},
        {"dot-dot would reach another endpoint", item, R"({"id":".."})", std::nullopt,
         "The path parameter id cannot be empty, \".\" or \"..\"."},
        {"dot", item, R"({"id":"."})", std::nullopt, "The path parameter id cannot be empty, \".\" or \"..\"."},
        {"empty", item, R"({"id":""})", std::nullopt, "The path parameter id cannot be empty, \".\" or \"..\"."},
        {"lower-case method", operation("get /items"), "{}", std::nullopt, "The operation has no method and path."},
        {"no path", operation("GET"), "{}", std::nullopt, "The operation has no method and path."},
        // A path check that recursed on the placeholder's length overflowed the stack on these.
        {"a placeholder of 30,000 characters", operation("GET /x/{" + std::string(30000, 'a') + "}"), "{}",
         std::nullopt, "A path parameter is missing."},
        {"a stray brace before a placeholder filled with a 30 KB argument", operation("GET /f/{/{id}}", {{"id", "path"}}),
         R"({"id":")" + std::string(30000, 'b') + R"("})", std::nullopt, "A path parameter is missing."},
        {"braces without a name between them are no placeholder", operation("GET /a{}/b{"), "{}",
         RestRequest{"https://api.example.com/v1/a{}/b{", "GET", std::nullopt}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied by value because the parsed JSON is a temporary that is gone after this
        // statement.
        const JSON::Object arguments = *parseJSON(c.arguments)->objectValue();
        if (c.expected) {
            // Compares address, method and body together, so a GET that gained a body would fail
            // too. Object keys come out sorted: {"b":1,"a":null} is sent as {"a":null,"b":1}.
            EXPECT_EQ(RestCalls::buildRestRequest(base, c.tool, arguments), *c.expected);
            continue;
        }
        try {
            RestCalls::buildRestRequest(base, c.tool, arguments);
            ADD_FAILURE() << "built";
        } catch (const SchemaError& error) {
            EXPECT_EQ(error.message(), c.failure);
        }
    }
    // Gives the error text, or "built" when no error came, so a failed comparison shows which of
    // the two happened.
    auto failure = [&](const std::optional<std::string>& baseURL) {
        try {
            RestCalls::buildRestRequest(baseURL, item, *parseJSON(R"({"id":"1"})")->objectValue());
        } catch (const SchemaError& error) {
            return error.message();
        }
        return std::string("built");
    };
    EXPECT_EQ(failure(std::nullopt), "The schema names no server to call.");
    auto templateFailure = [&](const std::string& baseURL, const std::string& methodAndPath) {
        try {
            RestCalls::buildRestRequest(baseURL, operation(methodAndPath), {});
        } catch (const SchemaError& error) {
            return error.message();
        }
        return std::string("built");
    };
    // Put straight after the base, "@evil.example/x" would turn api.example.com into user info and
    // make evil.example the host, and ":8443/x" would name another port on the API's host.
    EXPECT_EQ(templateFailure("https://api.example.com", "GET @evil.example/x"), "The path leaves the API.");
    EXPECT_EQ(templateFailure("https://api.example.com", "GET :8443/x"), "The path leaves the API.");
    EXPECT_EQ(templateFailure("https://api.example.com", "GET /a\x01b"), "The path is not a URL.");
    // openAPIBaseURL returns such a relative base for a document read from a file, so
    // buildRestRequest has to be the one to refuse it.
    EXPECT_EQ(failure("/api/v2"), "The schema's server address is not a whole http or https address.");
}

// Results are compared in serialized form, with members in name order. An empty body leaves just
// the status, without the blank line that otherwise parts the two.
TEST(RestCallsTest, ResultText) {
    EXPECT_EQ(RestCalls::restCallResult(204, "").text(), R"({"content":[{"text":"HTTP 204","type":"text"}]})");
    EXPECT_EQ(RestCalls::restCallResult(404, "nope").text(),
              R"({"content":[{"text":"HTTP 404\n\nnope","type":"text"}],"isError":true})");
    EXPECT_EQ(RestCalls::restCallResult(302, "").member("isError"), JSON(true));
    // Sits exactly on the limit: 100000 characters of body stay whole, and one more brings the cut
    // and its mark. The "HTTP 200" line in front is not counted.
    std::string exact(100000, 'a');
    EXPECT_EQ(*RestCalls::restCallResult(200, exact).find("content")->arrayValue()->at(0).find("text")->stringValue(),
              "HTTP 200\n\n" + exact);
    EXPECT_EQ(*RestCalls::restCallResult(200, exact + "b").find("content")->arrayValue()->at(0).find("text")->stringValue(),
              "HTTP 200\n\n" + exact + "\n\u2026 (cut at 100000)");
    // The byte 0xFF never occurs in UTF-8, so it is replaced by U+FFFD, which is EF BF BD in
    // UTF-8.
    EXPECT_EQ(*RestCalls::restCallResult(200, "\xff").find("content")->arrayValue()->at(0).find("text")->stringValue(),
              "HTTP 200\n\n\xEF\xBF\xBD");
}

bool resultTextStartsWith(const JSON& result, std::string_view start) {
    return result.find("content")->arrayValue()->at(0).find("text")->stringValue()->starts_with(start);
}

// A REST API on 127.0.0.1 that records every request, reached through a guard.
TEST(RestCallsTest, CallsThroughTheGuardReachTheAPI) {
    test::LoopbackHTTPServer api([](const test::ServerRequest& request) {
        if (request.path == "/v1/redirect") {
            test::ServerResponse moved;
            moved.status = 302;
            // Following this would lead away from the API, and the caller would not see the 302
            // that is checked below.
            moved.headers.add("Location", "http://127.0.0.1:1/elsewhere");
            return moved;
        }
        // Echoes the target as it arrived, still encoded and with its query, so the caller's
        // result shows what was sent.
        return test::ServerResponse::json(request.path == "/v1/missing" ? 404 : 200, R"({"seen":")" + request.target + R"("})");
    });
    std::string base = api.url() + "/v1";
    std::vector<ToolDescriptor> tools{operation("GET /items/{id}", {{"id", "path"}, {"q", "query"}}),
                                      operation("POST /items", {{"body", ""}}), operation("GET /missing"),
                                      operation("GET /redirect")};
    tools[0].name = "get_item";
    tools[1].name = "create_item";
    tools[2].name = "missing";
    tools[3].name = "redirect";
    // Counts the runs of the key callback and is part of each key, so the header of a recorded
    // request tells which run supplied it.
    int keyReads = 0;
    JobConnector rest;
    rest.id = "r1";
    rest.name = "Shop";
    rest.kind = ConnectorKind::rest;
    rest.groups = {ToolMode::alwaysAllow, ToolMode::alwaysAllow};
    for (const auto& t : tools)
        rest.tools.push_back({t.name, ToolMode::alwaysAllow, t.fingerprint(), std::nullopt});
    // The callbacks hold tools, base and keyReads by reference, so these are declared before the
    // guard and outlive it.
    auto guard = LocalGuardProxy::make({rest}, {}, nullptr, [&](const JobConnector&) {
        return RestCalls::restUpstream(tools, base, [&](const std::string& url, std::stop_token) {
            ++keyReads;
            EXPECT_EQ(url, base);
            return std::map<std::string, std::string>{{"X-Key", "secret-" + std::to_string(keyReads)}};
        }, nullptr);
    });
    guard->start();
    // The guard's name for a tool is the connector's name in lower case, two underscores and the
    // tool's own name.
    JSON got = guard->call("shop__get_item", JSON::object({{"id", "a b"}, {"q", "1"}}));
    EXPECT_EQ(got.text(), R"({"content":[{"text":"HTTP 200\n\n{\"seen\":\"/v1/items/a%20b?q=1\"}","type":"text"}]})");
    JSON created = guard->call("shop__create_item", JSON::object({{"body", JSON::object({{"n", 1}})}}));
    EXPECT_FALSE(created.find("isError"));
    EXPECT_EQ(guard->call("shop__missing", std::nullopt).member("isError"), JSON(true));
    JSON redirected = guard->call("shop__redirect", std::nullopt);
    EXPECT_TRUE(resultTextStartsWith(redirected, "HTTP 302"));
    // buildRestRequest throws for this id, and the guard hands the message back as an error result
    // rather than letting the exception out.
    JSON refused = guard->call("shop__get_item", JSON::object({{"id", ".."}}));
    EXPECT_EQ(refused, errorToolResult("The call failed: The path parameter id cannot be empty, \".\" or \"..\"."));
    guard->stop();

    auto requests = api.requests();
    // Five calls were made, but the one with ".." never reached the server. ASSERT ends the test
    // on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(requests.size(), 4u) << "nothing is sent for a refused path, nor after a redirect";
    EXPECT_EQ(requests[0].header("X-Key"), "secret-1");
    EXPECT_EQ(requests[1].header("X-Key"), "secret-2") << "the key is read afresh for every call";
    EXPECT_EQ(requests[0].header("Accept"), "application/json, */*;q=0.5");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, R"({"n":1})");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].header("Content-Type"));
}

}
}
