// Tool fingerprints checked against an independent canonical writer and sha256sum, and the rules
// that make two descriptors hash alike or apart.
#include "TessarontRunner/connectors/ToolDescriptor.h"

#include "tests/support/ChildCapture.h"
#include "tests/support/PinnedNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaront {
namespace {

// sha256sum prints 64 hex digits followed by a file name column; only the digits are kept.
std::string sha256sumOf(const std::string& text)
{
    auto run = test::captureChild({"sha256sum"}, {.input = text});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out.substr(0, 64);
}

// The canonical text as the canonicalize package (RFC 8785) writes it.
std::string referenceCanonicalText(const std::string& json)
{
    // The output is compared as it stands, so the script must not add a line feed at its end.
    auto run = test::captureChild({test::nodeExecutable().string(), TESSARONT_SOURCE_DIR "/tests/support/mcp/canonical-text.mjs"}, {.input = json});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

// Reports malformed text as a failure and goes on with the default JSON value.
JSON parsed(std::string_view text)
{
    auto value = parseJSON(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(JSON());
}

// Needs all four members present, with name and description as strings, since each lookup is
// dereferenced without a check.
ToolDescriptor descriptorFrom(const JSON& object)
{
    ToolDescriptor tool;
    tool.name = *object.find("name")->stringValue();
    tool.description = *object.find("description")->stringValue();
    tool.inputSchema = *object.find("inputSchema");
    tool.annotations = *object.find("annotations");
    return tool;
}

TEST(ToolDescriptor, TheFingerprintOfABareToolIsTheSHA256OfItsKnownText)
{
    // Only the name is set. The expected text shows what stands in for the rest: an empty object
    // for annotations, an empty string for the description and null for the schema.
    ToolDescriptor echo{"echo"};
    std::string text = R"({"annotations":{},"description":"","inputSchema":null,"name":"echo"})";
    // Guards the hand-written text against a stray character before it is hashed.
    ASSERT_EQ(text.size(), 68u);
    EXPECT_EQ(echo.fingerprint(), sha256sumOf(text));
}

TEST(ToolDescriptor, FingerprintsMatchAnIndependentCanonicalWriter)
{
    // Each is a descriptor's four members written out, in an order and a number form the
    // canonical text must undo.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"schema members and numbers",
         R"({"name":"search","description":"Finds things","annotations":{"title":"Search","readOnlyHint":true},
             "inputSchema":{"type":"object","properties":{"limit":{"type":"integer","maximum":1.0,"minimum":-0,
             "exclusiveMaximum":1e21,"multipleOf":0.000001,"default":0.0000001}},"required":["query","limit"]}})"},
        {"keys beyond the basic plane sort by UTF-16 units",
         R"({"name":"keys","description":"","annotations":{},
             "inputSchema":{"\uff21":1,"\ud83d\ude00":2,"a":3,"ab":4,"B":5,"":6}})"},
        {"escapes and non-ASCII text",
         "{\"name\":\"t\\u00e9l\\u00e9\",\"description\":\"line one\\nline \\\"two\\\"\\ttab\\u001b esc \\u007f / caf\\u00e9\","
         "\"annotations\":{\"destructiveHint\":false},\"inputSchema\":{\"enum\":[\"\\b\\f\\r\",\"\\u0000\"]}}"},
        {"large and small numbers",
         R"({"name":"numbers","description":"n","annotations":{},
             "inputSchema":[100,123456789012345680000,1.5,0.001,1e-7,1.5e-7,-2.5e+300,5e-324,9007199254740993]})"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        ToolDescriptor tool = descriptorFrom(parsed(json));
        std::string reference = referenceCanonicalText(json);
        // Checks the writer alone first; if this holds and the next line fails, the difference
        // lies in how the fingerprint puts its text together.
        EXPECT_EQ(encodeJSON(parsed(json)), reference);
        EXPECT_EQ(tool.fingerprint(), sha256sumOf(reference));
    }
}

