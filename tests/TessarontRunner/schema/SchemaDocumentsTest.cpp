// Schema documents: downloads from a loopback server (statuses, the size limit counted as the body
// arrives, key headers that never follow a redirect), local files (extensions, regular files only,
// the limit), and reading JSON or YAML text with its path order.
#include "TessarontRunner/schema/SchemaDocuments.h"

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/schema/YAMLReader.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <limits>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHTTPServer;
using test::ServerRequest;
using test::ServerResponse;

// Taken from the code under test, so the bodies and files below stay right at the edge if the
// constant changes. The expected messages spell out "10 MB" as fixed text and would have to be
// changed by hand along with it.
constexpr std::size_t limit = ConnectorDiscoverer::schemaSizeLimit;

// Turns a throw into a string, so one EXPECT_EQ checks both that a SchemaError came and what it
// says. A call that returns normally yields the marker text, which matches no expected message. An
// exception of an unrelated type is not caught here and fails the test on its own.
std::string schemaError(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const SchemaError& error) {
        return error.message();
    }
    return "(no SchemaError)";
}

class SchemaDocumentsTest : public testing::Test {
protected:
    // Without a fetch argument the discoverer makes real HTTP requests, which is what the loopback
    // tests rely on. Passing one lets a test wrap the transfer. The file reader is the real one,
    // while the tool lister is a stub that gives an empty list, since no test here asks for tools.
    ConnectorDiscoverer discoverer(ConnectorDiscoverer::Fetch fetch = {})
    {
        return ConnectorDiscoverer(m_secrets, std::move(fetch), &ConnectorDiscoverer::readRegularFile,
                                   [](const MCPTools::Target&, std::chrono::milliseconds, std::stop_token) {
                                       return std::vector<ToolDescriptor>{};
                                   },
                                   5s);
    }

