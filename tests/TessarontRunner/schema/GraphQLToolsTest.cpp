// GraphQL tools from introspection answers and schema files: the reading rules and their
// failures, the exact tool built from a field, and GitHub's real schema read both ways, through
// a live endpoint made with the reference graphql package.
#include "TessarontRunner/schema/GraphQLTools.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/text/TextUnits.h"
#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using GraphQLTools::TypeRef;

const std::filesystem::path githubSchema = test::peersFolder / "@octokit/graphql-schema";
const std::filesystem::path introspectionServer =
    std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/graphql/introspection-server.mjs";

// A missing file is recorded with its path and the function still returns, with empty text. EXPECT
// is used because GoogleTest's ASSERT macros need a function that returns void.
std::string readWholeFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as stored. The awkward schema below begins with a byte order
    // mark and has CR LF line ends, which text mode could change on some platforms before the
    // reader under test sees them.
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Malformed text records a failure that shows the text, then yields a default JSON value, so the
// caller runs on and may report further failures that follow from the first.
JSON parsed(std::string_view text)
{
    auto value = parseJSON(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(JSON());
}

// The order of the tools is kept, so comparing two of these lists checks order and count as well
// as the names themselves.
std::vector<std::string> namesOf(const std::vector<ToolDescriptor>& tools)
{
    std::vector<std::string> names;
    for (const auto& tool : tools)
        names.push_back(tool.name);
    return names;
}

// The message of the SchemaError that run throws; empty when it throws nothing.
template <class Run>
std::string schemaErrorOf(Run run)
{
    // Just SchemaError is turned into text. An exception of another type passes through to
    // GoogleTest and fails the test, so a wrong exception type cannot pass for a refusal.
    try {
        run();
    } catch (const SchemaError& error) {
        return error.message();
    }
    return {};
}

// A GraphQL endpoint over one schema file, run by the reference graphql package.
class GraphQLEndpoint {
public:
    explicit GraphQLEndpoint(const std::filesystem::path& schemaFile)
        : m_server({introspectionServer.string(), schemaFile.string()})
    {
        std::string line = m_server.waitForLine("listening ");
        m_base = "http://127.0.0.1:" + line.substr(line.find(' ') + 1);
    }

    // The answer to the introspection query discovery sends, as discovery reads it.
    JSON introspect() const
    {
        HTTPRequest request;
        request.method = "POST";
        request.url = m_base + "/graphql";
        request.headers.set("Content-Type", "application/json");
        // The body is the usual GraphQL-over-HTTP object with the query under "query". It sends
        // the same introspectionQuery constant that the query test inspects, so a change to that
        // constant shows up in the endpoint tests too.
        request.body = encodeJSON(JSON::object({{"query", std::string(GraphQLTools::introspectionQuery)}}));
        request.timeLimit = std::chrono::seconds(60);
        HTTPResponse response = HTTPClient().send(request);
        // The start of the body is printed on a bad status, since a GraphQL server explains a
        // refusal there; the cut at 300 bytes keeps a large schema answer from flooding the log.
        EXPECT_EQ(response.status, 200) << response.body.substr(0, 300);
        return parsed(response.body);
    }

    // The schema as the reference package prints it in schema language.
    std::string printedSchema() const
    {
        // No method is set, so the request goes out with HTTPRequest's default. The body is
        // returned untouched, because callers hand it straight to the SDL reader, where line ends
        // and indentation inside descriptions matter.
        HTTPRequest request;
        request.url = m_base + "/sdl";
        request.timeLimit = std::chrono::seconds(60);
        HTTPResponse response = HTTPClient().send(request);
        EXPECT_EQ(response.status, 200);
        return response.body;
    }

private:
    // Held as a member so that the server object lives as long as the endpoint: introspect and
    // printedSchema both send their requests to the address it announced.
    test::PeerServer m_server;
    std::string m_base;
};

// Field by field, so that a difference names the tool instead of dumping two long lists.
void expectSameTools(const std::vector<ToolDescriptor>& actual, const std::vector<ToolDescriptor>& expected)
{
    // Equal name lists also mean equal lengths, which is what makes expected[i] valid in the loop.
    // A mismatch here leaves this helper, not the calling test, so a test that calls it twice
    // still makes its second comparison.
    ASSERT_EQ(namesOf(actual), namesOf(expected));
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(actual[i].name);
        EXPECT_EQ(actual[i].description, expected[i].description);
        // The schemas are compared as text, so a failure prints both in readable form. A tool
        // without a schema counts as empty text, which also keeps an empty optional from being
        // dereferenced.
        EXPECT_EQ(actual[i].inputSchema ? actual[i].inputSchema->text() : "", expected[i].inputSchema ? expected[i].inputSchema->text() : "");
        EXPECT_EQ(actual[i].annotations, expected[i].annotations);
        EXPECT_EQ(actual[i].fingerprint(), expected[i].fingerprint());
    }
}

