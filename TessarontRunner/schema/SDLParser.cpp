// The schema-language tokeniser and the parser of root fields. Both run in loops over the text or
// the tokens: nesting is counted (and bounded), never followed by recursion.
//
// Tokens are views into the text that carry only where they start: a string's value is worked out
// only when the parser keeps it (the descriptions of the root fields and their arguments), and a
// line and column only when a fault is told, so passing over the many types that are no root
// costs one look at each byte.
#include "TessarontRunner/schema/SDLParser.h"

#include "foundation/text/HexDigits.h"
#include "foundation/text/UTF8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace tessaront {

SDLParser::SyntaxError::SyntaxError(std::uint32_t line, std::uint32_t column, std::string_view problem)
    : Error(fmt::format("Line {}, column {}: {}", line, column, problem)), m_line(line), m_column(column)
{
}

namespace {

using Token = SDLParser::Token;
using Kind = SDLParser::Token::Kind;
using GraphQLTools::Argument;
using GraphQLTools::Field;
using GraphQLTools::TypeRef;

// What each byte may be to the scanner.
enum CharClass : std::uint8_t {
    nameStart = 1,
    nameContinue = 2,
    numberPart = 4,
    punctuator = 8,
    // Ends a run of plain characters inside a string: a quote, a backslash, a line end.
    stringStop = 16,
    // Space, tab, comma, line end: passed over between tokens.
    ignored = 32,
};

constexpr std::array<std::uint8_t, 256> charClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= nameStart | nameContinue;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= nameStart | nameContinue;
    classes['_'] |= nameStart | nameContinue;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= nameContinue | numberPart;
    for (char c : std::string_view("+-.eE"))
        classes[static_cast<unsigned char>(c)] |= numberPart;
    for (char c : std::string_view("!$&():=@[]{|}"))
        classes[static_cast<unsigned char>(c)] |= punctuator;
    for (char c : std::string_view("\"\\\n\r"))
        classes[static_cast<unsigned char>(c)] |= stringStop;
    for (char c : std::string_view(" \t,\n\r"))
        classes[static_cast<unsigned char>(c)] |= ignored;
    return classes;
}();

bool isA(char c, CharClass which)
{
    return (charClasses[static_cast<unsigned char>(c)] & which) != 0;
}

struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

// Lines and columns (in Unicode scalars) counted forward through the text; a line ends at a line
// feed, a carriage return or the two together.
class PositionCounter {
public:
    explicit PositionCounter(std::string_view text) : m_text(text) {}

    // The position of the byte at offset, which is not before the last one asked for.
    Position at(std::size_t offset)
    {
        while (m_at < offset && m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c == '\n' || (c == '\r' && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != '\n'))) {
                ++m_position.line;
                m_position.column = 1;
                ++m_at;
            } else if (c == '\r') {
                // The line feed after it ends the line.
                ++m_at;
            } else {
                std::size_t length = 1;
                if (static_cast<unsigned char>(c) >= 0x80)
                    UTF8::decodeScalar(m_text, m_at, length);
                m_at += length;
                ++m_position.column;
            }
        }
        return m_position;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    Position m_position;
};

[[noreturn]] void failAt(std::string_view text, std::size_t offset, std::string_view problem)
{
    Position position = PositionCounter(text).at(offset);
    throw SDLParser::SyntaxError(position.line, position.column, problem);
}

// A token as the scanner finds it: its kind, where it starts, and its characters as written (a
// string's between its quotes).
struct Lexeme {
    Kind kind = Kind::name;
    bool block = false;
    std::uint32_t offset = 0;
    std::string_view text;

    bool isPunctuator(char c) const { return kind == Kind::punctuator && text.size() == 1 && text[0] == c; }
    bool isName(std::string_view name) const { return kind == Kind::name && text == name; }
};

