// Reading JSON through simdjson's document parser, and building the runner's JSON value from it.
#include "foundation/json/JSONReader.h"

#include "foundation/json/JSON.h"
#include "foundation/json/JSONSyntax.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <type_traits>

namespace tessaront {

namespace {

namespace dom = simdjson::dom;

static_assert(std::is_trivially_copyable_v<dom::element> && sizeof(dom::element) == 2 * sizeof(std::uint64_t),
              "a node keeps the parser's element as two words");

static_assert(jsonReadPadding >= simdjson::SIMDJSON_PADDING, "the padding the parser reads past a text");

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// A parser holds buffers of about fifteen times the largest text it has read, of which only what
// a text fills is ever touched. Each thread keeps one for texts up to this size, so that neither
// the many small texts of a run (event lines, messages) nor a document of a few hundred KiB to
// a MiB or two (a tool listing, a job's result) pays for setting one up: that takes a fifth of
// reading a MiB, most of it in the heap's work on the large blocks. A parser grown past it is
// dropped after its text, as it would hold tens of MiB for the rest of the thread.
constexpr std::size_t keptParserCapacity = std::size_t{2} << 20;
constexpr std::size_t firstParserCapacity = 4096;

thread_local std::unique_ptr<dom::parser> keptParser;

// An object's member as the parser holds it, before its value is built; its key points into the
// parser's string buffer.
struct PendingMember {
    std::string_view key;
    dom::element value;
};
// The members of the objects being built, innermost last. Kept by each thread between texts, so
// that a text's objects add nothing to the heap's work.
thread_local std::vector<PendingMember> keptPending;

std::unique_ptr<dom::parser> takeParser() {
    if (keptParser)
        return std::move(keptParser);
    auto parser = std::make_unique<dom::parser>();
    if (parser->allocate(firstParserCapacity, maxJSONDepth) != simdjson::SUCCESS)
        return nullptr;
    return parser;
}

void returnParser(std::unique_ptr<dom::parser> parser) {
    if (parser && !keptParser && parser->capacity() <= keptParserCapacity)
        keptParser = std::move(parser);
}

// Byte order, as std::string_view compares, with the usual first-byte difference decided
// without a call.
bool keyBefore(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}

// Puts the entries from begin to end in the byte order of their keys (keyOf gives an entry's
// key), keeping the last of each run of equal keys, as when each member is assigned in turn;
// returns the end of those kept. Entries in order already (a canonical text) are only looked at,
// and the usual small object is sorted in place, without a buffer from the heap.
template <class Iterator, class KeyOf>
Iterator inKeyOrder(Iterator begin, Iterator end, KeyOf keyOf) {
    auto before = [&](const auto& a, const auto& b) { return keyBefore(keyOf(a), keyOf(b)); };
    if (std::adjacent_find(begin, end, [&](const auto& a, const auto& b) { return !before(a, b); }) == end)
        return end;
    if (end - begin > 24) {
        std::stable_sort(begin, end, before);
    } else {
        for (auto at = begin + 1; at < end; ++at) {
            auto moving = *at;
            auto to = at;
            for (; to != begin && before(moving, *(to - 1)); --to)
                *to = *(to - 1);
            *to = moving;
        }
    }
    auto kept = begin;
    for (auto at = begin; at != end; ++at) {
        if (std::next(at) != end && keyOf(*std::next(at)) == keyOf(*at))
            continue;
        *kept++ = *at;
    }
    return kept;
}

// Where integer literals beyond 64 bits end, each gets ".0" appended, so that simdjson (which
// refuses such integers) reads them as the nearest double, as a number with a point is read.
std::string widenIntegers(std::string_view text, const std::vector<std::size_t>& ends) {
    std::string widened;
    widened.reserve(text.size() + 2 * ends.size());
    std::size_t from = 0;
    for (std::size_t end : ends) {
        widened.append(text.substr(from, end - from));
        widened += ".0";
        from = end;
    }
    widened.append(text.substr(from));
    return widened;
}

JSONReadFailure::Reason reasonOf(simdjson::error_code error) {
    return error == simdjson::DEPTH_ERROR ? JSONReadFailure::Reason::tooDeep : JSONReadFailure::Reason::notJSON;
}

// The root of text as parser reads it, or why there is none. A leading UTF-8 byte order mark is
// skipped.
// into is the document to read into; none for the parser's own.
std::optional<dom::element> readWith(dom::parser* parser, dom::document* into, std::string_view text,
                                     JSONTextPadding padding, JSONReadFailure& failure) {
    std::size_t skipped = 0;
    if (text.starts_with(byteOrderMark)) {
        text.remove_prefix(byteOrderMark.size());
        skipped = byteOrderMark.size();
    }
    auto placed = [&](JSONReadFailure found) -> std::optional<dom::element> {
        if (found.byte > 0)
            found.byte += skipped;
        failure = found;
        return std::nullopt;
    };
    if (!parser)
        return placed({JSONReadFailure::Reason::notJSON, 0});
    dom::element root;
    bool copy = padding != JSONTextPadding::readable;
    auto error = (into ? parser->parse_into_document(*into, text.data(), text.size(), copy)
                       : parser->parse(text.data(), text.size(), copy))
                     .get(root);
    if (!error)
        return root;

    // The fast parser tells only that the text is not JSON (or holds integers it does not take):
    // the plain walk finds the place, or the integers to widen.
    auto check = JSONSyntax::check(text, maxJSONDepth);
    if (check.failure)
        return placed(*check.failure);
    if (error == simdjson::NUMBER_ERROR && !check.wideIntegerEnds.empty()) {
        std::string widened = widenIntegers(text, check.wideIntegerEnds);
        error = (into ? parser->parse_into_document(*into, widened.data(), widened.size())
                      : parser->parse(widened.data(), widened.size()))
                    .get(root);
        if (!error)
            return root;
    }
    // The two readers disagree; the text is refused all the same.
    return placed({reasonOf(error), 0});
}

// Whether a text is read by a parser of its own rather than the thread's.
bool isLarge(std::string_view text) {
    return text.size() > keptParserCapacity;
}

// A large text read by a parser of its own, into a document of the caller's: the parser is
// dropped as soon as it has read the text, so that only the document (the tape and the strings)
// stays while the text is used, not the parser's four bytes for each token's place or its copy of
// the text, and the thread's small parser is kept for the small texts that follow.
std::optional<dom::element> readLarge(dom::document& into, std::string_view text, JSONTextPadding padding,
                                      JSONReadFailure& failure) {
    auto parser = std::make_unique<dom::parser>();
    if (parser->allocate(text.size(), maxJSONDepth) != simdjson::SUCCESS)
        parser.reset();
    return readWith(parser.get(), &into, text, padding, failure);
}

dom::element elementOf(const std::array<std::uint64_t, 2>& storage) {
    return std::bit_cast<dom::element>(storage);
}

}

// The reader's own way into a node.
struct JSONNodeAccess {
    static dom::element element(const JSONNode& node) { return elementOf(node.m_storage); }
};

// Builds the runner's JSON value from the parser's document, each value constructed in the place
// where it stays, of its own kind from the start: no value is moved, destroyed or changed from
// null on the way.
struct JSONBuilder {
    // The parser counts children up to this value; at it, the count says "this many or more".
    static constexpr std::size_t countedChildren = 0xFFFFFF;

