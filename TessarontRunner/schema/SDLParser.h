// SDLParser: reads a GraphQL schema file far enough to list the fields, with their arguments,
// descriptions and types, of the query root and the mutation root; every other definition is
// passed over without being understood. The text is bounded in size and nesting, and nothing
// recurses on it.
#pragma once

#include "TessarontRunner/schema/GraphQLTools.h"
#include "foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

// The parser's constants, tokens and failure; parseSDL reads a text.
class SDLParser {
public:
    // The largest schema text read, the cap of every schema document.
    static constexpr std::size_t maxTextBytes = 10'485'760;
    // The deepest nesting of brackets in a type reference, a default value or a directive's
    // arguments.
    static constexpr std::size_t maxNesting = 512;

    struct Token {
        enum class Kind : std::uint8_t { name, string, punctuator, number };
        Kind kind;
        // A name's text, a string's value, a punctuator's characters; empty for a number, whose
        // value is not kept.
        std::string text;
        // Where the token starts: 1-based line and column (columns count Unicode scalars).
        std::uint32_t line = 0;
        std::uint32_t column = 0;
    };

    // The text is not a schema this parser reads. It says where and what went wrong, never
    // quoting the text itself; users see only the fixed message of GraphQLTools::toolsFromSDL.
    class SyntaxError : public Error {
    public:
        SyntaxError(std::uint32_t line, std::uint32_t column, std::string_view problem);

        std::uint32_t line() const noexcept { return m_line; }
        std::uint32_t column() const noexcept { return m_column; }
        std::string_view typeName() const noexcept override { return "SDLParser.SyntaxError"; }

    private:
        std::uint32_t m_line;
        std::uint32_t m_column;
    };

    // What a parse held, for tests that check its bounds.
    struct Measures {
        // The most tokens held at once: the text is tokenised as it is read.
        std::size_t mostTokensHeld = 0;
    };
};

// The tokens of a schema text. Throws SDLParser::SyntaxError (a character no token starts with,
// an unterminated string, a bad escape, a text over maxTextBytes).
std::vector<SDLParser::Token> tokenizeSDL(std::string_view text);

// The query root's and the mutation root's fields. The text is tokenised as the grammar reads it,
// so memory stays a small multiple of the text whatever it holds. Throws SDLParser::SyntaxError
// at the first token (or character) that is wrong; no partial result.
GraphQLTools::RootFields parseSDL(std::string_view text, SDLParser::Measures* measures = nullptr);

}