TEST(GraphQLTypeRef, TextWrapsTheNameInsideOut)
{
    struct Case {
        const char* name;
        TypeRef type;
        const char* text;
    };
    // The fourth row shows the wrapping step by step: User, then User! for the inner non-null,
    // [User!] for the list, [User!]! for the outer non-null. The last row shows that each wrapper
    // writes its own mark: two nested non-nulls give ID!!, which GraphQL's grammar does not allow,
    // and are not merged into one.
    const Case cases[] = {
        {"named", TypeRef::named("User"), "User"},
        {"non-null", TypeRef::nonNull(TypeRef::named("User")), "User!"},
        {"list", TypeRef::list(TypeRef::named("User")), "[User]"},
        {"non-null list of non-null", TypeRef::nonNull(TypeRef::list(TypeRef::nonNull(TypeRef::named("User")))), "[User!]!"},
        {"list of lists", TypeRef::list(TypeRef::nonNull(TypeRef::list(TypeRef::named("Int")))), "[[Int]!]"},
        {"non-null of non-null", TypeRef::nonNull(TypeRef::nonNull(TypeRef::named("ID"))), "ID!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GraphQLTools::typeRefText(c.type), c.text);
    }
}

// The query carries what discovery needs and nothing a server could refuse as unknown.
TEST(GraphQLIntrospectionQuery, AsksForRootsFieldsArgumentsAndNineLevelsOfTypes)
{
    std::string_view query = GraphQLTools::introspectionQuery;
    EXPECT_TRUE(query.starts_with("\n"));
    for (const char* piece : {"query IntrospectionQuery {", "queryType {", "mutationType {", "subscriptionType {",
                              "fields(includeDeprecated: true)", "enumValues(includeDeprecated: true)",
                              "fragment FullType on __Type {", "fragment InputValue on __InputValue {",
                              "fragment TypeRef on __Type {", "defaultValue"})
        EXPECT_NE(query.find(piece), std::string_view::npos) << piece;
    // Each ofType level lets the answer unwrap one list or non-null around a named type; [User!]!
    // already needs three. A query with fewer levels would cut deeper types short, and the reader
    // refuses a wrapper that lacks its ofType.
    std::size_t ofTypes = 0;
    // Every search restarts one character past the last match, so each occurrence is counted once
    // and the loop ends when find returns npos.
    for (auto at = query.find("ofType {"); at != std::string_view::npos; at = query.find("ofType {", at + 1))
        ++ofTypes;
    EXPECT_EQ(ofTypes, 9u);
    // Equal numbers of opening and closing braces are a cheap check that an edit to the nested
    // levels has not left one open, without needing a GraphQL parser here.
    EXPECT_EQ(std::count(query.begin(), query.end(), '{'), std::count(query.begin(), query.end(), '}'));
}

// Reading an answer: which roots and fields come out, and which shapes fail with which message.
TEST(GraphQLIntrospection, ReadsRootsAndRefusesBrokenAnswers)
{
    // The two messages split the failures by depth. This one is for an answer that holds no usable
    // __schema object, such as errors with null data; the next is for a __schema that was found
    // but whose types, fields or arguments do not hold together.
    const std::string notIntrospection = "The answer is not a GraphQL introspection result.";
    const std::string notSchema = "The introspection result is not a valid GraphQL schema.";
    const std::string queryType = R"("queryType": {"name": "Query"})";
    const std::string helloType = R"({"name": "Query", "fields": [{"name": "hello", "type": {"kind": "SCALAR", "name": "String"}}]})";
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> tools; // when no error
        std::string error;
    };
    // Some rows look alike but end differently. A queryType that is no object, or whose name is no
    // string, counts as having no query root: no tools and no error. A proper name that no entry
    // in types carries is refused. For a root that does exist, an empty fields array is accepted,
    // while null or missing fields are refused. Query tools come before mutation tools even where
    // the answer lists the mutation type first.
    const Case cases[] = {
        {"no query type, no tools", R"({"data": {"__schema": {"types": []}}})", {}, ""},
        {"a query type that no type names", R"({"data": {"__schema": {)" + queryType + R"(, "types": []}}})", {}, notSchema},
        {"a bare schema object", R"({"__schema": {)" + queryType + ", \"types\": [" + helloType + "]}}", {"query_hello"}, ""},
        {"errors and no data", R"({"errors": [{"message": "no"}]})", {}, notIntrospection},
        {"errors and null data", R"({"errors": [{"message": "no"}], "data": null})", {}, notIntrospection},
        {"__schema not an object", R"({"data": {"__schema": []}})", {}, notIntrospection},
        {"types not an array", R"({"data": {"__schema": {"types": {}}}})", {}, notSchema},
        {"query type without a name string", R"({"data": {"__schema": {"queryType": {"name": 1}, "types": []}}})", {}, ""},
        {"query type not an object", R"({"data": {"__schema": {"queryType": "Query", "types": []}}})", {}, ""},
        {"the first entry of the name counts, others are passed over",
         R"({"data": {"__schema": {)" + queryType + R"(, "types": [1, {"name": 2}, )" + helloType +
             R"(, {"name": "Query", "fields": []}]}}})",
         {"query_hello"}, ""},
        {"mutation fields null", R"({"data": {"__schema": {"mutationType": {"name": "M"}, "types": [{"name": "M", "fields": null}]}}})", {}, notSchema},
        {"mutation fields empty", R"({"data": {"__schema": {"mutationType": {"name": "M"}, "types": [{"name": "M", "fields": []}]}}})", {}, ""},
        {"mutation fields missing", R"({"data": {"__schema": {"mutationType": {"name": "M"}, "types": [{"name": "M"}]}}})", {}, notSchema},
        {"query then mutation",
         R"({"data": {"__schema": {"mutationType": {"name": "M"}, )" + queryType + R"(, "types": [{"name": "M", "fields": [{"name": "add", "type": {"kind": "SCALAR", "name": "Int"}}]}, )" + helloType + "]}}}",
         {"query_hello", "mutation_add"}, ""},
        {"a field without a name", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"type": {"kind": "SCALAR", "name": "Int"}}]}]}})", {}, notSchema},
        {"a field that is no object", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": ["a"]}]}})", {}, notSchema},
        {"a type without a kind", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "type": {"name": "Int"}}]}]}})", {}, notSchema},
        {"a non-null without ofType", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "type": {"kind": "NON_NULL"}}]}]}})", {}, notSchema},
        {"a named type without a name", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "type": {"kind": "OBJECT", "name": null}}]}]}})", {}, notSchema},
        {"args not an array means no arguments", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "args": {}, "type": {"kind": "SCALAR", "name": "Int"}}]}]}})", {"query_a"}, ""},
        {"an argument without a type", R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "args": [{"name": "x"}], "type": {"kind": "SCALAR", "name": "Int"}}]}]}})", {}, notSchema},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed outside the lambda, so a typo in a row's JSON is reported as a parse failure and
        // is not mistaken for the reader's refusal.
        JSON answer = parsed(c.answer);
        std::vector<ToolDescriptor> tools;
        // The assignment happens inside the lambda, so when the reader throws, tools stays empty.
        // The name check below therefore holds for failing rows too, whose expected list is empty.
        EXPECT_EQ(schemaErrorOf([&] { tools = GraphQLTools::toolsFromIntrospectionAnswer(answer); }), c.error);
        EXPECT_EQ(namesOf(tools), c.tools);
    }
}

