// The YAML reader: scalar resolution, mappings and sequences, aliases that stay unexpanded, the
// nesting bound, one document only, and the key order of a root member.
#include "TessarontRunner/schema/YAMLReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessaront {
namespace {

TEST(YAMLReaderTest, PlainScalarsResolveAndOtherStylesStayStrings)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Hex 1F is 1 * 16 + 15 = 31 and octal 0o17 is 8 + 7 = 15, but 010 has no octal prefix and
    // stays ten. Out-of-range input differs by form: 0x1 followed by sixteen zeros is 2^64, one
    // more than 64 bits hold, and stays text, while the decimal 1e400 becomes infinity.
    struct Case {
        const char* name;
        std::string yaml;
        JSON expected;
    } cases[] = {
        {"hex", "v: 0x1F", 31},
        {"octal", "v: 0o17", 15},
        {"leading plus and dot", "v: +.5", 0.5},
        {"minus dot", "v: -.5", -0.5},
        {"exponent", "v: 1e3", 1000},
        {"integer", "v: 42", 42},
        {"trailing dot", "v: 7.", 7},
        {"plus infinity", "v: .Inf", inf},
        {"minus infinity", "v: -.inf", -inf},
        {"empty is null", "v:", nullptr},
        {"tilde is null", "v: ~", nullptr},
        {"Null", "v: Null", nullptr},
        {"yes stays text", "v: yes", "yes"},
        {"TRUE", "v: TRUE", true},
        {"False", "v: False", false},
        {"mixed case stays text", "v: tRUE", "tRUE"},
        {"quoted true stays text", "v: \"true\"", "true"},
        {"single-quoted number stays text", "v: '12'", "12"},
        {"tagged plain still resolves", "v: !!str 12", 12},
        {"literal block stays text", "v: |\n  12\n", "12\n"},
        {"folded block stays text", "v: >-\n  1\n  2\n", "1 2"},
        {"octal out of range goes on to text", "v: 0o7777777777777777777777777", "0o7777777777777777777777777"},
        {"hex past 64 bits goes on to text", "v: 0x10000000000000000", "0x10000000000000000"},
        {"huge exponent is infinity", "v: 1e400", inf},
        {"version text", "v: 3.0.3", "3.0.3"},
        {"date stays text", "v: 2017-07-21", "2017-07-21"},
        {"leading zeros read as decimal", "v: 010", 10},
        {"sexagesimal stays text", "v: 1:20", "1:20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = readYAML(c.yaml);
        ASSERT_TRUE(value.has_value());
        // The pointer leads into the document held by value, so it is only good while that lives.
        // It is null when the key is missing, hence the assertion before it is read.
        const JSON* v = value->find("v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, c.expected) << v->text();
    }
    // NaN is not equal to itself, so it cannot be a row of the table and is checked with isnan.
    auto nan = readYAML("v: .NaN");
    ASSERT_TRUE(nan && nan->find("v") && nan->find("v")->numberValue());
    EXPECT_TRUE(std::isnan(*nan->find("v")->numberValue()));
}

TEST(YAMLReaderTest, MappingsSequencesAndKeys)
{
    auto value = readYAML("b: [1, two, {c: null}]\n"
                          "a:\n  - x\n  - 'y'\n"
                          "a: replaced\n"          // a later duplicate key wins
                          "[k]: skipped\n"         // a key that is not a scalar drops its pair
                          "{m: 1}: skipped too\n"
                          "3: number key is text\n"
                          "d: last\n");
    ASSERT_TRUE(value.has_value());
    // Seven pairs go in and four come out: the first a is replaced, list and all, and the two
    // pairs whose keys are a sequence and a mapping are dropped without an error. The key 3 is
    // looked up as text, although as a value it would be a number.
    EXPECT_EQ(*value, JSON::object({{"b", JSON::array({1, "two", JSON::object({{"c", nullptr}})})},
                                    {"a", "replaced"},
                                    {"3", "number key is text"},
                                    {"d", "last"}}));
}

TEST(YAMLReaderTest, AliasesBecomeNullWithoutExpansion)
{
    // A "billion laughs" document: expanded, it would hold 10^9 strings.
    std::string bomb = "a: &a [\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\"]\n";
    // Each pass anchors a list of ten aliases to the list before it; the first one writes "b: &b
    // [*a,*a,...]". The text grows by one short line per letter, while expansion would multiply
    // the strings by ten.
    for (char name = 'b'; name <= 'j'; ++name) {
        std::string previous(1, static_cast<char>(name - 1));
        bomb += std::string(1, name) + ": &" + std::string(1, name) + " [";
        for (int i = 0; i < 10; ++i)
            bomb += (i ? ",*" : "*") + previous;
        bomb += "]\n";
    }
    auto value = readYAML(bomb);
    ASSERT_TRUE(value.has_value());
    // An anchor does not change its own node: a keeps its ten strings, and only the places that
    // refer to it become null.
    EXPECT_EQ(value->find("a")->arrayValue()->size(), 10u);
    EXPECT_EQ(*value->find("j"), JSON(JSON::Array(10, JSON())));

    // The alias stands for "key", but as a key it is not resolved, so its pair is dropped and no
    // member named "key" appears. The space before the colon keeps the colon out of the alias
    // name.
    auto keyAlias = readYAML("k: &k key\n*k : value\nother: 1\n");
    ASSERT_TRUE(keyAlias.has_value());
    EXPECT_EQ(*keyAlias, JSON::object({{"k", "key"}, {"other", 1}}));
}

TEST(YAMLReaderTest, NestingIsBoundedAt512Levels)
{
    // A depth of 2 gives "[[]]", so the outermost list counts as level one.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto deepest = readYAML(nested(yamlMaxDepth));
    ASSERT_TRUE(deepest.has_value());
    const JSON* inner = &*deepest;
    // Starts at 1 because inner already points to the first level; the remaining steps lead to the
    // innermost list, which is empty.
    for (std::size_t i = 1; i < yamlMaxDepth; ++i)
        inner = &inner->arrayValue()->front();
    EXPECT_EQ(*inner, JSON(JSON::Array{}));
    EXPECT_THROW(readYAML(nested(yamlMaxDepth + 1)), YAMLError);
    // Block mappings count the same way.
    std::string block;
    // The bound is inclusive, so there are yamlMaxDepth + 1 lines, each indented one space more
    // and opening one more mapping: one level too many.
    for (std::size_t i = 0; i <= yamlMaxDepth; ++i)
        block += std::string(i, ' ') + "k:\n";
    EXPECT_THROW(readYAML(block), YAMLError);
    // Deep nesting far past the bound fails quickly, without recursion.
    EXPECT_THROW(readYAML(nested(200000)), YAMLError);
}

TEST(YAMLReaderTest, ExactlyOneDocument)
{
    EXPECT_EQ(readYAML(""), std::nullopt);
    EXPECT_EQ(readYAML("# only a comment\n"), std::nullopt);
    // The marker alone opens a document whose value is null, unlike empty text, which holds no
    // document and gives no value. Callers can tell the two apart.
    EXPECT_EQ(readYAML("---\n"), std::optional<JSON>(JSON()));
    EXPECT_EQ(readYAML("--- 5\n..."), std::optional<JSON>(JSON(5)));
    EXPECT_THROW(readYAML("a: 1\n---\nb: 2\n"), YAMLError);
    // A try block instead of EXPECT_THROW, because the message is checked as well: it has to say
    // where the error is. The failure after the call catches a reader that accepts the text.
    try {
        readYAML("a: [1, 2\nb: 3\n");
        ADD_FAILURE() << "an unclosed flow sequence was read";
    } catch (const YAMLError& error) {
        EXPECT_NE(error.message().find("line"), std::string::npos) << error.message();
    }
    // JSON text is YAML too.
    EXPECT_EQ(readYAML("{\"a\": [1, \"x\", true, null], \"b\": {\"c\": 1.5}}"),
              std::optional<JSON>(JSON::object({{"a", JSON::array({1, "x", true, nullptr})},
                                                {"b", JSON::object({{"c", 1.5}})}})));
}

TEST(YAMLReaderTest, MemberKeysInDocumentOrder)
{
    // Unlike readYAML, where the last duplicate wins, this keeps each text key as it comes, so /z
    // is listed twice. The first row also has a nested paths member and a second one at the root,
    // and neither adds a key. Its alias refers to an anchor that is defined nowhere, which does
    // not stop the reading.
    struct Case {
        const char* name;
        std::string yaml;
        std::optional<std::vector<std::string>> expected;
    } cases[] = {
        {"order kept, duplicates and non-text keys", "info: {title: t}\npaths:\n  /z: {get: {}}\n  [x]: {}\n  /a:\n    paths: {inner: 1}\n  '/m': *elsewhere\n  /z: again\npaths: {/later: {}}\n",
         std::vector<std::string>{"/z", "/a", "/m", "/z"}},
        {"empty paths", "paths: {}\n", std::vector<std::string>{}},
        {"paths not a mapping", "paths: [a]\n", std::nullopt},
        {"no paths", "info: {}\n", std::nullopt},
        {"root not a mapping", "- paths\n", std::nullopt},
        {"non-scalar key before paths", "? [a]\n: {b: 1}\npaths: {/p: {}}\n", std::vector<std::string>{"/p"}},
        {"JSON text", "{\"paths\": {\"/b\": {}, \"/a\": {}}}", std::vector<std::string>{"/b", "/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A root or a member that is not a mapping gives no value instead of an error.
        EXPECT_EQ(readYAMLMemberKeys(c.yaml, "paths"), c.expected);
    }
}

}
}
