// JSONReader: the one reader of JSON text. It checks a text once under the rules every reader of
// ours keeps (UTF-8 only, at most maxJSONDepth levels, finite numbers, nothing after the value) and
// offers the result as a read-only document: the runner's parseJSON builds its JSON value from it,
// and the record coder reads wire records from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

// Texts nest at most this deep; deeper input is refused rather than risking the stack.
inline constexpr std::size_t maxJSONDepth = 512;

// Why a text could not be read.
struct JSONReadFailure {
    enum class Reason {
        notJSON,        // not a JSON text: bad syntax, not UTF-8, empty, text after the value
        tooDeep,        // arrays and objects nested deeper than maxJSONDepth
        numberTooLarge, // a number beyond the range of a double
    };
    Reason reason = Reason::notJSON;
    // The first byte (counted from 1) that cannot continue a JSON text; one past the end when
    // the text ends too early; 0 when no place is known.
    std::size_t byte = 0;

    // A sentence naming the fault and its place, never quoting the text, which may hold a secret.
    std::string message() const;
};

class JSONDocument;

// How many bytes past a text's end the reader may look at (and never use). A text whose buffer
// goes on for at least this many bytes is read where it lies; any other is first copied whole into
// a buffer of the reader's, which for a document of many MiB is that much more memory held.
inline constexpr std::size_t jsonReadPadding = 64;

// Whether the jsonReadPadding bytes after a text's end belong to its buffer.
enum class JSONTextPadding { unknown, readable };

// readable when text's string has room for jsonReadPadding more bytes.
JSONTextPadding paddingOf(const std::string& text);
// Gives text that room, moving it once when it lacks it.
void reserveJSONPadding(std::string& text);

// A read-only view of one value inside a JSONDocument, valid while the document lives. Asking a
// node of one kind for the payload of another is a bug.
class JSONNode {
public:
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }

    bool boolean() const;
    // Always finite.
    double number() const;
    // The number's exact value when it was written as an integer (no point, no exponent) within
    // the 64-bit signed range; none otherwise.
    std::optional<std::int64_t> integer() const;
    std::string_view string() const;
    std::vector<JSONNode> elements() const;
    // The members in byte order of their keys; of a repeated key only the last one written, as
    // when each member is assigned in turn.
    std::vector<std::pair<std::string_view, JSONNode>> members() const;

private:
    friend class JSONDocument;
    friend struct JSONNodeAccess;
    using Storage = std::array<std::uint64_t, 2>;
    explicit JSONNode(Storage storage) : m_storage(storage) {}

    // The parser's own handle of the value, kept opaque so that its header stays out of ours.
    Storage m_storage;
};

// A JSON text read and checked once. Move-only; its nodes point into it.
class JSONDocument {
public:
    // The document of text, or why it is none. A leading UTF-8 byte order mark is skipped. A text
    // whose padding is readable is read where it lies instead of being copied first.
    static std::optional<JSONDocument> read(std::string_view text, JSONReadFailure& failure,
                                            JSONTextPadding padding = JSONTextPadding::unknown);

    JSONDocument(JSONDocument&&) noexcept;
    JSONDocument& operator=(JSONDocument&&) noexcept;
    ~JSONDocument();

    JSONNode root() const;

private:
    struct State;
    explicit JSONDocument(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

}