// Whatever hashes alike here counts as the same tool, so these rows fix which differences in a
// descriptor are noticed.
TEST(ToolDescriptor, AbsentAndEmptyFormsHashAlikeAndOthersApart)
{
    ToolDescriptor base{"tool"};
    struct Case {
        const char* name;
        ToolDescriptor tool;
        bool sameAsBase;
    };
    // Schema and annotations follow opposite rules: a null schema equals an absent one while {}
    // differs, but empty annotations equal absent ones while null differs.
    const std::vector<Case> cases = {
        {"empty description", {"tool", ""}, true},
        {"empty annotations", {"tool", std::nullopt, std::nullopt, JSON::object()}, true},
        {"null schema", {"tool", std::nullopt, JSON()}, true},
        {"empty schema object", {"tool", std::nullopt, JSON::object()}, false},
        {"a description", {"tool", "d"}, false},
        {"another name", {"tool2"}, false},
        {"annotations that are null", {"tool", std::nullopt, std::nullopt, JSON()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tool.fingerprint() == base.fingerprint(), c.sameAsBase);
    }

    // The order of object members is irrelevant both to the hash and to ==, whereas swapping [1,2]
    // to [2,1] changes both.
    ToolDescriptor ordered{"t", std::nullopt, parsed(R"({"a":1,"b":[1,2]})"), parsed(R"({"x":true,"y":false})")};
    ToolDescriptor reordered{"t", std::nullopt, parsed(R"({"b":[1,2],"a":1})"), parsed(R"({"y":false,"x":true})")};
    ToolDescriptor arrayReordered{"t", std::nullopt, parsed(R"({"a":1,"b":[2,1]})"), parsed(R"({"x":true,"y":false})")};
    EXPECT_EQ(ordered.fingerprint(), reordered.fingerprint());
    EXPECT_NE(ordered.fingerprint(), arrayReordered.fingerprint());
    EXPECT_EQ(ordered, reordered);
    EXPECT_NE(ordered, arrayReordered);
}

// Anything but a real true falls into the write group: the string "true", the number 1, a hint
// inside an array, or no annotations at all. A destructiveHint next to a true readOnlyHint doesn't
// change the group.
TEST(ToolDescriptor, OnlyABooleanTrueReadOnlyHintMakesAToolReadOnly)
{
    const std::vector<std::pair<std::optional<std::string>, ToolGroup>> cases = {
        {R"({"readOnlyHint":true})", ToolGroup::readOnly},
        {R"({"readOnlyHint":true,"destructiveHint":true,"title":"x"})", ToolGroup::readOnly},
        {R"({"readOnlyHint":false})", ToolGroup::write},
        {R"({"readOnlyHint":"true"})", ToolGroup::write},
        {R"({"readOnlyHint":1})", ToolGroup::write},
        {R"({"title":"no hint"})", ToolGroup::write},
        {R"([{"readOnlyHint":true}])", ToolGroup::write},
        {std::nullopt, ToolGroup::write},
    };
    for (const auto& [annotations, group] : cases) {
        SCOPED_TRACE(annotations.value_or("absent"));
        ToolDescriptor tool{"t"};
        if (annotations)
            tool.annotations = parsed(*annotations);
        EXPECT_EQ(tool.defaultGroup(), group);
    }
}

TEST(ToolDescriptor, HashTextsKeepLeadingZerosAndHashTheEmptyText)
{
    // Starts with all bytes zero, so that 0x0a and the untouched bytes show whether each byte
    // keeps its two digits: "0a" and "00", not "a" and "0".
    SHA256Digest digest{};
    digest[0] = 0x0a;
    digest[31] = 0xff;
    auto bytes = hexDigest(digest);
    // Stops the test on a wrong size, because the lines below index into the result.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes.front(), "0a");
    EXPECT_EQ(bytes[1], "00");
    EXPECT_EQ(bytes.back(), "ff");

    // The last text has non-ASCII bytes and a line feed at its end, which both sides must hash
    // unchanged.
    for (std::string text : {"", "abc", "caf\xc3\xa9\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(sha256Hex(text), sha256sumOf(text));
    }
}

}
}
