// The schema-language tokeniser and the parser of root fields. Both run in loops over the text or
// the tokens: nesting is counted (and bounded), never followed by recursion.
#include "TessarontRunner/connectors/SDLParser.h"

#include "foundation/text/HexDigits.h"
#include "foundation/text/UTF8.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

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

    std::vector<Token> run()
    {
        if (m_text.size() > SDLParser::maxTextBytes)
            throw SDLParser::SyntaxError(1, 1, "the text is larger than 10 MB.");
        std::vector<Token> tokens;
        // Schema texts hold about one token per twenty bytes.
        tokens.reserve(m_text.size() / 16 + 16);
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
                tokens.push_back(name());
            } else if ((c >= '0' && c <= '9') || c == '-') {
                tokens.push_back(number());
            } else if (c == '"') {
                tokens.push_back(m_text.substr(m_at, 3) == "\"\"\"" ? blockString() : string());
            } else if (c == '.') {
                if (m_text.substr(m_at, 3) != "...")
                    fail("a lone or double dot is not a token.");
                tokens.push_back(here(Kind::punctuator, "..."));
                advance(3);
            } else if (std::string_view("!$&():=@[]{|}").find(c) != std::string_view::npos) {
                tokens.push_back(here(Kind::punctuator, std::string(1, c)));
                advance(1);
            } else {
                fail("this character starts no token.");
            }
        }
        return tokens;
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

// The grammar over the token list; the parser's index moves as tokens are taken.
class Grammar {
public:
    explicit Grammar(SDLParser& parser) : m_tokens(parser.tokens), m_index(parser.index) {}

    GraphQLTools::RootFields run()
    {
        while (!atEnd()) {
            if (peekKind(Kind::string))
                ++m_index;
            bool extended = peekName("extend");
            if (extended)
                ++m_index;
            if (atEnd())
                fail("a definition is missing.");
            const Token& keyword = m_tokens[m_index];
            if (keyword.kind != Kind::name)
                fail("a definition is expected here.");
            if (keyword.text == "type") {
                ++m_index;
                typeDefinition();
            } else if (keyword.text == "schema") {
                ++m_index;
                schemaDefinition(extended);
            } else if (isDefinitionKeyword(keyword) && keyword.text != "extend") {
                ++m_index;
                skipDefinition();
            } else {
                fail("a definition is expected here.");
            }
        }
        GraphQLTools::RootFields roots;
        auto take = [this](const std::optional<std::string>& name) {
            std::vector<Field> fields;
            auto found = name ? m_bodies.find(*name) : m_bodies.end();
            if (found == m_bodies.end())
                return fields;
            for (std::size_t body : found->second) {
                m_index = body;
                fieldList(&fields);
            }
            m_index = m_tokens.size();
            return fields;
        };
        // A schema definition names the roots; without one they are Query and Mutation.
        roots.query = take(m_sawSchema ? m_queryName : std::optional<std::string>("Query"));
        roots.mutation = take(m_sawSchema ? m_mutationName : std::optional<std::string>("Mutation"));
        return roots;
    }

private:
    [[noreturn]] void fail(std::string_view problem) const
    {
        if (m_tokens.empty())
            throw SDLParser::SyntaxError(1, 1, problem);
        const Token& at = m_tokens[std::min(m_index, m_tokens.size() - 1)];
        throw SDLParser::SyntaxError(at.line, at.column, problem);
    }

    bool atEnd() const { return m_index >= m_tokens.size(); }
    bool peekKind(Kind kind) const { return !atEnd() && m_tokens[m_index].kind == kind; }
    bool peekName(std::string_view text) const { return peekKind(Kind::name) && m_tokens[m_index].text == text; }
    bool peekPunctuator(std::string_view text) const
    {
        return peekKind(Kind::punctuator) && m_tokens[m_index].text == text;
    }

    const std::string& takeName()
    {
        if (!peekKind(Kind::name))
            fail("a name is expected here.");
        return m_tokens[m_index++].text;
    }

    void expect(std::string_view punctuator, std::string_view problem)
    {
        if (!peekPunctuator(punctuator))
            fail(problem);
        ++m_index;
    }

    // Passes over a description, copying it into description when given (copies, not moves:
    // one type may be both roots).
    void takeDescription(std::optional<std::string>* description)
    {
        if (!peekKind(Kind::string))
            return;
        if (description)
            *description = m_tokens[m_index].text;
        ++m_index;
    }

    void typeDefinition()
    {
        std::string name = takeName();
        if (peekName("implements")) {
            ++m_index;
            if (peekPunctuator("&"))
                ++m_index;
            takeName();
            while (peekPunctuator("&")) {
                ++m_index;
                takeName();
            }
        }
        directives();
        if (!peekPunctuator("{"))
            return;
        // Checked now, built at the end for the roots alone: most types are no root, and a
        // schema definition after them may name any type a root.
        m_bodies[name].push_back(m_index);
        fieldList(nullptr);
    }