    template <class Container>
    static std::size_t childCount(Container container) {
        std::size_t count = container.size();
        if (count < countedChildren)
            return count;
        count = 0;
        for ([[maybe_unused]] auto child : container)
            ++count;
        return count;
    }

    using Pending = PendingMember;
    using PendingMembers = std::vector<PendingMember>;

    // Where a value goes: each calls JSON's constructor with the given arguments in its place.
    struct ArraySlot {
        JSON::Array& elements;
        template <class Argument>
        JSON& operator()(Argument&& argument) const {
            return elements.emplace_back(std::forward<Argument>(argument));
        }
    };
    struct MemberSlot {
        std::vector<JSONObject::value_type>& members;
        std::string_view key;
        template <class Argument>
        JSON& operator()(Argument&& argument) const {
            return members
                .emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Argument>(argument)))
                .second;
        }
    };
    struct RootSlot {
        std::optional<JSON>& value;
        template <class Argument>
        JSON& operator()(Argument&& argument) const {
            return value.emplace(std::forward<Argument>(argument));
        }
    };

    // Recursion is bounded: the parser refused anything nested deeper than maxJSONDepth.
    template <class Slot>
    static void place(dom::element element, const Slot& slot, PendingMembers& pending) {
        switch (element.type()) {
        case dom::element_type::ARRAY:
            fillArray(*slot(JSON::Array()).arrayValue(), element.get_array().value_unsafe(), pending);
            return;
        case dom::element_type::OBJECT:
            fillObject(slot(JSON::Object()).objectValue()->m_members, element.get_object().value_unsafe(), pending);
            return;
        case dom::element_type::STRING:
            slot(element.get_string().value_unsafe());
            return;
        case dom::element_type::INT64:
            slot(static_cast<double>(element.get_int64().value_unsafe()));
            return;
        case dom::element_type::UINT64:
            slot(static_cast<double>(element.get_uint64().value_unsafe()));
            return;
        case dom::element_type::DOUBLE:
            slot(element.get_double().value_unsafe());
            return;
        case dom::element_type::BOOL:
            slot(element.get_bool().value_unsafe());
            return;
        case dom::element_type::NULL_VALUE:
            slot(nullptr);
            return;
        }
    }

    static void fillArray(JSON::Array& elements, dom::array array, PendingMembers& pending) {
        elements.reserve(childCount(array));
        ArraySlot slot{elements};
        for (dom::element child : array)
            place(child, slot, pending);
    }

    static void fillObject(std::vector<JSONObject::value_type>& members, dom::object object, PendingMembers& pending) {
        // The members are put in key order as the parser's views, before any is built: sorting
        // built members would move their keys and values about.
        std::size_t first = pending.size();
        for (dom::key_value_pair member : object)
            pending.push_back({member.key, member.value});
        auto begin = pending.begin() + static_cast<std::ptrdiff_t>(first);
        pending.erase(inKeyOrder(begin, pending.end(), [](const Pending& member) { return member.key; }), pending.end());
        std::size_t last = pending.size();
        members.reserve(last - first);
        // Nested objects use the entries past last and leave them as they found them.
        for (std::size_t i = first; i < last; ++i) {
            Pending member = pending[i];
            place(member.value, MemberSlot{members, member.key}, pending);
        }
        pending.resize(first);
    }

    static std::optional<JSON> build(dom::element root) {
        PendingMembers& pending = keptPending;
        std::optional<JSON> value;
        place(root, RootSlot{value}, pending);
        return value;
    }
};