// Looks at the fields before they become tools. A description of the wrong type (7) and a null one
// are both read as absent, not refused.
TEST(GraphQLIntrospection, ReadsTypesDescriptionsAndArguments)
{
    // The type of users unwraps as NON_NULL, LIST, then the named type User, which gives [User]!.
    // User is an INTERFACE here and Int a SCALAR, yet both end up as plain named types: the kind
    // of a named type does not show in the result.
    JSON answer = parsed(R"({"data": {"__schema": {"queryType": {"name": "Query"}, "types": [{"name": "Query", "fields": [
        {"name": "users", "description": 7, "type": {"kind": "NON_NULL", "ofType": {"kind": "LIST", "ofType": {"kind": "INTERFACE", "name": "User"}}},
         "args": [{"name": "first", "description": "How many.", "type": {"kind": "NON_NULL", "ofType": {"kind": "SCALAR", "name": "Int"}}},
                  {"name": "ids", "description": null, "type": {"kind": "LIST", "ofType": {"kind": "NON_NULL", "ofType": {"kind": "SCALAR", "name": "ID"}}}}]}]}]}}})");
    auto fields = GraphQLTools::toolsFromIntrospection(answer);
    // Must stop the test on failure, since query[0] is read just below; the ASSERT on the number
    // of arguments guards the indexes after it in the same way.
    ASSERT_EQ(fields.query.size(), 1u);
    EXPECT_TRUE(fields.mutation.empty());
    const auto& users = fields.query[0];
    EXPECT_EQ(users.description, std::nullopt);
    EXPECT_EQ(GraphQLTools::typeRefText(users.type), "[User]!");
    ASSERT_EQ(users.arguments.size(), 2u);
    EXPECT_EQ(users.arguments[0], (GraphQLTools::Argument{"first", "How many.", TypeRef::nonNull(TypeRef::named("Int"))}));
    EXPECT_EQ(users.arguments[1], (GraphQLTools::Argument{"ids", std::nullopt, TypeRef::list(TypeRef::nonNull(TypeRef::named("ID")))}));
}