// Finds the tokens of the text one after another, checking each as the tokeniser's rules say, but
// keeping neither values nor positions.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text)
    {
        if (m_text.size() > SDLParser::maxTextBytes)
            throw SDLParser::SyntaxError(1, 1, "the text is larger than 10 MB.");
    }

    // The next token; false at the end of the text.
    bool next(Lexeme& lexeme)
    {
        // The place is kept in a local while bytes are passed over, not in the member.
        const char* text = m_text.data();
        const std::size_t size = m_text.size();
        std::size_t at = m_at;
        while (at < size) {
            char c = text[at];
            std::uint8_t classes = charClasses[static_cast<unsigned char>(c)];
            if (classes & ignored) {
                ++at;
                continue;
            }
            m_at = at;
            if (classes & nameStart) {
                std::size_t end = at + 1;
                while (end < size && isA(text[end], nameContinue))
                    ++end;
                make(lexeme, Kind::name, end);
                return true;
            }
            if (classes & punctuator) {
                make(lexeme, Kind::punctuator, at + 1);
                return true;
            }
            if (c == '"') {
                lexeme = startsWith(at, "\"\"\"") ? blockString() : string();
                return true;
            }
            if ((c >= '0' && c <= '9') || c == '-') {
                std::size_t end = at + 1;
                while (end < size && isA(text[end], numberPart))
                    ++end;
                make(lexeme, Kind::number, end);
                lexeme.text = {};
                return true;
            }
            if (c == '#') {
                while (at < size && text[at] != '\n' && text[at] != '\r')
                    ++at;
            } else if (c == '.') {
                if (!startsWith(at, "..."))
                    fail("a lone or double dot is not a token.");
                make(lexeme, Kind::punctuator, at + 3);
                return true;
            } else if (startsWith(at, "\xEF\xBB\xBF")) { // U+FEFF
                at += 3;
            } else {
                fail("this character starts no token.");
            }
        }
        m_at = at;
        return false;
    }