std::string JSONReadFailure::message() const {
    std::string place = byte > 0 ? " (at byte " + std::to_string(byte) + ")" : "";
    switch (reason) {
    case Reason::tooDeep:
        return "The JSON text nests deeper than " + std::to_string(maxJSONDepth) + " levels" + place + ".";
    case Reason::numberTooLarge:
        return "The JSON text holds a number too large to read" + place + ".";
    case Reason::notJSON:
        break;
    }
    return "The text is not valid JSON" + place + ".";
}

struct JSONDocument::State {
    // The thread's parser, whose own document holds a small text's reading; none for a large text.
    std::unique_ptr<dom::parser> parser;
    // A large text's reading.
    dom::document document;
    dom::element root;

    ~State() { returnParser(std::move(parser)); }
};

JSONDocument::JSONDocument(std::unique_ptr<State> state) : m_state(std::move(state)) {}
JSONDocument::JSONDocument(JSONDocument&&) noexcept = default;
JSONDocument& JSONDocument::operator=(JSONDocument&&) noexcept = default;
JSONDocument::~JSONDocument() = default;

JSONTextPadding paddingOf(const std::string& text) {
    return text.capacity() - text.size() >= jsonReadPadding ? JSONTextPadding::readable : JSONTextPadding::unknown;
}