    // A text that does not parse is recorded as a failure, and the test then goes on with an empty
    // WebURL instead of reading an empty optional.
    static WebURL url(const std::string& text)
    {
        auto parsed = connectionWebURL(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        return parsed.value_or(WebURL{});
    }

    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // file is complete before the path is returned. Binary mode keeps the bytes as given. A second
    // call with the same name replaces the earlier content.
    std::filesystem::path file(const std::string& name, const std::string& bytes)
    {
        auto path = m_folder.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    MemorySecretStore m_secrets;
    // GoogleTest builds a new fixture for each test, so files written by one test are not seen by
    // another.
    test::TemporaryFolder m_folder;
};

TEST_F(SchemaDocumentsTest, DownloadAcceptsExactlyTheLimitAndRefusesOneByteMore)
{
    LoopbackHTTPServer server([](const ServerRequest& request) {
        ServerResponse response;
        // Both paths sit right at the edge: /exact sends limit bytes, any other path limit + 1.
        response.body = std::string(request.path == "/exact" ? limit : limit + 1, 'a');
        // Three bytes replace three, so the body on the wire still has exactly limit bytes. 0xC3
        // opens a two-byte sequence, but 0x28, the character "(", cannot continue it.
        if (request.path == "/exact")
            response.body.replace(0, 3, "\xC3\x28x"); // an invalid sequence is repaired
        return response;
    });
    auto d = discoverer();
    // The limit applies to the bytes received, not to the repaired text, so this call succeeds
    // although its result is longer than the limit.
    auto text = d.downloadSchema(url(server.url() + "/exact"), {}, std::nullopt);
    EXPECT_EQ(text.size(), limit + 2); // U+FFFD is three bytes where one was
    // Only the 0xC3 byte is replaced; the "(" after it is kept as a character of its own.
    EXPECT_TRUE(text.starts_with("\xEF\xBF\xBD("));
    EXPECT_EQ(schemaError([&] { d.downloadSchema(url(server.url() + "/over"), {}, std::nullopt); }),
              "The schema is larger than 10 MB.");
}

TEST_F(SchemaDocumentsTest, TheLimitStopsTheTransferAsTheBodyArrives)
{
    LoopbackHTTPServer server([](const ServerRequest&) {
        ServerResponse response;
        // Far more than the limit, so a transfer that ran to its end would show clearly in the
        // count below.
        response.body = std::string(3 * limit, 'a');
        return response;
    });
    std::size_t delivered = 0;
    // Wraps the default fetch to see how much of the body is handed over. The request is const, so
    // a copy gets the new callback, which holds the original one as inner and passes on its return
    // value. That answer has to be passed on unchanged, or the wrapper would alter how the
    // transfer ends.
    auto counting = [&](const HTTPRequest& request, std::stop_token stop) {
        HTTPRequest counted = request;
        counted.onBody = [&, inner = request.onBody](const HTTPResponse& head, std::string_view chunk) {
            // Counted before inner sees the chunk, so the chunk that crosses the limit is part of
            // the total.
            delivered += chunk.size();
            return inner(head, chunk);
        };
        return ConnectorDiscoverer::defaultFetch(counted, stop);
    };
    EXPECT_EQ(schemaError([&] { discoverer(counting).downloadSchema(url(server.url() + "/big"), {}, std::nullopt); }),
              "The schema is larger than 10 MB.");
    // More than limit bytes must have arrived: the refusal comes from counting the body, not from
    // something known before it.
    EXPECT_GT(delivered, limit);
    // The count goes up by whole chunks, so it may pass the limit by part of the last one. The
    // bound leaves 1 MiB for that, well short of the 3 * limit bytes on offer.
    EXPECT_LT(delivered, limit + 1024 * 1024) << "the transfer went on past the limit";
}

TEST_F(SchemaDocumentsTest, StatusesOutside2xxNameTheAddress)
{
    LoopbackHTTPServer server([](const ServerRequest& request) {
        ServerResponse response;
        response.status = request.path == "/gone" ? 404 : 500;
        // The body is also over the limit, so a size check that came first would give the other
        // message and fail the test.
        response.body = std::string(limit + 10, 'x'); // not read: the status decides
        return response;
    });
    auto d = discoverer();
    auto origin = server.url();
    // The message names the address without its query: "/gone?x=1" is requested and "/gone" is
    // reported.
    EXPECT_EQ(schemaError([&] { d.downloadSchema(url(origin + "/gone?x=1"), {}, std::nullopt); }),
              origin + "/gone answered HTTP 404.");
    // An origin without a path is reported, and requested, with the path "/".
    EXPECT_EQ(schemaError([&] { d.downloadSchema(url(origin), {}, std::nullopt); }), origin + "/ answered HTTP 500.");
}

TEST_F(SchemaDocumentsTest, RequestsCarryAcceptTheBodyAndKeyHeaders)
{
    LoopbackHTTPServer server([](const ServerRequest&) { return ServerResponse::json(200, "{}"); });
    auto d = discoverer();
    // No body makes this a GET; the string passed in the next call makes that one a POST with a
    // JSON content type.
    d.downloadSchema(url(server.url() + "/schema"), {{"X-Key", "k1"}}, std::nullopt);
    d.downloadSchema(url(server.url() + "/graphql"), {{"Accept", "text/plain"}}, std::string("{\"query\":\"q\"}"));
    auto requests = server.requests();
    // An assertion that stops the test, since the indexes below would otherwise run past the end
    // of the vector.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Accept"), "application/json, application/yaml;q=0.9, */*;q=0.5");
    EXPECT_EQ(requests[0].header("X-Key"), "k1");
    EXPECT_EQ(requests[0].header("Content-Type"), std::nullopt);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].header("Accept"), "text/plain") << "a key header of the same name replaces Accept";
    EXPECT_EQ(requests[1].body, "{\"query\":\"q\"}");
}