private:
    [[noreturn]] void fail(std::string_view problem) const { failAt(m_text, m_at, problem); }

    bool startsWith(std::size_t at, std::string_view prefix) const
    {
        return m_text.size() - at >= prefix.size() && std::memcmp(m_text.data() + at, prefix.data(), prefix.size()) == 0;
    }

    // The token from here to end, which the scanner moves past; written field by field where it
    // goes.
    void make(Lexeme& lexeme, Kind kind, std::size_t end)
    {
        lexeme.kind = kind;
        lexeme.block = false;
        lexeme.offset = static_cast<std::uint32_t>(m_at);
        lexeme.text = std::string_view(m_text.data() + m_at, end - m_at);
        m_at = end;
    }

    // A quoted string on one line. Its escapes are checked here; their meaning is taken only when
    // the value is.
    Lexeme string()
    {
        std::size_t start = m_at++;
        const std::size_t size = m_text.size();
        for (;;) {
            std::size_t at = m_at;
            while (at < size && !isA(m_text[at], stringStop))
                ++at;
            m_at = at;
            if (m_at >= size || m_text[m_at] == '\n' || m_text[m_at] == '\r')
                fail("a string runs to the end of its line.");
            if (m_text[m_at] == '"')
                break;
            // A backslash.
            if (m_at + 1 >= size)
                fail("a string runs to the end of the text.");
            char escape = m_text[m_at + 1];
            if (std::string_view("\"/\\bfnrt").find(escape) != std::string_view::npos) {
                m_at += 2;
            } else if (escape == 'u') {
                m_at += 2;
                // Four characters of any kind but a line end, hexadecimal or not.
                for (int k = 0; k < 4; ++k) {
                    if (m_at >= size || m_text[m_at] == '\n' || m_text[m_at] == '\r')
                        fail("a string runs to the end of its line.");
                    std::size_t length = 1;
                    if (static_cast<unsigned char>(m_text[m_at]) >= 0x80)
                        UTF8::decodeScalar(m_text, m_at, length);
                    m_at += length;
                }
            } else {
                fail("a string holds an unknown escape.");
            }
        }
        Lexeme lexeme{Kind::string, false, static_cast<std::uint32_t>(start), m_text.substr(start + 1, m_at - start - 1)};
        ++m_at;
        return lexeme;
    }

    // A triple-quoted string, which ends at the first triple quote without a backslash before it.
    Lexeme blockString()
    {
        std::size_t start = m_at;
        std::size_t body = m_at + 3;
        std::size_t from = body;
        for (;;) {
            const void* found = from < m_text.size() ? std::memchr(m_text.data() + from, '"', m_text.size() - from) : nullptr;
            if (!found) {
                m_at = m_text.size();
                fail("a block string has no end.");
            }
            std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data());
            if (!startsWith(quote, "\"\"\"")) {
                from = quote + 1;
            } else if (quote > body && m_text[quote - 1] == '\\') {
                from = quote + 3;
            } else {
                m_at = quote + 3;
                return Lexeme{Kind::string, true, static_cast<std::uint32_t>(start), m_text.substr(body, quote - body)};
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

void appendScalar(std::string& out, char32_t scalar)
{
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

bool isPlainASCII(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Calls visit(index, line) for each line of text; a line ends at a line feed, a carriage return
// or the two together.
template <class Visit>
void forEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0, index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        visit(index++, text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    visit(index, text.substr(start));
}

// The block string value: line ends made line feeds, the common indentation of every line but
// the first (blank lines aside) removed, leading and trailing blank lines dropped. Two passes
// over the raw text, nothing held per line.
std::string blockStringValue(std::string_view raw)
{
    constexpr std::size_t none = std::string_view::npos;
    std::size_t common = none, first = none, last = 0;
    forEachLine(raw, [&](std::size_t index, std::string_view line) {
        std::size_t indent = line.find_first_not_of(" \t");
        if (indent == none)
            return;
        if (index > 0 && indent < common)
            common = indent;
        if (first == none)
            first = index;
        last = index;
    });
    std::string value;
    if (first == none)
        return value;
    value.reserve(raw.size());
    forEachLine(raw, [&](std::size_t index, std::string_view line) {
        if (index < first || index > last)
            return;
        if (index > first)
            value += '\n';
        if (index > 0 && common != none)
            line.remove_prefix(std::min(common, line.size()));
        value.append(line);
    });
    return value;
}

// Appends the characters of text from at up to the next double quote, backslash or line end (or
// the end) in one piece, an invalid UTF-8 sequence as U+FFFD; returns where it stopped.
std::size_t appendRun(std::string_view text, std::size_t at, std::string& out)
{
    std::size_t start = at;
    while (at < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (isA(static_cast<char>(byte), stringStop))
                break;
            ++at;
            continue;
        }
        std::size_t length = 0;
        if (UTF8::decodeScalar(text, at, length) == UTF8::replacement) {
            out.append(text.substr(start, at - start));
            out.append(UTF8::replacementText);
            start = at + length;
        }
        at += length;
    }
    out.append(text.substr(start, at - start));
    return at;
}

// The value of a quoted string's body, which the scanner checked: escapes replaced, invalid UTF-8
// as U+FFFD.
std::string quotedValue(std::string_view body)
{
    std::string value;
    if (body.find('\\') == std::string_view::npos && isPlainASCII(body)) {
        value.assign(body);
        return value;
    }
    std::size_t at = 0;
    // The four characters after a backslash and u, as a number; -1 when they are no hexadecimal
    // number.
    auto four = [&]() -> int {
        int number = 0;
        bool hex = true;
        for (int k = 0; k < 4; ++k) {
            int digit = hexDigitValue(body[at]);
            hex = hex && digit >= 0;
            number = number * 16 + (digit >= 0 ? digit : 0);
            std::size_t length = 1;
            if (static_cast<unsigned char>(body[at]) >= 0x80)
                UTF8::decodeScalar(body, at, length);
            at += length;
        }
        return hex ? number : -1;
    };
    while (at < body.size()) {
        if (body[at] != '\\') {
            at = appendRun(body, at, value);
            continue;
        }
        char escape = body[at + 1];
        static constexpr std::string_view escapes = "\"/\\bfnrt";
        static constexpr std::string_view meanings = "\"/\\\b\f\n\r\t";
        at += 2;
        if (auto which = escapes.find(escape); which != std::string_view::npos) {
            value += meanings[which];
            continue;
        }
        // \u: a high surrogate escaped right before a low one makes the pair's scalar; any other
        // surrogate, or four characters that are no hexadecimal number, give nothing.
        int high = four();
        if (high < 0 || (high >= 0xDC00 && high <= 0xDFFF))
            continue;
        if (high < 0xD800 || high > 0xDBFF) {
            appendScalar(value, static_cast<char32_t>(high));
            continue;
        }
        if (body.substr(at, 2) != "\\u")
            continue;
        std::size_t second = at;
        at += 2;
        int low = four();
        if (low >= 0xDC00 && low <= 0xDFFF) {
            appendScalar(value, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
            continue;
        }
        // Not a pair: the second escape stands on its own.
        at = second;
    }
    return value;
}

// The value of a block string's body: the escaped triple quote made a triple quote, invalid UTF-8
// as U+FFFD, then the indentation rules.
std::string blockValue(std::string_view body)
{
    if (body.find("\\\"\"\"") == std::string_view::npos && isPlainASCII(body))
        return blockStringValue(body);
    std::string raw;
    raw.reserve(body.size());
    std::size_t at = 0;
    while (at < body.size()) {
        char c = body[at];
        if (c == '\\' && body.substr(at, 4) == "\\\"\"\"") {
            raw += "\"\"\"";
            at += 4;
        } else if (isA(c, stringStop)) {
            raw += c;
            ++at;
        } else {
            at = appendRun(body, at, raw);
        }
    }
    return blockStringValue(raw);
}

std::string valueOf(const Lexeme& lexeme)
{
    return lexeme.block ? blockValue(lexeme.text) : quotedValue(lexeme.text);
}

bool isDefinitionKeyword(const Lexeme& token)
{
    if (token.kind != Kind::name)
        return false;
    switch (token.text.size()) {
    case 4:
        return token.text == "type" || token.text == "enum";
    case 5:
        return token.text == "input" || token.text == "union";
    case 6:
        return token.text == "scalar" || token.text == "schema" || token.text == "extend";
    case 9:
        return token.text == "interface" || token.text == "directive";
    default:
        return false;
    }
}

// Tokens as the grammar asks for them, read from the text on demand; at most two are held.
class TokenStream {
public:
    explicit TokenStream(std::string_view text) : m_text(text), m_scanner(text) {}

    // The token ahead tokens from here (0 or 1); none past the end.
    const Lexeme* peek(std::size_t ahead = 0)
    {
        while (m_count <= ahead && !m_ended) {
            if (!m_scanner.next(m_held[(m_first + m_count) % 2])) {
                m_ended = true;
                break;
            }
            ++m_count;
            m_mostHeld = std::max(m_mostHeld, m_count);
        }
        return ahead < m_count ? &m_held[(m_first + ahead) % 2] : nullptr;
    }
    // Takes the next token (there is one).
    Lexeme take()
    {
        peek();
        Lexeme token = m_held[m_first];
        m_first = (m_first + 1) % 2;
        --m_count;
        m_lastOffset = token.offset;
        return token;
    }
    // Fails at the next token, else at the last one taken.
    [[noreturn]] void fail(std::string_view problem)
    {
        const Lexeme* next = peek();
        failAt(m_text, next ? next->offset : m_lastOffset, problem);
    }
    std::size_t mostHeld() const { return m_mostHeld; }

private:
    std::string_view m_text;
    Scanner m_scanner;
    std::array<Lexeme, 2> m_held;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    bool m_ended = false;
    std::size_t m_mostHeld = 0;
    std::uint32_t m_lastOffset = 0;
};

// Which root types' fields one pass of the grammar keeps.
struct RootNames {
    std::optional<std::string> query;
    std::optional<std::string> mutation;
};

// One pass of the grammar over the text, keeping the fields of the types named in wanted.
class Grammar {
public:
    Grammar(std::string_view text, RootNames wanted) : m_stream(text), m_wanted(std::move(wanted)) {}

    void run()
    {
        while (!atEnd()) {
            if (peekKind(Kind::string))
                skip();
            bool extended = peekName("extend");
            if (extended)
                skip();
            if (atEnd())
                fail("a definition is missing.");
            const Lexeme& keyword = *m_stream.peek();
            if (keyword.kind != Kind::name)
                fail("a definition is expected here.");
            if (keyword.text == "type") {
                skip();
                typeDefinition();
            } else if (keyword.text == "schema") {
                skip();
                schemaDefinition(extended);
            } else if (isDefinitionKeyword(keyword) && keyword.text != "extend") {
                skip();
                skipDefinition();
            } else {
                fail("a definition is expected here.");
            }
        }
    }

    // The roots as the text names them: a schema definition's, else Query and Mutation.
    RootNames roots() const
    {
        if (m_sawSchema)
            return {m_queryName, m_mutationName};
        return {"Query", "Mutation"};
    }
    const RootNames& wanted() const { return m_wanted; }
    GraphQLTools::RootFields takeFields() { return std::move(m_fields); }
    std::size_t mostTokensHeld() const { return m_stream.mostHeld(); }

private:
    [[noreturn]] void fail(std::string_view problem) { m_stream.fail(problem); }

    bool atEnd() { return m_stream.peek() == nullptr; }
    void skip() { m_stream.take(); }
    bool peekKind(Kind kind, std::size_t ahead = 0)
    {
        const Lexeme* token = m_stream.peek(ahead);
        return token && token->kind == kind;
    }
    bool peekName(std::string_view text)
    {
        const Lexeme* token = m_stream.peek();
        return token && token->isName(text);
    }
    bool peekPunctuator(char c)
    {
        const Lexeme* token = m_stream.peek();
        return token && token->isPunctuator(c);
    }

    std::string_view takeName()
    {
        if (!peekKind(Kind::name))
            fail("a name is expected here.");
        return m_stream.take().text;
    }

    void expect(char punctuator, std::string_view problem)
    {
        if (!peekPunctuator(punctuator))
            fail(problem);
        skip();
    }

    // Passes over a description, keeping its value in description when given.
    void takeDescription(std::optional<std::string>* description)
    {
        if (!peekKind(Kind::string))
            return;
        Lexeme token = m_stream.take();
        if (description)
            *description = valueOf(token);
    }

    void typeDefinition()
    {
        std::string_view name = takeName();
        if (peekName("implements")) {
            skip();
            if (peekPunctuator('&'))
                skip();
            takeName();
            while (peekPunctuator('&')) {
                skip();
                takeName();
            }
        }
        directives();
        if (!peekPunctuator('{'))
            return;
        // Only the roots' fields are kept: most types are no root.
        bool query = m_wanted.query == name;
        bool mutation = m_wanted.mutation == name;
        if (!query && !mutation) {
            fieldList(nullptr);
            return;
        }
        std::vector<Field> fields;
        fieldList(&fields);
        if (query && mutation)
            m_fields.query.insert(m_fields.query.end(), fields.begin(), fields.end());
        auto& into = mutation ? m_fields.mutation : m_fields.query;
        into.insert(into.end(), std::make_move_iterator(fields.begin()), std::make_move_iterator(fields.end()));
    }

    // The field definitions from "{" to "}", appended to fields when given, else only checked.
    void fieldList(std::vector<Field>* fields)
    {
        skip();
        while (!peekPunctuator('}')) {
            if (atEnd())
                fail("a type's fields have no closing brace.");
            Field field;
            takeDescription(fields ? &field.description : nullptr);
            std::string_view name = takeName();
            if (fields)
                field.name = name;
            if (peekPunctuator('(')) {
                skip();
                while (!peekPunctuator(')')) {
                    if (atEnd())
                        fail("a field's arguments have no closing parenthesis.");
                    argument(fields ? &field.arguments : nullptr);
                }
                skip();
            }
            expect(':', "a colon is expected here.");
            typeReference(fields ? &field.type : nullptr);
            directives();
            if (fields)
                fields->push_back(std::move(field));
        }
        skip();
    }

    // One argument definition, appended to arguments when given and not deprecated: the
    // introspection query asks for arguments without includeDeprecated, so an endpoint never
    // lists a deprecated one, and leaving it out here too keeps the tools of a schema the same
    // whichever way it was read.
    void argument(std::vector<Argument>* arguments)
    {
        Argument argument;
        takeDescription(arguments ? &argument.description : nullptr);
        std::string_view name = takeName();
        if (arguments)
            argument.name = name;
        expect(':', "a colon is expected here.");
        typeReference(arguments ? &argument.type : nullptr);
        if (peekPunctuator('=')) {
            skip();
            defaultValue();
        }
        bool deprecated = directives();
        if (arguments && !deprecated)
            arguments->push_back(std::move(argument));
    }

    // Name, or [ reference ], each optionally followed by "!", stored in type when given: the
    // brackets are counted, not followed by recursion.
    void typeReference(TypeRef* type)
    {
        std::size_t lists = 0;
        while (peekPunctuator('[')) {
            if (++lists > SDLParser::maxNesting)
                fail("a type is nested too deeply.");
            skip();
        }
        std::string_view name = takeName();
        // Collected innermost first, then turned around; only for a type that is kept.
        std::vector<TypeRef::Wrapper> wrappers;
        auto wrap = [&](TypeRef::Wrapper wrapper) {
            if (type)
                wrappers.push_back(wrapper);
        };
        if (peekPunctuator('!')) {
            skip();
            wrap(TypeRef::Wrapper::nonNull);
        }
        for (; lists > 0; --lists) {
            expect(']', "a closing bracket is expected here.");
            wrap(TypeRef::Wrapper::list);
            if (peekPunctuator('!')) {
                skip();
                wrap(TypeRef::Wrapper::nonNull);
            }
        }
        if (!type)
            return;
        std::reverse(wrappers.begin(), wrappers.end());
        type->name = name;
        type->wrappers = std::move(wrappers);
    }

    // Whether one of them is @deprecated.
    bool directives()
    {
        bool deprecated = false;
        while (peekPunctuator('@')) {
            skip();
            deprecated = takeName() == "deprecated" || deprecated;
            if (peekPunctuator('('))
                skipBalanced();
        }
        return deprecated;
    }

    void defaultValue()
    {
        if (peekPunctuator('[') || peekPunctuator('{')) {
            skipBalanced();
            return;
        }
        if (atEnd() || peekKind(Kind::punctuator))
            fail("a default value is expected here.");
        skip();
    }

    // From an opening bracket to the one that closes it, each closing matching its opening.
    void skipBalanced()
    {
        std::vector<char> open;
        do {
            if (atEnd())
                fail("a bracket is never closed.");
            const Lexeme& token = *m_stream.peek();
            if (token.kind != Kind::punctuator) {
                skip();
                continue;
            }
            char c = token.text[0];
            if (c == '(' || c == '[' || c == '{') {
                if (open.size() >= SDLParser::maxNesting)
                    fail("brackets are nested too deeply.");
                open.push_back(c == '(' ? ')' : c == '[' ? ']' : '}');
            } else if (c == ')' || c == ']' || c == '}') {
                if (open.empty() || open.back() != c)
                    fail("a closing bracket does not match its opening.");
                open.pop_back();
            }
            skip();
        } while (!open.empty());
    }

    void schemaDefinition(bool extended)
    {
        directives();
        // An extension may add directives alone (extend schema @link(…), the first line of many
        // federated schemas); it names no roots, so the default roots still apply.
        if (!peekPunctuator('{')) {
            if (!extended)
                fail("a schema definition needs braces.");
            return;
        }
        m_sawSchema = true;
        skip();
        while (!peekPunctuator('}')) {
            if (atEnd())
                fail("a schema definition has no closing brace.");
            std::string_view operation = takeName();
            expect(':', "a colon is expected here.");
            std::string_view root = takeName();
            if (operation == "query")
                m_queryName = std::string(root);
            else if (operation == "mutation")
                m_mutationName = std::string(root);
        }
        skip();
    }

    // Passes over a definition this parser does not read, up to the next definition at depth zero.
    void skipDefinition()
    {
        std::size_t depth = 0;
        while (!atEnd()) {
            const Lexeme& token = *m_stream.peek();
            if (depth == 0 && isDefinitionKeyword(token))
                return;
            if (depth == 0 && token.kind == Kind::string) {
                const Lexeme* after = m_stream.peek(1);
                if (after && isDefinitionKeyword(*after))
                    return;
            }
            const Lexeme& current = *m_stream.peek();
            if (current.kind == Kind::punctuator) {
                char c = current.text[0];
                if (c == '{' || c == '(') {
                    ++depth;
                } else if (c == '}' || c == ')') {
                    if (depth == 0)
                        fail("a closing bracket has no opening.");
                    --depth;
                }
            }
            skip();
        }
    }

    TokenStream m_stream;
    const RootNames m_wanted;
    GraphQLTools::RootFields m_fields;
    std::optional<std::string> m_queryName;
    std::optional<std::string> m_mutationName;
    bool m_sawSchema = false;
};

}

std::vector<SDLParser::Token> tokenizeSDL(std::string_view text)
{
    Scanner scanner(text);
    PositionCounter positions(text);
    std::vector<Token> tokens;
    Lexeme lexeme;
    while (scanner.next(lexeme)) {
        Position position = positions.at(lexeme.offset);
        std::string value = lexeme.kind == Kind::string ? valueOf(lexeme) : std::string(lexeme.text);
        tokens.push_back(Token{lexeme.kind, std::move(value), position.line, position.column});
    }
    return tokens;
}

GraphQLTools::RootFields parseSDL(std::string_view text, SDLParser::Measures* measures)
{
    // The roots are known only at the end (a schema definition may come last): the first pass
    // keeps the fields of Query and Mutation, and a second one runs only when the text names
    // other roots. Each pass holds a few tokens at a time, never the text's token list.
    Grammar first(text, {"Query", "Mutation"});
    first.run();
    std::size_t mostHeld = first.mostTokensHeld();
    RootNames roots = first.roots();
    GraphQLTools::RootFields fields;
    if (roots.query == first.wanted().query && roots.mutation == first.wanted().mutation) {
        fields = first.takeFields();
    } else {
        Grammar second(text, roots);
        second.run();
        mostHeld = std::max(mostHeld, second.mostTokensHeld());
        fields = second.takeFields();
    }
    if (measures)
        measures->mostTokensHeld = mostHeld;
    return fields;
}

}
