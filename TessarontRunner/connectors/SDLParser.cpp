// The schema-language tokeniser and the parser of root fields. Both run in loops over the text or
// the tokens: nesting is counted (and bounded), never followed by recursion.
#include "TessarontRunner/connectors/SDLParser.h"

#include "foundation/text/HexDigits.h"
#include "foundation/text/UTF8.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <deque>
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

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameContinue(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isNumberPart(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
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

// Walks the text once, keeping the line and the column (in Unicode scalars) of the next character.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    // The next token; none at the end of the text.
    std::optional<Token> next()
    {
        if (m_text.size() > SDLParser::maxTextBytes)
            throw SDLParser::SyntaxError(1, 1, "the text is larger than 10 MB.");
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c == ' ' || c == '\t' || c == ',') {
                advance(1);
            } else if (c == '\n' || c == '\r') {
                lineBreak();
            } else if (c == '#') {
                skipComment();
            } else if (c == '\xEF' && m_text.substr(m_at, 3) == "\xEF\xBB\xBF") { // U+FEFF
                m_at += 3;
                ++m_column;
            } else if (isNameStart(c)) {
                return name();
            } else if ((c >= '0' && c <= '9') || c == '-') {
                return number();
            } else if (c == '"') {
                return m_text.substr(m_at, 3) == "\"\"\"" ? blockString() : string();
            } else if (c == '.') {
                if (m_text.substr(m_at, 3) != "...")
                    fail("a lone or double dot is not a token.");
                Token token = here(Kind::punctuator, "...");
                advance(3);
                return token;
            } else if (std::string_view("!$&():=@[]{|}").find(c) != std::string_view::npos) {
                Token token = here(Kind::punctuator, std::string(1, c));
                advance(1);
                return token;
            } else {
                fail("this character starts no token.");
            }
        }
        return std::nullopt;
    }