void reserveJSONPadding(std::string& text) {
    if (paddingOf(text) != JSONTextPadding::readable)
        text.reserve(text.size() + jsonReadPadding);
}

std::optional<JSONDocument> JSONDocument::read(std::string_view text, JSONReadFailure& failure, JSONTextPadding padding) {
    auto state = std::make_unique<State>();
    std::optional<dom::element> root;
    if (isLarge(text)) {
        root = readLarge(state->document, text, padding, failure);
    } else {
        state->parser = takeParser();
        root = readWith(state->parser.get(), nullptr, text, padding, failure);
    }
    if (!root)
        return std::nullopt;
    state->root = *root;
    return JSONDocument(std::move(state));
}

JSONNode JSONDocument::root() const {
    return JSONNode(std::bit_cast<JSONNode::Storage>(m_state->root));
}

JSONNode::Kind JSONNode::kind() const {
    switch (elementOf(m_storage).type()) {
    case dom::element_type::ARRAY:
        return Kind::array;
    case dom::element_type::OBJECT:
        return Kind::object;
    case dom::element_type::STRING:
        return Kind::string;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return Kind::number;
    case dom::element_type::BOOL:
        return Kind::boolean;
    case dom::element_type::NULL_VALUE:
        break;
    }
    return Kind::null;
}

bool JSONNode::boolean() const {
    assert(kind() == Kind::boolean);
    return elementOf(m_storage).get_bool().value_unsafe();
}

double JSONNode::number() const {
    assert(kind() == Kind::number);
    dom::element element = elementOf(m_storage);
    switch (element.type()) {
    case dom::element_type::INT64:
        return static_cast<double>(element.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return static_cast<double>(element.get_uint64().value_unsafe());
    default:
        return element.get_double().value_unsafe();
    }
}

std::optional<std::int64_t> JSONNode::integer() const {
    dom::element element = elementOf(m_storage);
    if (element.type() != dom::element_type::INT64)
        return std::nullopt;
    return element.get_int64().value_unsafe();
}

std::string_view JSONNode::string() const {
    assert(kind() == Kind::string);
    return elementOf(m_storage).get_string().value_unsafe();
}

std::vector<JSONNode> JSONNode::elements() const {
    assert(kind() == Kind::array);
    std::vector<JSONNode> nodes;
    dom::array array = elementOf(m_storage).get_array().value_unsafe();
    nodes.reserve(array.size());
    for (dom::element element : array)
        nodes.push_back(JSONNode(std::bit_cast<Storage>(element)));
    return nodes;
}

std::vector<std::pair<std::string_view, JSONNode>> JSONNode::members() const {
    assert(kind() == Kind::object);
    std::vector<std::pair<std::string_view, JSONNode>> members;
    dom::object object = elementOf(m_storage).get_object().value_unsafe();
    members.reserve(object.size());
    for (dom::key_value_pair member : object)
        members.emplace_back(member.key, JSONNode(std::bit_cast<Storage>(member.value)));
    members.erase(inKeyOrder(members.begin(), members.end(), [](const auto& member) { return member.first; }),
                  members.end());
    return members;
}

std::optional<JSON> parseJSON(std::string_view text) {
    JSONReadFailure failure;
    if (isLarge(text)) {
        dom::document document;
        auto root = readLarge(document, text, JSONTextPadding::unknown, failure);
        if (!root)
            return std::nullopt;
        return JSONBuilder::build(*root);
    }
    // The parser goes back to the thread whatever happens, without a document around it.
    struct Taken {
        std::unique_ptr<dom::parser> parser = takeParser();
        ~Taken() { returnParser(std::move(parser)); }
    } taken;
    auto root = readWith(taken.parser.get(), nullptr, text, JSONTextPadding::unknown, failure);
    if (!root)
        return std::nullopt;
    return JSONBuilder::build(*root);
}

}