TEST_F(SchemaDocumentsTest, AKeyOrABodyNeverFollowsARedirect)
{
    // Declared before the redirecting server, whose handler holds a reference to it. Locals are
    // destroyed in reverse order, so the target outlives that handler.
    LoopbackHTTPServer target([](const ServerRequest&) { return ServerResponse::json(200, "{\"openapi\":\"3.0.0\"}"); });
    LoopbackHTTPServer server([&](const ServerRequest&) {
        ServerResponse response;
        response.status = 302;
        response.headers.set("Location", target.url() + "/moved");
        return response;
    });
    auto d = discoverer();
    // The redirect is not followed, so the 302 itself becomes the result and is refused like any
    // other status outside 2xx.
    EXPECT_EQ(schemaError([&] { d.downloadSchema(url(server.url() + "/doc"), {{"Authorization", "Bearer s"}}, std::nullopt); }),
              server.url() + "/doc answered HTTP 302.");
    EXPECT_TRUE(target.requests().empty()) << "the key went to the redirect's target";
    // Nor does a body, which may hold a secret.
    EXPECT_EQ(schemaError([&] { d.downloadSchema(url(server.url() + "/doc"), {}, std::string("{\"query\":\"q\"}")); }),
              server.url() + "/doc answered HTTP 302.");
    EXPECT_TRUE(target.requests().empty()) << "the body went to the redirect's target";
    // Without a key or a body, the redirect is followed.
    EXPECT_EQ(d.downloadSchema(url(server.url() + "/doc"), {}, std::nullopt), "{\"openapi\":\"3.0.0\"}");
    // Exactly one request in total, so the two refused downloads did not reach the target later
    // either.
    ASSERT_EQ(target.requests().size(), 1u);
    // The same discoverer sent an Authorization header in the first call; none of it is carried
    // over to this one.
    EXPECT_EQ(target.requests()[0].header("Authorization"), std::nullopt);
}