private:
    [[noreturn]] void fail(std::string_view problem) const { throw SDLParser::SyntaxError(m_line, m_column, problem); }

    Token here(Kind kind, std::string text) const { return Token{kind, std::move(text), m_line, m_column}; }

    // Moves over count ASCII characters on the current line.
    void advance(std::size_t count)
    {
        m_at += count;
        m_column += static_cast<std::uint32_t>(count);
    }

    // A line feed, a carriage return, or the two together.
    void lineBreak()
    {
        if (m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n')
            ++m_at;
        ++m_at;
        ++m_line;
        m_column = 1;
    }

    // Appends the scalar at m_at (not a line end) to out, an invalid sequence as U+FFFD.
    void takeScalar(std::string& out)
    {
        unsigned char byte = static_cast<unsigned char>(m_text[m_at]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            advance(1);
            return;
        }
        std::size_t length = 0;
        char32_t scalar = UTF8::decodeScalar(m_text, m_at, length);
        if (scalar == UTF8::replacement)
            out.append(UTF8::replacementText);
        else
            out.append(m_text.substr(m_at, length));
        m_at += length;
        ++m_column;
    }

    // Appends the characters up to the next double quote, backslash or line end (or the text's
    // end) in one piece, an invalid UTF-8 sequence as U+FFFD.
    void takeRun(std::string& out)
    {
        std::size_t start = m_at;
        std::uint32_t scalars = 0;
        while (m_at < m_text.size()) {
            unsigned char byte = static_cast<unsigned char>(m_text[m_at]);
            if (byte < 0x80) {
                if (byte == '"' || byte == '\\' || byte == '\n' || byte == '\r')
                    break;
                ++m_at;
                ++scalars;
                continue;
            }
            std::size_t length = 0;
            if (UTF8::decodeScalar(m_text, m_at, length) == UTF8::replacement) {
                out.append(m_text.substr(start, m_at - start));
                out.append(UTF8::replacementText);
                start = m_at + length;
            }
            m_at += length;
            ++scalars;
        }
        out.append(m_text.substr(start, m_at - start));
        m_column += scalars;
    }

    void skipComment()
    {
        while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r') {
            // Continuation bytes belong to the scalar already counted.
            if ((static_cast<unsigned char>(m_text[m_at]) & 0xC0) != 0x80)
                ++m_column;
            ++m_at;
        }
    }

    Token name()
    {
        std::size_t end = m_at + 1;
        while (end < m_text.size() && isNameContinue(m_text[end]))
            ++end;
        Token token = here(Kind::name, std::string(m_text.substr(m_at, end - m_at)));
        advance(end - m_at);
        return token;
    }

    Token number()
    {
        Token token = here(Kind::number, {});
        std::size_t end = m_at + 1;
        while (end < m_text.size() && isNumberPart(m_text[end]))
            ++end;
        advance(end - m_at);
        return token;
    }

    Token string()
    {
        Token token = here(Kind::string, {});
        advance(1);
        for (;;) {
            if (m_at >= m_text.size() || m_text[m_at] == '\n' || m_text[m_at] == '\r')
                fail("a string runs to the end of its line.");
            char c = m_text[m_at];
            if (c == '"') {
                advance(1);
                return token;
            }
            if (c != '\\') {
                takeRun(token.text);
                continue;
            }
            if (m_at + 1 >= m_text.size())
                fail("a string runs to the end of the text.");
            char escape = m_text[m_at + 1];
            static constexpr std::string_view escapes = "\"/\\bfnrt";
            static constexpr std::string_view meanings = "\"/\\\b\f\n\r\t";
            if (auto which = escapes.find(escape); which != std::string_view::npos) {
                token.text += meanings[which];
                advance(2);
            } else if (escape == 'u') {
                advance(2);
                unicodeEscape(token.text);
            } else {
                fail("a string holds an unknown escape.");
            }
        }
    }

    // The four characters after a backslash and u. A high surrogate escaped right before a low
    // one makes the pair's scalar; any other surrogate, or four characters that are no
    // hexadecimal number, give nothing.
    void unicodeEscape(std::string& out)
    {
        auto four = [this]() -> int {
            int value = 0;
            bool hex = true;
            for (int k = 0; k < 4; ++k) {
                if (m_at >= m_text.size() || m_text[m_at] == '\n' || m_text[m_at] == '\r')
                    fail("a string runs to the end of its line.");
                int digit = hexDigitValue(m_text[m_at]);
                hex = hex && digit >= 0;
                value = value * 16 + (digit >= 0 ? digit : 0);
                if (static_cast<unsigned char>(m_text[m_at]) < 0x80) {
                    advance(1);
                } else {
                    std::string ignored;
                    takeScalar(ignored);
                }
            }
            return hex ? value : -1;
        };
        int value = four();
        if (value < 0 || (value >= 0xDC00 && value <= 0xDFFF))
            return;
        if (value < 0xD800 || value > 0xDBFF) {
            appendScalar(out, static_cast<char32_t>(value));
            return;
        }
        if (m_text.substr(m_at, 2) != "\\u")
            return;
        std::size_t at = m_at;
        std::uint32_t column = m_column;
        advance(2);
        int low = four();
        if (low >= 0xDC00 && low <= 0xDFFF) {
            appendScalar(out, 0x10000 + ((static_cast<char32_t>(value) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
            return;
        }
        // Not a pair: the second escape stands on its own.
        m_at = at;
        m_column = column;
    }

    Token blockString()
    {
        Token token = here(Kind::string, {});
        advance(3);
        if (fastBlockString(token.text))
            return token;
        std::string raw;
        for (;;) {
            if (m_at >= m_text.size())
                fail("a block string has no end.");
            char c = m_text[m_at];
            if (c == '"' && m_text.substr(m_at, 3) == "\"\"\"") {
                advance(3);
                break;
            }
            if (c == '\\' && m_text.substr(m_at, 4) == "\\\"\"\"") {
                raw += "\"\"\"";
                advance(4);
            } else if (c == '\n' || c == '\r') {
                raw += c;
                if (c == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n')
                    raw += '\n';
                lineBreak();
            } else if (c == '"' || c == '\\') {
                raw += c;
                advance(1);
            } else {
                takeRun(raw);
            }
        }
        token.text = blockStringValue(raw);
        return token;
    }

    // The usual block string, plain ASCII with line feeds alone and no escaped triple quote,
    // read straight from the text in two passes over its lines. False, having moved nothing, for
    // any other.
    bool fastBlockString(std::string& value)
    {
        std::size_t end = m_text.find("\"\"\"", m_at);
        if (end == std::string_view::npos || (end > m_at && m_text[end - 1] == '\\'))
            return false;
        std::string_view body = m_text.substr(m_at, end - m_at);
        if (!isPlainASCII(body) || body.find('\r') != std::string_view::npos)
            return false;

        constexpr std::size_t none = std::string_view::npos;
        std::size_t common = none, first = none, last = 0, index = 0, lastStart = 0;
        for (std::size_t start = 0;; ++index) {
            std::size_t stop = body.find('\n', start);
            std::string_view line = body.substr(start, (stop == none ? body.size() : stop) - start);
            std::size_t indent = 0;
            while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t'))
                ++indent;
            if (indent < line.size()) {
                if (index > 0 && indent < common)
                    common = indent;
                if (first == none)
                    first = index;
                last = index;
            }
            if (stop == none) {
                lastStart = start;
                break;
            }
            start = stop + 1;
        }
        if (first != none) {
            value.reserve(body.size());
            std::size_t start = 0;
            for (std::size_t i = 0; i <= last; ++i) {
                std::size_t stop = body.find('\n', start);
                if (i >= first) {
                    std::string_view line = body.substr(start, (stop == none ? body.size() : stop) - start);
                    if (i > first)
                        value += '\n';
                    if (i > 0 && common != none)
                        line.remove_prefix(std::min(common, line.size()));
                    value.append(line);
                }
                start = stop + 1;
            }
        }
        m_at = end + 3;
        m_line += static_cast<std::uint32_t>(index);
        m_column = index == 0 ? m_column + static_cast<std::uint32_t>(body.size() + 3)
                              : static_cast<std::uint32_t>(body.size() - lastStart + 4);
        return true;
    }

    static bool isPlainASCII(std::string_view text)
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

    std::string_view m_text;
    std::size_t m_at = 0;
    std::uint32_t m_line = 1;
    std::uint32_t m_column = 1;
};

constexpr std::array<std::string_view, 9> definitionKeywords = {
    "type", "input", "enum", "interface", "union", "scalar", "directive", "schema", "extend"};

bool isDefinitionKeyword(const Token& token)
{
    return token.kind == Kind::name &&
           std::find(definitionKeywords.begin(), definitionKeywords.end(), token.text) != definitionKeywords.end();
}

// Tokens as the grammar asks for them, read from the text on demand; at most two are held.
class TokenStream {
public:
    explicit TokenStream(std::string_view text) : m_tokenizer(text) {}

    // The token ahead tokens from here (0 or 1); none past the end.
    const Token* peek(std::size_t ahead = 0)
    {
        while (m_held.size() <= ahead && !m_ended) {
            auto token = m_tokenizer.next();
            if (!token) {
                m_ended = true;
                break;
            }
            m_held.push_back(std::move(*token));
            m_mostHeld = std::max(m_mostHeld, m_held.size());
        }
        return ahead < m_held.size() ? &m_held[ahead] : nullptr;
    }
    // Takes the next token (there is one).
    Token take()
    {
        peek();
        Token token = std::move(m_held.front());
        m_held.pop_front();
        m_lastLine = token.line;
        m_lastColumn = token.column;
        return token;
    }
    // Where a fault is told: the next token, else the last one taken.
    std::pair<std::uint32_t, std::uint32_t> position()
    {
        if (const Token* next = peek())
            return {next->line, next->column};
        return {m_lastLine, m_lastColumn};
    }
    std::size_t mostHeld() const { return m_mostHeld; }

private:
    Tokenizer m_tokenizer;
    std::deque<Token> m_held;
    bool m_ended = false;
    std::size_t m_mostHeld = 0;
    std::uint32_t m_lastLine = 1;
    std::uint32_t m_lastColumn = 1;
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
            const Token& keyword = *m_stream.peek();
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
    [[noreturn]] void fail(std::string_view problem)
    {
        auto [line, column] = m_stream.position();
        throw SDLParser::SyntaxError(line, column, problem);
    }

    bool atEnd() { return m_stream.peek() == nullptr; }
    void skip() { m_stream.take(); }
    bool peekKind(Kind kind, std::size_t ahead = 0)
    {
        const Token* token = m_stream.peek(ahead);
        return token && token->kind == kind;
    }
    bool peekName(std::string_view text) { return peekKind(Kind::name) && m_stream.peek()->text == text; }
    bool peekPunctuator(std::string_view text)
    {
        return peekKind(Kind::punctuator) && m_stream.peek()->text == text;
    }

    std::string takeName()
    {
        if (!peekKind(Kind::name))
            fail("a name is expected here.");
        return m_stream.take().text;
    }

    void expect(std::string_view punctuator, std::string_view problem)
    {
        if (!peekPunctuator(punctuator))
            fail(problem);
        skip();
    }

    // Passes over a description, keeping it in description when given.
    void takeDescription(std::optional<std::string>* description)
    {
        if (!peekKind(Kind::string))
            return;
        Token token = m_stream.take();
        if (description)
            *description = std::move(token.text);
    }

    void typeDefinition()
    {
        std::string name = takeName();
        if (peekName("implements")) {
            skip();
            if (peekPunctuator("&"))
                skip();
            takeName();
            while (peekPunctuator("&")) {
                skip();
                takeName();
            }
        }
        directives();
        if (!peekPunctuator("{"))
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
        while (!peekPunctuator("}")) {
            if (atEnd())
                fail("a type's fields have no closing brace.");
            Field field;
            takeDescription(fields ? &field.description : nullptr);
            std::string name = takeName();
            if (fields)
                field.name = std::move(name);
            if (peekPunctuator("(")) {
                skip();
                while (!peekPunctuator(")")) {
                    if (atEnd())
                        fail("a field's arguments have no closing parenthesis.");
                    argument(fields ? &field.arguments : nullptr);
                }
                skip();
            }
            expect(":", "a colon is expected here.");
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
        std::string name = takeName();
        if (arguments)
            argument.name = std::move(name);
        expect(":", "a colon is expected here.");
        typeReference(arguments ? &argument.type : nullptr);
        if (peekPunctuator("=")) {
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
        while (peekPunctuator("[")) {
            if (++lists > SDLParser::maxNesting)
                fail("a type is nested too deeply.");
            skip();
        }
        std::string name = takeName();
        std::vector<TypeRef::Wrapper> wrappers;
        // Collected innermost first, then turned around.
        if (peekPunctuator("!")) {
            skip();
            wrappers.push_back(TypeRef::Wrapper::nonNull);
        }
        for (; lists > 0; --lists) {
            expect("]", "a closing bracket is expected here.");
            wrappers.push_back(TypeRef::Wrapper::list);
            if (peekPunctuator("!")) {
                skip();
                wrappers.push_back(TypeRef::Wrapper::nonNull);
            }
        }
        if (!type)
            return;
        std::reverse(wrappers.begin(), wrappers.end());
        type->name = std::move(name);
        type->wrappers = std::move(wrappers);
    }

    // Whether one of them is @deprecated.
    bool directives()
    {
        bool deprecated = false;
        while (peekPunctuator("@")) {
            skip();
            deprecated = takeName() == "deprecated" || deprecated;
            if (peekPunctuator("("))
                skipBalanced();
        }
        return deprecated;
    }

    void defaultValue()
    {
        if (peekPunctuator("[") || peekPunctuator("{")) {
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
            const Token& token = *m_stream.peek();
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
        if (!peekPunctuator("{")) {
            if (!extended)
                fail("a schema definition needs braces.");
            return;
        }
        m_sawSchema = true;
        skip();
        while (!peekPunctuator("}")) {
            if (atEnd())
                fail("a schema definition has no closing brace.");
            std::string operation = takeName();
            expect(":", "a colon is expected here.");
            std::string root = takeName();
            if (operation == "query")
                m_queryName = std::move(root);
            else if (operation == "mutation")
                m_mutationName = std::move(root);
        }
        skip();
    }

    // Passes over a definition this parser does not read, up to the next definition at depth zero.
    void skipDefinition()
    {
        std::size_t depth = 0;
        while (!atEnd()) {
            const Token& token = *m_stream.peek();
            if (depth == 0 && isDefinitionKeyword(token))
                return;
            if (depth == 0 && token.kind == Kind::string) {
                const Token* after = m_stream.peek(1);
                if (after && isDefinitionKeyword(*after))
                    return;
            }
            const Token& current = *m_stream.peek();
            if (current.kind == Kind::punctuator) {
                if (current.text == "{" || current.text == "(") {
                    ++depth;
                } else if (current.text == "}" || current.text == ")") {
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
    Tokenizer tokenizer(text);
    std::vector<Token> tokens;
    while (auto token = tokenizer.next())
        tokens.push_back(std::move(*token));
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
