// The schema-language tokeniser and parser: tokens and string values, what the parser reads and
// passes over, where it stops with which position, and the bounds that keep hostile texts cheap.
#include "TessarontRunner/schema/SDLParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using Kind = SDLParser::Token::Kind;

// Tokens written compactly: n:name s:string p:punctuator #:number.
std::vector<std::string> compact(const std::vector<SDLParser::Token>& tokens)
{
    // The token's text follows its tag. Number tokens are expected as a bare "#", which means they
    // carry no text: the tokeniser notes that a number was there but not which one.
    std::vector<std::string> out;
    for (const auto& token : tokens) {
        const char* tag = token.kind == Kind::name ? "n:" : token.kind == Kind::string ? "s:" : token.kind == Kind::punctuator ? "p:" : "#";
        out.push_back(tag + token.text);
    }
    return out;
}

// Lines and columns both start at 1. The equality operator is what EXPECT_EQ and the vector
// comparisons below use.
struct Position {
    std::uint32_t line;
    std::uint32_t column;
    friend bool operator==(const Position&, const Position&) = default;
};

// GoogleTest finds this operator through the type's namespace and prints 2:5 instead of raw bytes
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Position& p)
{
    return out << p.line << ":" << p.column;
}

// Runs the callable and gives the place of its syntax error, or nullopt if it finishes, so one
// helper serves tests for success and for failure. The message is written only when an error is
// caught; otherwise the caller's string keeps its old content.
template <class Run>
std::optional<Position> syntaxErrorOf(Run run, std::string* message = nullptr)
{
    try {
        run();
    } catch (const SDLParser::SyntaxError& error) {
        if (message)
            *message = error.message();
        return Position{error.line(), error.column()};
    }
    return std::nullopt;
}

GraphQLTools::RootFields parseText(std::string_view text)
{
    return parseSDL(text);
}

// Writes fields in a short form that can be compared as text: a field with two arguments becomes
// a(x:Int y:Int):Int. Descriptions are not part of it and need their own checks.
std::vector<std::string> fieldTexts(const std::vector<GraphQLTools::Field>& fields)
{
    std::vector<std::string> out;
    for (const auto& field : fields) {
        std::string text = field.name;
        if (!field.arguments.empty()) {
            text += "(";
            // A separating blank is put in unless the text still ends in the opening parenthesis,
            // which is the case just for the first argument.
            for (const auto& argument : field.arguments)
                text += (text.back() == '(' ? "" : " ") + argument.name + ":" + GraphQLTools::typeRefText(argument.type);
            text += ")";
        }
        out.push_back(text + ":" + GraphQLTools::typeRefText(field.type));
    }
    return out;
}