// Read through the reader's view of the text, an answer gives what its whole value gives: the
// same tools or the same refusal.
TEST(GraphQLIntrospection, TheViewOfAnAnswerReadsAsItsValue)
{
    const std::string queryType = R"("queryType": {"name": "Query"})";
    // The rows mix answers that give tools with answers that are refused, because both outcomes
    // have to match. In the row with repeated keys, the second queryType replaces Nope, the second
    // field name replaces a, and the later empty Query type is passed over, so by these rules the
    // one tool is query_b.
    const std::string answers[] = {
        R"({"data": {"__schema": {"types": []}}})",
        R"({"data": {"__schema": {)" + queryType + R"(, "types": []}}})",
        R"({"errors": [{"message": "no"}], "data": null})",
        R"({"data": {"__schema": []}})",
        R"({"data": {"__schema": {"types": {}}}})",
        R"([1])",
        R"({"data": {"__schema": {"mutationType": {"name": "M"}, "types": [{"name": "M", "fields": null}]}}})",
        // A repeated key keeps its last value; the first type of the root's name counts.
        R"({"__schema": {"queryType": {"name": "Nope"}, )" + queryType + R"(, "types": [1, {"name": 2}, {"name": "Query",
            "fields": [{"name": "a", "name": "b", "description": "D", "args": [{"name": "x", "description": 4,
            "type": {"kind": "NON_NULL", "ofType": {"kind": "LIST", "ofType": {"kind": "NON_NULL", "ofType": {"kind": "SCALAR", "name": "ID"}}}}}],
            "type": {"kind": "LIST", "ofType": {"kind": "OBJECT", "name": "T"}}}]}, {"name": "Query", "fields": []}]}})",
        R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "type": {"kind": "NON_NULL", "ofType": {"kind": "LIST"}}}]}]}})",
        R"({"__schema": {)" + queryType + R"(, "types": [{"name": "Query", "fields": [{"name": "a", "args": [{"name": "x"}], "type": {"kind": "SCALAR", "name": "Int"}}]}]}})",
    };
    // Pairs the tools with the error message so that a single comparison covers success and
    // refusal. On a throw the list stays empty and the message is set; on success it is the other
    // way round.
    auto outcome = [](const std::function<std::vector<ToolDescriptor>()>& read) {
        std::vector<ToolDescriptor> tools;
        std::string error = schemaErrorOf([&] { tools = read(); });
        return std::pair{tools, error};
    };
    for (const auto& text : answers) {
        SCOPED_TRACE(text);
        JSONReadFailure failure;
        auto document = JSONDocument::read(text, failure);
        // The document is dereferenced in the next step, so a failed read has to end the test
        // here. Every row is well-formed JSON; what is wrong in some of them is the schema.
        ASSERT_TRUE(document);
        // The same function is called on the document's root view and, in the next line, on a
        // fully parsed value. The text is a row of the array above, so it outlives both.
        auto fromView = outcome([&] { return GraphQLTools::toolsFromIntrospectionAnswer(document->root()); });
        auto fromValue = outcome([&] { return GraphQLTools::toolsFromIntrospectionAnswer(parsed(text)); });
        EXPECT_EQ(fromView, fromValue);
    }
}