    // The field definitions from "{" to "}", appended to fields when given, else only checked.
    void fieldList(std::vector<Field>* fields)
    {
        ++m_index;
        while (!peekPunctuator("}")) {
            if (atEnd())
                fail("a type's fields have no closing brace.");
            Field field;
            takeDescription(fields ? &field.description : nullptr);
            const std::string& name = takeName();
            if (fields)
                field.name = name;
            if (peekPunctuator("(")) {
                ++m_index;
                while (!peekPunctuator(")")) {
                    if (atEnd())
                        fail("a field's arguments have no closing parenthesis.");
                    argument(fields ? &field.arguments : nullptr);
                }
                ++m_index;
            }
            expect(":", "a colon is expected here.");
            typeReference(fields ? &field.type : nullptr);
            directives();
            if (fields)
                fields->push_back(std::move(field));
        }
        ++m_index;
    }

    // One argument definition, appended to arguments when given and not deprecated: the
    // introspection query asks for arguments without includeDeprecated, so an endpoint never
    // lists a deprecated one, and leaving it out here too keeps the tools of a schema the same
    // whichever way it was read.
    void argument(std::vector<Argument>* arguments)
    {
        Argument argument;
        takeDescription(arguments ? &argument.description : nullptr);
        const std::string& name = takeName();
        if (arguments)
            argument.name = name;
        expect(":", "a colon is expected here.");
        typeReference(arguments ? &argument.type : nullptr);
        if (peekPunctuator("=")) {
            ++m_index;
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
            ++m_index;
        }
        const std::string& name = takeName();
        std::vector<TypeRef::Wrapper> wrappers;
        // Collected innermost first, then turned around.
        if (peekPunctuator("!")) {
            ++m_index;
            wrappers.push_back(TypeRef::Wrapper::nonNull);
        }
        for (; lists > 0; --lists) {
            expect("]", "a closing bracket is expected here.");
            wrappers.push_back(TypeRef::Wrapper::list);
            if (peekPunctuator("!")) {
                ++m_index;
                wrappers.push_back(TypeRef::Wrapper::nonNull);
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
        while (peekPunctuator("@")) {
            ++m_index;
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
        ++m_index;
    }

    // From an opening bracket to the one that closes it, each closing matching its opening.
    void skipBalanced()
    {
        std::vector<char> open;
        do {
            if (atEnd())
                fail("a bracket is never closed.");
            const Token& token = m_tokens[m_index];
            if (token.kind != Kind::punctuator) {
                ++m_index;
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
            ++m_index;
        } while (!open.empty());
    }

    void schemaDefinition(bool extended)
    {
        m_sawSchema = true;
        directives();
        // An extension may add directives alone.
        if (!peekPunctuator("{")) {
            if (!extended)
                fail("a schema definition needs braces.");
            return;
        }
        ++m_index;
        while (!peekPunctuator("}")) {
            if (atEnd())
                fail("a schema definition has no closing brace.");
            std::string operation = takeName();
            expect(":", "a colon is expected here.");
            const std::string& root = takeName();
            if (operation == "query")
                m_queryName = root;
            else if (operation == "mutation")
                m_mutationName = root;
        }
        ++m_index;
    }

    // Passes over a definition this parser does not read, up to the next definition at depth zero.
    void skipDefinition()
    {
        std::size_t depth = 0;
        while (!atEnd()) {
            const Token& token = m_tokens[m_index];
            if (depth == 0 && (isDefinitionKeyword(token) ||
                               (token.kind == Kind::string && m_index + 1 < m_tokens.size() &&
                                isDefinitionKeyword(m_tokens[m_index + 1]))))
                return;
            if (token.kind == Kind::punctuator) {
                if (token.text == "{" || token.text == "(") {
                    ++depth;
                } else if (token.text == "}" || token.text == ")") {
                    if (depth == 0)
                        fail("a closing bracket has no opening.");
                    --depth;
                }
            }
            ++m_index;
        }
    }

    std::vector<Token>& m_tokens;
    std::size_t& m_index;
    // Where the field lists of each type begin (the index of their "{"), in order.
    std::unordered_map<std::string, std::vector<std::size_t>> m_bodies;
    std::optional<std::string> m_queryName;
    std::optional<std::string> m_mutationName;
    bool m_sawSchema = false;
};

}

std::vector<SDLParser::Token> tokenizeSDL(std::string_view text)
{
    return Tokenizer(text).run();
}

GraphQLTools::RootFields parseSDL(SDLParser& parser)
{
    return Grammar(parser).run();
}

}