TEST(SDLTokenizer, Tokens)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> tokens;
    };
    // Some expected values need working out. The pair D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200
    // = 0x1F600. In the first block string the filled lines are indented by 4, 6 and 4, so 4 is
    // removed and "World!" keeps 2. Literals such as "a\xFF" "b" are split because a hex escape
    // would otherwise take the b as a further digit.
    const Case cases[] = {
        {"punctuators, spread and names", "!$&():=@[]{|}...a_1 B", {"p:!", "p:$", "p:&", "p:(", "p:)", "p::", "p:=", "p:@", "p:[", "p:]", "p:{", "p:|", "p:}", "p:...", "n:a_1", "n:B"}},
        {"numbers are runs of digits and signs, not checked", "-1.5e+3 12ab 0-", {"#", "#", "n:ab", "#"}},
        {"white space, commas, byte order mark and comments", "\xEF\xBB\xBF a,,b\t# c \"d\r\ne # f", {"n:a", "n:b", "n:e"}},
        {"string escapes", R"("\" \\ \/ \b \f \n \r \t \u00E9 \u0041")", {"s:\" \\ / \b \f \n \r \t \xC3\xA9 A"}},
        {"an escaped surrogate pair is one scalar", R"("\uD83D\uDE00")", {"s:\xF0\x9F\x98\x80"}},
        {"a lone surrogate gives nothing", R"("a\uD83Db" "c\uDE00d" "e\uD83D\u0041")", {"s:ab", "s:cd", "s:eA"}},
        {"four characters that are no number give nothing", R"("\uZZZZ!")", {"s:!"}},
        {"non-ASCII text in strings stays as it is", "\"h\xC3\xA9llo \xF0\x9F\x98\x80\"", {"s:h\xC3\xA9llo \xF0\x9F\x98\x80"}},
        {"a byte that is no UTF-8 becomes U+FFFD", "\"a\xFF" "b\"", {"s:a\xEF\xBF\xBD" "b"}},
        {"block string: common indentation and blank edge lines removed", "\"\"\"\n\n    Hello,\n      World!\n\n    Yours\n  \n\"\"\"",
         {"s:Hello,\n  World!\n\nYours"}},
        {"block string: the first line keeps its blanks, line ends become line feeds", "\"\"\"  first\r\n  second\rthird\"\"\"", {"s:  first\n  second\nthird"}},
        {"block string: escaped triple quote, other escapes raw", R"("""a \""" b \n \u0041""")", {R"(s:a """ b \n \u0041)"}},
        {"block string: lines of blanks do not set the indentation", "\"\"\"\n      \n  x\n    y\n\"\"\"", {"s:x\n  y"}},
        {"block string with non-ASCII text, bad bytes and lone carriage returns", "\"\"\"\xC3\xA9\r\n  caf\xC3\xA9\r  \xFF\n\"\"\"",
         {"s:\xC3\xA9\ncaf\xC3\xA9\n\xEF\xBF\xBD"}},
        {"empty strings", R"("" """""")", {"s:", "s:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(tokenizeSDL(c.text)), c.tokens);
    }
}

TEST(SDLTokenizer, PositionsCountLinesAndScalars)
{
    auto tokens = tokenizeSDL("a\r\n  \"\xC3\xA9\xC3\xA9\" b\r c\n\"\"\"x\n\n\"\"\" d # \xC3\xA9\n\te\n\"\"\"\xC3\xA9\r\n\xC3\xA9\"\"\" f");
    std::vector<Position> positions;
    for (const auto& token : tokens)
        positions.push_back({token.line, token.column});
    EXPECT_EQ(positions, (std::vector<Position>{{1, 1}, {2, 3}, {2, 8}, {3, 2}, {4, 1}, {6, 5}, {7, 2}, {8, 1}, {9, 6}}));
}

TEST(SDLTokenizer, FaultsAndWhereTheyAre)
{
    struct Case {
        const char* name;
        std::string text;
        Position at;
    };
    // The place is where reading could not go on, not where the token began. The unclosed string
    // in the first line of its text starts at column 3, but the error is at 7, where the line
    // ends. For an unknown escape it is the backslash, column 3, and for an unclosed block string
    // the end of the text, here 3:1.
    const Case cases[] = {
        {"a lone dot", "a .", {1, 3}},
        {"a double dot", "\n ..b", {2, 2}},
        {"a string that runs to the end of its line", "x \"abc\ny\"", {1, 7}},
        {"a string that runs to the end of the text", "\"abc", {1, 5}},
        {"a backslash at the very end", "\"abc\\", {1, 5}},
        {"an unknown escape", "\"a\\x\"", {1, 3}},
        {"a line end inside a unicode escape", "\"\\u12\n\"", {1, 6}},
        {"a block string without an end", "\n\"\"\"abc\n", {3, 1}},
        {"a character no token starts with", "type Query { a: Int% }", {1, 20}},
        {"non-ASCII outside a string", "\xC3\xA9", {1, 1}},
        {"a control character", "a\x01", {1, 2}},
        {"a single quote", "'a'", {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared anew for each case, so that a message left from an earlier case cannot satisfy
        // the check below.
        std::string message;
        EXPECT_EQ(syntaxErrorOf([&] { tokenizeSDL(c.text); }, &message), c.at);
        // The position is told; the text itself never is.
        EXPECT_TRUE(message.starts_with("Line ")) << message;
    }
}

TEST(SDLParser, ReadsRootFields)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> query;
        std::vector<std::string> mutation;
    };
    // Once a schema definition names a root, the default names Query and Mutation no longer count:
    // with "schema { query: Root }" the type Mutation gives nothing. Definitions may come in any
    // order, so roots can be settled only at the end of the text. In the passed-over input, the
    // brace inside the string "}" must not close anything, and @deprecatedSoon checks that
    // directive names are compared whole.
    const Case cases[] = {
        {"one query field", "type Query { hello: String }", {"hello:String"}, {}},
        {"a schema definition names the roots", "schema { query: Root }\ntype Root { a: Int }\ntype Query { b: Int }\ntype Mutation { c: Int }", {"a:Int"}, {}},
        {"a schema definition after the types", "type M { c: Int }\ntype Q { a: Int }\nschema { mutation: M, query: Q, subscription: S }", {"a:Int"}, {"c:Int"}},
        {"one type as both roots", "schema { query: Q, mutation: Q }\ntype Q { \"d\" a(\"e\" x: [Int]): Int }", {"a(x:[Int]):Int"}, {"a(x:[Int]):Int"}},
        {"extensions add fields in order", "type Query { a: Int }\nextend type Query { b: Int }\ntype Query { c: Int }", {"a:Int", "b:Int", "c:Int"}, {}},
        {"an extended schema", "extend schema @d\nschema { query: Q }\nextend schema { mutation: M }\ntype Q { a: Int } type M { b: Int }", {"a:Int"}, {"b:Int"}},
        {"other definitions are passed over",
         "type Query { a: Int }\ninput I { x: Int = 1, y: [I!] @d(r: \"}\") }\nenum E { type input }\n"
         "\"\"\"The D.\"\"\" directive @d(r: String) repeatable on FIELD_DEFINITION | OBJECT\n"
         "scalar S @specifiedBy(url: \"u\")\nunion U = A | B\ninterface N implements M & O { id: ID! }\n"
         "\"m\" type Mutation { m: Int }",
         {"a:Int"}, {"m:Int"}},
        // An extension without braces set the schema flag and left no roots: 0 tools, no error.
        {"a schema extension without braces names no roots (the first line of federated schemas)",
         "extend schema @link(url: \"https://specs.apollo.dev/federation/v2.3\", import: [\"@key\", \"@shareable\"])\n"
         "type Query { a: Int }\ntype Mutation { b(x: Int): Int }",
         {"a:Int"}, {"b(x:Int):Int"}},
        {"an extension without braces, then one that names a root", "extend schema @link(url: \"u\")\nextend schema { query: Q }\ntype Q { a: Int }\ntype Query { b: Int }",
         {"a:Int"}, {}},
        {"a comment at the end", "type Query { a: Int } # the end", {"a:Int"}, {}},
        {"commas between fields and arguments", "type Query { a(x: Int, y: Int,): Int, b: Int, }", {"a(x:Int y:Int):Int", "b:Int"}, {}},
        {"implements, directives and default values",
         "type Query implements & A & B @key(fields: \"id\") @x {\n"
         "  f(a: [[Int!]]! = [[1], [2]], b: In = {x: {y: [1]}} @tag, c: E = RED, d: Boolean = true): [R!] @deprecated(reason: \"r\")\n}",
         {"f(a:[[Int!]]! b:In c:E d:Boolean):[R!]"}, {}},
        {"deprecated arguments are left out, deprecated fields kept",
         "type Query { a(x: Int @deprecated, y: Int @a @deprecated(reason: \"r\") @b, z: Int @deprecatedSoon): Int @deprecated }",
         {"a(z:Int):Int"}, {}},
        {"keywords are field and argument names too", "type Query { type(input: Int): schema extend: Int }", {"type(input:Int):schema", "extend:Int"}, {}},
        {"a type without braces adds no fields", "type Query\ntype Mutation @d\ntype Query { a: Int }", {"a:Int"}, {}},
        {"empty braces and parentheses", "type Query { } type Mutation { a(): Int }", {}, {"a:Int"}},
        {"no roots at all", "type User { id: ID }", {}, {}},
        {"an empty text", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parses once and compares both root lists, so a field that lands under the wrong root
        // fails twice, as missing and as unexpected.
        auto roots = parseText(c.text);
        EXPECT_EQ(fieldTexts(roots.query), c.query);
        EXPECT_EQ(fieldTexts(roots.mutation), c.mutation);
    }
}

// Every token of the text used to be kept before parsing began: 10 MiB of punctuators took
// 495 MiB. The text is now tokenised as it is read.
TEST(SDLParser, HoldsAFewTokensWhateverTheText)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t queryFields;
    };
    // Two million punctuators make a parser that stores its tokens exceed the bound by far, while
    // one that reads as it goes holds the same few as for a short text.
    std::string flood(2'000'000, '|');
    const Case cases[] = {
        {"punctuators in a definition passed over", "scalar S\ndirective @d on A " + flood + "\ntype Query { a: Int }", 1},
        {"a schema after a flood of types", [] {
             // The schema definition stands after 20,000 types, so the parser cannot know the root
             // while it reads them. The lambda is called on the spot to build the text inside the
             // table. The expected 2 is the number of fields in Root.
             std::string text;
             for (int i = 0; i < 20000; ++i)
                 text += "type T" + std::to_string(i) + " { f: Int }\n";
             return text + "type Root { a: Int b: Int }\nschema { query: Root }";
         }(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDLParser::Measures measures;
        auto roots = parseSDL(c.text, &measures);
        EXPECT_EQ(roots.query.size(), c.queryFields);
        // The bound is on tokens held at one time. It says nothing about the fields and types kept
        // from the definitions already read.
        EXPECT_LE(measures.mostTokensHeld, 2u);
    }
    // A flood that is no schema fails at its first token, not after reading the rest.
    SDLParser::Measures measures;
    // The measures are passed by pointer so that they can still be read after the parser has
    // thrown.
    EXPECT_TRUE(syntaxErrorOf([&] { parseSDL("type Query " + std::string(2'000'000, '!'), &measures); }));
    EXPECT_LE(measures.mostTokensHeld, 2u);
}

TEST(SDLParser, KeepsDescriptions)
{
    // An empty block string gives an empty description, while a field with no string before it
    // gives nullopt; the two must stay apart. The block description is indented by 4 and 6, so
    // "users." keeps two blanks.
    auto roots = parseText("type Query {\n  \"\"\"\n    Lists\n      users.\n  \"\"\"\n  users(\"How many\" first: Int, \"\"\"\"\"\" after: String): [User]\n  bare: Int\n}");
    ASSERT_EQ(roots.query.size(), 2u);
    EXPECT_EQ(roots.query[0].description, "Lists\n  users.");
    ASSERT_EQ(roots.query[0].arguments.size(), 2u);
    EXPECT_EQ(roots.query[0].arguments[0].description, "How many");
    EXPECT_EQ(roots.query[0].arguments[1].description, "");
    EXPECT_EQ(roots.query[1].description, std::nullopt);
}

TEST(SDLParser, FaultsAndWhereTheyAre)
{
    struct Case {
        const char* name;
        std::string text;
        Position at;
    };
    // The place is normally that of the first token that does not fit: in "type { a: Int }" the
    // brace at column 6 stands where a name is due. If the text ends too early there is no such
    // token, and the place of the last one read is given instead: "type Query { a: Int" reports
    // the Int at column 17, and a lone "extend" reports itself at 1:1.
    const Case cases[] = {
        {"a type without a name", "type { a: Int }", {1, 6}},
        {"a field without a colon", "type Query {\n  a Int\n}", {2, 5}},
        {"a field without a type", "type Query { a: }", {1, 17}},
        {"an unclosed list type", "type Query { a: [Int }", {1, 22}},
        {"a list type closed twice", "type Query { a: [Int]] }", {1, 22}},
        {"fields without a closing brace", "type Query { a: Int", {1, 17}},
        {"arguments without a closing parenthesis", "type Query { a(x: Int", {1, 19}},
        {"an unknown definition", "type Query { a: Int }\nquery { a }", {2, 1}},
        {"a description with nothing after it", "type Query { a: Int }\n\"lonely\"", {2, 1}},
        {"extend with nothing after it", "extend", {1, 1}},
        {"extend of a description", "extend \"d\" type Query { a: Int }", {1, 8}},
        {"a closing brace with no opening in a passed-over definition", "enum E { A } }\ntype Query { a: Int }", {1, 14}},
        {"mismatched brackets in directive arguments", "type Query { a: Int @d(x: [1}) }", {1, 29}},
        {"directive arguments never closed", "type Query { a: Int @d(x: 1", {1, 27}},
        {"a missing default value", "type Query { a(x: Int = ): Int }", {1, 25}},
        {"a schema definition without braces", "schema @d\ntype Query { a: Int }", {2, 1}},
        {"a schema entry without a type name", "schema { query: }", {1, 17}},
        {"implements without a name", "type Query implements { a: Int }", {1, 23}},
        {"a directive without a name", "type Query @ { a: Int }", {1, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional is compared with a plain Position, so a text that parses without an error
        // fails here as well.
        EXPECT_EQ(syntaxErrorOf([&] { parseText(c.text); }), c.at);
    }
}

// Bounds: a hostile text ends in an error or a result, quickly, without deep recursion.
TEST(SDLParser, BoundsNestingAndSize)
{
    // Depth 2 gives "type Query { a: [[Int]] }". The brackets balance at each depth, so an error
    // can come only from the nesting limit.
    auto nestedType = [](std::size_t depth) {
        return "type Query { a: " + std::string(depth, '[') + "Int" + std::string(depth, ']') + " }";
    };
    auto roots = parseText(nestedType(SDLParser::maxNesting));
    ASSERT_EQ(roots.query.size(), 1u);
    // Each list level is kept as one wrapper, so at the limit none may be lost. One level more
    // must be an error and not a shortened type.
    EXPECT_EQ(roots.query[0].type.wrappers.size(), SDLParser::maxNesting);
    EXPECT_TRUE(syntaxErrorOf([&] { parseText(nestedType(SDLParser::maxNesting + 1)); }));

    // Builds nested empty lists as a default value. Values have the same limit as types, tested on
    // both sides of it in the same way.
    auto nestedDefault = [](std::size_t depth) {
        return "type Query { a(x: In = " + std::string(depth, '[') + std::string(depth, ']') + "): Int }";
    };
    EXPECT_FALSE(syntaxErrorOf([&] { parseText(nestedDefault(SDLParser::maxNesting)); }));
    EXPECT_TRUE(syntaxErrorOf([&] { parseText(nestedDefault(SDLParser::maxNesting + 1)); }));

    // Passed-over definitions count their nesting; deep levels cost nothing but the loop.
    std::string deepEnum = "enum E " + std::string(200'000, '{') + std::string(200'000, '}') + " type Query { a: Int }";
    EXPECT_EQ(fieldTexts(parseText(deepEnum).query), (std::vector<std::string>{"a:Int"}));
    // This text would be refused for its missing end anyway. What matters is that the error
    // arrives before 200,000 levels of type could use up the stack.
    EXPECT_TRUE(syntaxErrorOf([&] { parseText("type Query { a: " + std::string(200'000, '[')); }));

    // Fills a text to exactly the permitted size. The schema is 28 characters long and replaces 28
    // blanks, so the length stays the same and the text must still parse. The one blank added
    // afterwards takes it over the limit.
    std::string atCap(SDLParser::maxTextBytes, ' ');
    atCap.replace(0, 28, "type Query { hello: String }");
    EXPECT_EQ(fieldTexts(parseText(atCap).query), (std::vector<std::string>{"hello:String"}));
    atCap += ' ';
    std::string message;
    // The size is refused at 1:1 although the text starts with a good definition, so the place
    // stands for the text as a whole. The call goes to tokenizeSDL, which shows that the limit
    // holds there and not just in the parser.
    EXPECT_EQ(syntaxErrorOf([&] { tokenizeSDL(atCap); }, &message), (Position{1, 1}));
    EXPECT_NE(message.find("larger than 10 MB"), std::string::npos);
}

}
}