// The whole tool, down to the canonical text of its schema, for the shapes a field can take.
TEST(GraphQLFieldTools, BuildsNameDescriptionSchemaAndAnnotations)
{
    using GraphQLTools::Argument;
    using GraphQLTools::Field;
    // Each row gives one field and the complete tool expected from it. The name is the root word,
    // an underscore and the field name; the description opens with the root word, field name and
    // type, followed by a blank line and the field's own description if that is not empty.
    struct Case {
        const char* name;
        Field field;
        const char* rootWord;
        GraphQLTools::ReadOnlyHint readOnly;
        std::string toolName;
        std::string description;
        std::string schema;
        std::string annotations;
    };
    // Only arguments whose outermost type is non-null are required: Int! is, [Int!] is not, since
    // just its elements are non-null. The name limit counts UTF-16 units: "query_" takes 6, so 122
    // of the 200 letters fit. With 121 letters one unit is left, half of the emoji's surrogate
    // pair, and that half becomes U+FFFD. The description keeps the full field name in both cases.
    const Case cases[] = {
        {"a query field with arguments",
         Field{"users", "All users.", TypeRef::nonNull(TypeRef::list(TypeRef::nonNull(TypeRef::named("User")))),
               {Argument{"first", "How many.", TypeRef::nonNull(TypeRef::named("Int"))},
                Argument{"ids", std::nullopt, TypeRef::list(TypeRef::nonNull(TypeRef::named("Int")))}}},
         "query", GraphQLTools::ReadOnlyHint::yes, "query_users", "query users: [User!]!\n\nAll users.",
         R"({"properties":{"first":{"description":"How many.","x-graphql-type":"Int!"},"ids":{"x-graphql-type":"[Int!]"}},"required":["first"],"type":"object"})",
         R"({"readOnlyHint":true})"},
        {"an empty description adds no line feeds, no arguments give empty members",
         Field{"ping", "", TypeRef::named("Boolean"), {}}, "mutation", GraphQLTools::ReadOnlyHint::no, "mutation_ping",
         "mutation ping: Boolean", R"({"properties":{},"required":[],"type":"object"})", R"({"readOnlyHint":false})"},
        {"an empty argument description is left out; a later argument of the same name wins",
         Field{"f", std::nullopt, TypeRef::named("Int"),
               {Argument{"a", "first", TypeRef::named("Int")}, Argument{"b", "", TypeRef::nonNull(TypeRef::named("ID"))},
                Argument{"a", "second", TypeRef::named("String")}}},
         "query", GraphQLTools::ReadOnlyHint::yes, "query_f", "query f: Int",
         R"({"properties":{"a":{"description":"second","x-graphql-type":"String"},"b":{"x-graphql-type":"ID!"}},"required":["b"],"type":"object"})",
         R"({"readOnlyHint":true})"},
        {"a 200-character name is cut to 128 units", Field{std::string(200, 'n'), std::nullopt, TypeRef::named("Int"), {}},
         "query", GraphQLTools::ReadOnlyHint::yes, "query_" + std::string(122, 'n'),
         "query " + std::string(200, 'n') + ": Int", R"({"properties":{},"required":[],"type":"object"})",
         R"({"readOnlyHint":true})"},
        {"a surrogate pair cut in half leaves U+FFFD", Field{std::string(121, 'n') + "\xF0\x9F\x98\x80", std::nullopt, TypeRef::named("Int"), {}},
         "query", GraphQLTools::ReadOnlyHint::yes, "query_" + std::string(121, 'n') + "\xEF\xBF\xBD",
         "query " + std::string(121, 'n') + "\xF0\x9F\x98\x80: Int", R"({"properties":{},"required":[],"type":"object"})",
         R"({"readOnlyHint":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tools = GraphQLTools::graphQLFieldTools({c.field}, c.rootWord, c.readOnly);
        ASSERT_EQ(tools.size(), 1u);
        EXPECT_EQ(tools[0].name, c.toolName);
        // Checks the limit in UTF-16 units, not bytes: "query_users" has 11, and both shortened
        // names have exactly 128, although the one that ends in U+FFFD is 130 bytes long in UTF-8.
        EXPECT_EQ(TextUnits::length(tools[0].name), std::min<std::size_t>(128, TextUnits::length(c.toolName)));
        EXPECT_EQ(tools[0].description, c.description);
        ASSERT_TRUE(tools[0].inputSchema);
        // encodeJSON writes keys in sorted order, so the expected texts must list theirs that way
        // too, whatever order the arguments were declared in.
        EXPECT_EQ(encodeJSON(*tools[0].inputSchema), c.schema);
        ASSERT_TRUE(tools[0].annotations);
        EXPECT_EQ(encodeJSON(*tools[0].annotations), c.annotations);
    }
}

TEST(GraphQLToolsFromSDL, EveryFaultGivesTheOneMessage)
{
    // The texts fail in different ways: a field without a type, an unclosed type body, an unclosed
    // string, an operation where a definition belongs, and an unclosed list type. The reader gives
    // one message for all of them, so callers cannot tell the causes apart by it.
    for (const char* text : {"type Query { a: }", "type Query { a: Int", "\"open", "query { a }", "type Query { a: [Int }"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(schemaErrorOf([&] { GraphQLTools::toolsFromSDL(text); }), "The file is not a valid GraphQL schema (SDL).");
    }
    // With no schema block, the types named Query and Mutation serve as the roots. The same text
    // shows the default groups: a query tool is read-only, a mutation tool is a write.
    auto tools = GraphQLTools::toolsFromSDL("type Query { hello: String }\ntype Mutation { add(n: Int!): Int }");
    EXPECT_EQ(namesOf(tools), (std::vector<std::string>{"query_hello", "mutation_add"}));
    EXPECT_EQ(tools[0].defaultGroup(), ToolGroup::readOnly);
    EXPECT_EQ(tools[1].defaultGroup(), ToolGroup::write);
}

// A schema with the awkward corners of the language: the reference package reads it and answers
// the introspection query; our reading of the text must give the very same tools.
TEST(GraphQLSDLAgainstReference, AwkwardSchemaGivesTheReferenceTools)
{
    // Declared before the endpoint, so it is destroyed after it, and the server is never left
    // running on a folder object that is already gone.
    test::TemporaryFolder folder;
    const auto file = folder.path() / "awkward.graphql";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the server and readWholeFile open it; a named stream could leave part of the
    // text in its buffer.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF# a comment\r\n"
        "schema @a { query: Root, mutation: Change }\r\n"
        "\"\"\"\n    A root.\n\"\"\"\n"
        "type Root implements & Node & Other @a(x: [1, {y: \"}\"}]) {\n"
        "  \"\"\"\n      Indented\n        more\n\n      back \\\"\"\" quoted\n  \"\"\"\n"
        "  users(first: Int! = 10, after: String = \"x\", ids: [[ID!]]! @deprecated(reason: \"no\")): [User!]!\n"
        "  \"Escapes: \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\uD83D\\uDE00 end\" plain: String,\n"
        "  node(id: ID!): Node\n"
        "}\n"
        "interface Node { id: ID! }\ninterface Other { x: Int }\n"
        "type User implements Node & Other { id: ID! x: Int }\n"
        "input Filter { a: Int = 1 b: [String!] = [\"a\"] }\n"
        "enum Colour { RED GREEN }\n"
        "scalar Date @specifiedBy(url: \"https://example.invalid\")\n"
        "directive @a(x: [Int]) repeatable on SCHEMA | OBJECT\n"
        "union Thing = User | Root\n"
        "type Query { ignored: Int }\n"
        "extend type Root { late(\"\"\"Which.\"\"\" filter: Filter): Int }\n"
        "type Change { \"\"\" \"\"\" touch(at: Date, colour: Colour = RED): Boolean! }\n"
        "extend type Change { untouch: Boolean }\n";
    GraphQLEndpoint endpoint(file);
    auto fromSDL = GraphQLTools::toolsFromSDL(readWholeFile(file));
    // The schema block makes Root and Change the roots, so the type that happens to be called
    // Query gives no tool for its field "ignored". Fields added by extend type come after those of
    // the type itself, which puts late and untouch at the end of their groups.
    EXPECT_EQ(namesOf(fromSDL), (std::vector<std::string>{"query_users", "query_plain", "query_node", "query_late",
                                                          "mutation_touch", "mutation_untouch"}));
    EXPECT_EQ(fromSDL[1].description, "query plain: String\n\nEscapes: \" \\ / \b \f \n \r \t \xC3\xA9 \xF0\x9F\x98\x80 end");
    // Block string rules at work: the blank first and last lines go, and the smallest indentation
    // of the remaining text lines, 6 spaces, is removed from each. "more" was indented by 8 and so
    // keeps 2. An escaped triple quote becomes a plain one.
    EXPECT_EQ(fromSDL[0].description, "query users: [User!]!\n\nIndented\n  more\n\nback \"\"\" quoted");
    // The spot checks above show that the reading is right in known places; this compares every
    // part, fingerprints included, with what the reference package makes of the same file.
    expectSameTools(fromSDL, GraphQLTools::toolsFromIntrospectionAnswer(endpoint.introspect()));
}

// GitHub's published schema. The package ships it twice: schema.graphql, printed by GitHub's
// tooling, and schema.json, the introspection answer of GitHub's endpoint.
class GitHubSchema : public testing::Test {
protected:
    // Runs once for the whole suite, so the two large files are read, and the JSON parsed, a
    // single time instead of for each test.
    static void SetUpTestSuite()
    {
        sdl = new std::string(readWholeFile(githubSchema / "schema.graphql"));
        introspection = new JSON(parsed(readWholeFile(githubSchema / "schema.json")));
    }
    static void TearDownTestSuite()
    {
        delete sdl;
        delete introspection;
    }
    // Static because GoogleTest makes a new fixture object for every test, while these have to
    // last across all of them. The tests share the two values and should only read them; a change
    // made in one would reach those that run after it.
    static inline std::string* sdl = nullptr;
    static inline JSON* introspection = nullptr;
};

TEST_F(GitHubSchema, GivesEveryRootFieldAsATool)
{
    // Both readers go through the same checks. The trace names the road, so a failure tells
    // whether the SDL or the introspection side is at fault.
    for (const auto& [road, tools] : {std::pair{"SDL", GraphQLTools::toolsFromSDL(*sdl)},
                                     std::pair{"introspection", GraphQLTools::toolsFromIntrospectionAnswer(*introspection)}}) {
        SCOPED_TRACE(road);
        auto queries = std::count_if(tools.begin(), tools.end(), [](const auto& t) { return t.name.starts_with("query_"); });
        EXPECT_EQ(queries, 32);
        // 32 query fields and 285 mutation fields make 317 tools. These counts belong to the
        // installed schema package, so a newer package can change them without any change in the
        // readers.
        EXPECT_EQ(tools.size() - queries, 285u);
        // Guards the calls to front and back below. Since query tools come first, front is a query
        // and back a mutation.
        ASSERT_FALSE(tools.empty());
        EXPECT_EQ(tools.front().name, "query__entities");
        EXPECT_EQ(tools.front().description, "query _entities: [_Entity]!");
        EXPECT_EQ(encodeJSON(*tools.front().inputSchema),
                  R"({"properties":{"representations":{"x-graphql-type":"[_Any!]!"}},"required":["representations"],"type":"object"})");
        EXPECT_EQ(tools.back().name, "mutation_verifyVerifiableDomain");
        auto repository = std::find_if(tools.begin(), tools.end(), [](const auto& t) { return t.name == "query_repository"; });
        ASSERT_NE(repository, tools.end());
        EXPECT_EQ(*repository->description, "query repository: Repository\n\nLookup a given repository by the owner and repository name.");
        auto required = repository->inputSchema->find("required");
        ASSERT_TRUE(required && required->arrayValue());
        // Collected into a set because the two files list arguments in different orders, so the
        // required array may be ordered differently on each road while holding the same names.
        std::set<std::string> names;
        for (const JSON& name : *required->arrayValue())
            names.insert(*name.stringValue());
        EXPECT_EQ(names, (std::set<std::string>{"name", "owner"}));
    }
}

// The SDL file read by us and, through the reference package's live endpoint, by introspection.
TEST_F(GitHubSchema, TheViewOfTheAnswerGivesTheToolsOfItsValue)
{
    // The fixture keeps only the parsed value, so the raw text is read again for the document
    // reader. As a local declared before the document, it also outlives it.
    auto text = readWholeFile(githubSchema / "schema.json");
    JSONReadFailure failure;
    auto document = JSONDocument::read(text, failure);
    ASSERT_TRUE(document);
    auto tools = GraphQLTools::toolsFromIntrospectionAnswer(document->root());
    // A lower bound well under the expected 317, so that the comparison below cannot pass just
    // because both readings came back empty.
    EXPECT_GT(tools.size(), 300u);
    EXPECT_EQ(tools, GraphQLTools::toolsFromIntrospectionAnswer(*introspection));
}

TEST_F(GitHubSchema, SDLAndItsLiveIntrospectionGiveIdenticalTools)
{
    // One file travels two roads: the reference package loads it and answers our introspection
    // query, while our SDL reader takes the text directly. Since the source is the same, even the
    // fingerprints have to match.
    GraphQLEndpoint endpoint(githubSchema / "schema.graphql");
    expectSameTools(GraphQLTools::toolsFromIntrospectionAnswer(endpoint.introspect()), GraphQLTools::toolsFromSDL(*sdl));
}

// The introspection file read by us, and the same schema printed as SDL by the reference package.
TEST_F(GitHubSchema, IntrospectionAndItsPrintedSDLGiveIdenticalTools)
{
    // Here the server is given the introspection file instead of SDL. Its printed SDL and its own
    // introspection answer are each compared with our direct reading, so a failure in just one of
    // them points to the reader for that form.
    GraphQLEndpoint endpoint(githubSchema / "schema.json");
    auto fromJSON = GraphQLTools::toolsFromIntrospectionAnswer(*introspection);
    expectSameTools(GraphQLTools::toolsFromSDL(endpoint.printedSchema()), fromJSON);
    expectSameTools(GraphQLTools::toolsFromIntrospectionAnswer(endpoint.introspect()), fromJSON);
}

// The package's two files are two renderings of one schema, not one text: schema.graphql lists
// each field's arguments in name order and re-wraps descriptions (a line feed where the answer
// has a space, no trailing line feed), while schema.json keeps GitHub's argument order and
// description text. So their tools agree in everything but those renderings: the same tools in
// the same order, the same arguments with the same types, the same words in the descriptions,
// the same required arguments in another order; the byte-exact agreement is the two tests above.
// schema.json also lacks one input field that schema.graphql has,
// RepositoryRulesetBypassActorInput.enterpriseRole: it is deprecated, and the introspection
// query asks for input fields without includeDeprecated, so an endpoint leaves it out. An input
// object's fields never reach a tool (an argument carries only its type's name), so the tools
// are not touched by it.
TEST_F(GitHubSchema, ItsTwoFilesDifferOnlyInArgumentOrderAndDescriptionWrapping)
{
    auto input = sdl->find("input RepositoryRulesetBypassActorInput {");
    ASSERT_NE(input, std::string::npos);
    // The first "\n}" after the input's opening line closes that input, so a smaller position
    // proves the field lies inside it. If the field were gone, find would return npos, the largest
    // value, and the check would fail. The colon in the search text keeps enterpriseRoleDatabaseId
    // from matching.
    EXPECT_LT(sdl->find("  enterpriseRole: Boolean @deprecated(", input), sdl->find("\n}", input));
    // schema.json has __schema at its top level, without a "data" wrapper; this is the bare form
    // that the reader accepts as well.
    const JSON* types = introspection->find("__schema")->find("types");
    auto inputType = std::find_if(types->arrayValue()->begin(), types->arrayValue()->end(), [](const JSON& type) {
        // text() gives the value as JSON, quotes included, which is why the expected string
        // carries its own quotes.
        return type.find("name")->text() == R"("RepositoryRulesetBypassActorInput")";
    });
    ASSERT_NE(inputType, types->arrayValue()->end());
    std::vector<std::string> inputFields;
    for (const JSON& field : *inputType->find("inputFields")->arrayValue())
        inputFields.push_back(*field.find("name")->stringValue());
    // Finding this neighbouring field shows that the list was really read from the right type, so
    // the absence checked next means something.
    EXPECT_TRUE(std::find(inputFields.begin(), inputFields.end(), "enterpriseRoleDatabaseId") != inputFields.end());
    EXPECT_TRUE(std::find(inputFields.begin(), inputFields.end(), "enterpriseRole") == inputFields.end());

    // Splits at any run of whitespace and writes one space after each word, so "a\nb" and "a b "
    // both become "a b ". Line wrapping and trailing line feeds drop out; a changed, missing or
    // reordered word still shows.
    auto words = [](std::string_view text) {
        std::string out;
        std::istringstream in{std::string(text)};
        for (std::string word; in >> word;)
            out += word + ' ';
        return out;
    };
    auto fromSDL = GraphQLTools::toolsFromSDL(*sdl);
    auto fromJSON = GraphQLTools::toolsFromIntrospectionAnswer(*introspection);
    ASSERT_EQ(namesOf(fromSDL), namesOf(fromJSON));
    std::size_t differentFingerprints = 0;
    for (std::size_t i = 0; i < fromSDL.size(); ++i) {
        SCOPED_TRACE(fromSDL[i].name);
        EXPECT_EQ(words(fromSDL[i].description.value_or("")), words(fromJSON[i].description.value_or("")));
        const JSON* sdlProperties = fromSDL[i].inputSchema->find("properties");
        const JSON* jsonProperties = fromJSON[i].inputSchema->find("properties");
        ASSERT_TRUE(sdlProperties && jsonProperties);
        // Equal sizes, together with the loop finding each SDL name on the JSON side, prove that
        // both have the same set of arguments. Without the size check, an extra argument in the
        // JSON reading would go unnoticed.
        ASSERT_EQ(sdlProperties->objectValue()->size(), jsonProperties->objectValue()->size());
        for (const auto& [name, property] : *sdlProperties->objectValue()) {
            SCOPED_TRACE(name);
            const JSON* other = jsonProperties->find(name);
            ASSERT_TRUE(other);
            EXPECT_EQ(property.find("x-graphql-type")->text(), other->find("x-graphql-type")->text());
            // An argument without a description has no such member, so it is compared as empty
            // text and a missing description matches only one that has no words.
            EXPECT_EQ(words(property.find("description") ? *property.find("description")->stringValue() : ""),
                      words(other->find("description") ? *other->find("description")->stringValue() : ""));
        }
        // Compares the required names as a set, because their order follows the arguments' order,
        // which differs between the files.
        auto requiredSet = [](const ToolDescriptor& tool) {
            std::set<std::string> names;
            for (const JSON& name : *tool.inputSchema->find("required")->arrayValue())
                names.insert(*name.stringValue());
            return names;
        };
        EXPECT_EQ(requiredSet(fromSDL[i]), requiredSet(fromJSON[i]));
        EXPECT_EQ(fromSDL[i].annotations, fromJSON[i].annotations);
        // The comparison gives 0 or 1, so the sum is the number of tools whose fingerprints
        // differ. Such a difference is expected here, unlike in expectSameTools, and is counted
        // instead of reported.
        differentFingerprints += fromSDL[i].fingerprint() != fromJSON[i].fingerprint();
    }
    // The renderings do differ (else this test would say nothing the two above do not).
    EXPECT_GT(differentFingerprints, 0u);
}

}
}