TEST_F(SchemaDocumentsTest, SchemaFilesByExtension)
{
    auto d = discoverer();
    const std::string body = "openapi: 3.0.0\n";
    // Case does not matter, and the content is not checked against the extension: the same YAML
    // text comes back unchanged even from a .json or .graphql file.
    for (std::string name : {"a.json", "a.yaml", "a.YML", "A.YAML", "s.graphql", "s.graphqls", "s.GQL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d.readSchemaFile(file(name, body)), body);
    }
    const std::string wrongExtension = "A schema file must end in .json, .yaml, .yml, .graphql, .graphqls or .gql.";
    // Each of these files exists and is readable, so the name alone causes the refusal. A name
    // that is just ".json" counts as having no extension, and of "a.json.bak" only the last part
    // counts.
    for (std::string name : {"a.txt", "noextension", ".json", "a.json.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(schemaError([&] { d.readSchemaFile(file(name, body)); }), wrongExtension);
    }
    const std::string unreadable = "The schema file could not be read on this computer.";
    EXPECT_EQ(schemaError([&] { d.readSchemaFile((m_folder.path() / "missing.json").string()); }), unreadable);
    // A folder with an accepted extension passes the name check, so it gets the message for
    // unreadable files, the same as a missing one.
    std::filesystem::create_directory(m_folder.path() / "folder.json");
    EXPECT_EQ(schemaError([&] { d.readSchemaFile((m_folder.path() / "folder.json").string()); }), unreadable);
}

TEST_F(SchemaDocumentsTest, FilesAndDownloadsAreRepairedToUTF8)
{
    // One replacement character stands for a whole cut sequence, not for each of its bytes: E2 82
    // begins a three-byte character, the "A" after it cannot finish it, and the result is a single
    // EF BF BD followed by "A". Some literals are split in two because a hex escape takes in every
    // hex digit that follows, so "\xFFb" would be read as one escape.
    struct Case {
        const char* name;
        std::string bytes, expected;
    } cases[] = {
        {"UTF-8 stays as it is", "a: caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD\n", "a: caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD\n"},
        {"a stray byte", "a: \xFF" "b\n", "a: \xEF\xBF\xBD" "b\n"},
        {"a cut sequence, then ASCII", "a: \xE2\x82" "A\n", "a: \xEF\xBF\xBD" "A\n"},
        {"invalid at the very end", std::string(100, 'x') + "\xC3", std::string(100, 'x') + "\xEF\xBF\xBD"},
    };
    std::string body;
    // The handler reads body by reference at each request, so the loop has to set it before it
    // downloads.
    LoopbackHTTPServer server([&](const ServerRequest&) { return ServerResponse{200, {}, body}; });
    auto d = discoverer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes go through the plain function, a file and a download, and all three must
        // agree.
        EXPECT_EQ(repairedUTF8(c.bytes), c.expected);
        EXPECT_EQ(d.readSchemaFile(file("s.yaml", c.bytes)), c.expected);
        body = c.bytes;
        EXPECT_EQ(d.downloadSchema(url(server.url() + "/s"), {}, std::nullopt, {}), c.expected);
    }
}

TEST_F(SchemaDocumentsTest, OnlyRegularFilesAreReadAndNeverPastTheLimit)
{
    auto fifo = m_folder.path() / "pipe.yaml";
    // Stops the test if the pipe cannot be made, since a missing file would make the next check
    // pass for the wrong reason.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer would block a plain read for ever.
    EXPECT_THROW(ConnectorDiscoverer::readRegularFile(fifo.string()), Error);
    // A device that never ends. It has to be refused by its type, because reading until the end
    // would not finish.
    EXPECT_THROW(ConnectorDiscoverer::readRegularFile("/dev/zero"), Error);
    // The link has an accepted extension, so only the type of what it points to can stop it. The
    // Error from the reader comes out of readSchemaFile as a SchemaError.
    auto link = m_folder.path() / "zero.json";
    std::filesystem::create_symlink("/dev/zero", link);
    EXPECT_EQ(schemaError([&] { discoverer().readSchemaFile(link.string()); }),
              "The schema file could not be read on this computer.");

    auto exact = file("exact.json", std::string(limit, 'a'));
    EXPECT_EQ(discoverer().readSchemaFile(exact.string()).size(), limit);
    auto over = file("over.json", std::string(limit + 5000, 'a'));
    // The reader itself does not refuse a large file. It stops one byte past the limit, here 4999
    // bytes before the end, and that extra byte lets readSchemaFile tell a file that is too large
    // from one of exactly the limit.
    EXPECT_EQ(ConnectorDiscoverer::readRegularFile(over.string()).size(), limit + 1);
    EXPECT_EQ(schemaError([&] { discoverer().readSchemaFile(over.string()); }), "The schema is larger than 10 MB.");
    // A link to a regular file is read.
    auto linked = m_folder.path() / "linked.yaml";
    std::filesystem::create_symlink(exact, linked);
    EXPECT_EQ(ConnectorDiscoverer::readRegularFile(linked.string()).size(), limit);
}

TEST_F(SchemaDocumentsTest, JSONOrYAMLByTheFirstCharacter)
{
    const std::string neither = "The schema is neither valid JSON nor valid YAML.";
    // Space, line feed and tab before the brace are skipped when the format is chosen.
    EXPECT_EQ(parseSchemaDocument(" \n\t{\"openapi\": \"3.0.0\"}"), JSON::object({{"openapi", "3.0.0"}}));
    // U+2028 is a line end, so JSON is tried, and JSON has no such white space.
    EXPECT_EQ(schemaError([&] { parseSchemaDocument("\xE2\x80\xA8{\"a\": 1}"); }), neither);
    // Valid YAML, but JSON only is tried after a brace.
    EXPECT_EQ(schemaError([&] { parseSchemaDocument("  {a: 1}"); }), neither);
    EXPECT_EQ(parseSchemaDocument("openapi: 3.0.0\npaths: {}\n"), JSON::object({{"openapi", "3.0.0"}, {"paths", JSON::object()}}));
    // Text without any document is not an error: it gives null, as does text that holds only a
    // comment.
    EXPECT_EQ(parseSchemaDocument(""), JSON());
    EXPECT_EQ(parseSchemaDocument("# nothing\n"), JSON());
    EXPECT_EQ(schemaError([&] { parseSchemaDocument("a: [1\n"); }), neither);
    // Each half is valid YAML, but a second document makes the whole text unreadable.
    EXPECT_EQ(schemaError([&] { parseSchemaDocument("a: 1\n---\nb: 2\n"); }), neither);
}

TEST_F(SchemaDocumentsTest, AColonBeforeAClosingBraceIsRetriedWithASpace)
{
    // The retry reads "y:}" as "y: }", so y becomes a key with a null value.
    EXPECT_EQ(parseSchemaDocument("a: {x: 1, y:}\n"), JSON::object({{"a", JSON::object({{"x", 1}, {"y", nullptr}})}}));
    // A comma after the colon works too: "a:" in the list becomes a mapping with the one key a,
    // whose value is null.
    EXPECT_EQ(parseYAMLDocument("s: [a:, b]\n"), std::optional<JSON>(JSON::object({{"s", JSON::array({JSON::object({{"a", nullptr}}), "b"})}})));
    // When the fix changes nothing, the first error stands.
    EXPECT_THROW(parseYAMLDocument("a: [1\n"), YAMLError);
    // The retried text gives the path order too.
    EXPECT_EQ(yamlPathOrder("paths: {/b: {get: {}}, /a:}\n"), (std::vector<std::string>{"/b", "/a"}));
}

TEST_F(SchemaDocumentsTest, PathOrderOfJSONAndYAMLText)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::vector<std::string>> expected;
    } cases[] = {
        {"YAML", "openapi: 3.1.0\npaths:\n  /z: {}\n  /a: {}\n", std::vector<std::string>{"/z", "/a"}},
        {"JSON", "{\"openapi\":\"3.0.0\",\"paths\":{\"/z\":{\"get\":{\"x\":[1,{\"}\":\"]\"}]}},\"/a\":{}}}",
         std::vector<std::string>{"/z", "/a"}},
        {"JSON with escapes in keys", "{\"paths\": {\"/\\u00e9\": {}, \"/q\\\"\": 1, \"/a\": 2}}",
         std::vector<std::string>{"/\xC3\xA9", "/q\"", "/a"}},
        {"JSON: the first paths member", "{\"paths\": {\"/first\": {}}, \"paths\": {\"/second\": {}}}",
         std::vector<std::string>{"/first"}},
        {"JSON paths not an object", "{\"paths\": [1]}", std::nullopt},
        {"JSON without paths", "{\"openapi\": \"3.0.0\"}", std::nullopt},
        {"JSON empty paths", "{\"paths\": {}}", std::vector<std::string>{}},
        {"empty", "", std::nullopt},
        {"YAML read with the colon fix", "openapi: 3.0.0\npaths: {/b: {get: {}}, /a:}\n", std::vector<std::string>{"/b", "/a"}},
        {"YAML whose paths are no mapping", "openapi: 3.0.0\npaths: [1]\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSchemaDocument(c.text).pathOrder, c.expected);
        // One reading gives what the two separate readings give.
        EXPECT_EQ(readSchemaDocument(c.text).value, parseSchemaDocument(c.text));
        if (!beginsWithBrace(c.text)) {
            EXPECT_EQ(yamlPathOrder(c.text), c.expected);
        }
        // The YAML reader reads these JSON texts alike.
        if (beginsWithBrace(c.text)) {
            EXPECT_EQ(yamlPathOrder(c.text), c.expected);
        }
    }
    // For text it cannot read, yamlPathOrder gives no value, while readSchemaDocument throws on
    // the same text.
    EXPECT_EQ(yamlPathOrder("a: [1\n"), std::nullopt);
    EXPECT_THROW(readSchemaDocument("a: [1\n"), SchemaError);
    // Only the root's closing brace is missing. The paths member is complete and its order could
    // be found, but the reading fails as a whole.
    EXPECT_THROW(readSchemaDocument("{\"paths\": {\"/a\": {}}"), SchemaError) << "no scan of text the reader refused";
}

}
}
