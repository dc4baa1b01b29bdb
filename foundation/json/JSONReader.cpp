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

dom::element elementOf(const std::array<std::uint64_t, 2>& storage) {
    return std::bit_cast<dom::element>(storage);
}

}

// The reader's own way into a node.
struct JSONNodeAccess {
    static dom::element element(const JSONNode& node) { return elementOf(node.m_storage); }
};

// Builds the runner's JSON value from the parser's document, each value constructed in the place
// where it stays: no value is moved or destroyed on the way.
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

    // An object's member as the parser holds it; its key points into the parser's string buffer.
    struct Pending {
        std::string_view key;
        dom::element value;
    };
    // The members of the objects being built, innermost last; kept by the thread between texts.
    static inline thread_local std::vector<Pending> pending;

    // Recursion is bounded: the parser refused anything nested deeper than maxJSONDepth. out is
    // null on entry.
    static void fill(JSON& out, dom::element element) {
        auto& storage = out.m_storage;
        switch (element.type()) {
        case dom::element_type::ARRAY: {
            dom::array array = element.get_array().value_unsafe();
            auto& elements = storage.emplace<JSON::Array>(childCount(array));
            auto slot = elements.begin();
            for (dom::element child : array)
                fill(*slot++, child);
            return;
        }
        case dom::element_type::OBJECT: {
            // The members are put in key order as the parser's views, before any is built: sorting
            // built members would move their keys and values about.
            std::size_t first = pending.size();
            dom::object object = element.get_object().value_unsafe();
            for (dom::key_value_pair member : object)
                pending.push_back({member.key, member.value});
            auto begin = pending.begin() + static_cast<std::ptrdiff_t>(first);
            auto byKey = [](const Pending& a, const Pending& b) { return a.key < b.key; };
            if (std::adjacent_find(begin, pending.end(), [](const Pending& a, const Pending& b) {
                    return !(a.key < b.key);
                }) != pending.end()) {
                std::stable_sort(begin, pending.end(), byKey);
                // Keep the last of each run of equal keys, as when each is assigned in turn.
                auto kept = begin;
                for (auto at = begin; at != pending.end(); ++at) {
                    if (std::next(at) != pending.end() && std::next(at)->key == at->key)
                        continue;
                    *kept++ = *at;
                }
                pending.erase(kept, pending.end());
            }
            std::size_t last = pending.size();
            auto& members = storage.emplace<JSON::Object>().m_members;
            members.reserve(last - first);
            // Nested objects use the entries past last and leave them as they found them.
            for (std::size_t i = first; i < last; ++i) {
                Pending member = pending[i];
                auto& added = members.emplace_back(std::piecewise_construct, std::forward_as_tuple(member.key),
                                                   std::forward_as_tuple());
                fill(added.second, member.value);
            }
            pending.resize(first);
            return;
        }
        case dom::element_type::STRING:
            storage.emplace<std::string>(element.get_string().value_unsafe());
            return;
        case dom::element_type::INT64:
            storage.emplace<double>(static_cast<double>(element.get_int64().value_unsafe()));
            return;
        case dom::element_type::UINT64:
            storage.emplace<double>(static_cast<double>(element.get_uint64().value_unsafe()));
            return;
        case dom::element_type::DOUBLE:
            storage.emplace<double>(element.get_double().value_unsafe());
            return;
        case dom::element_type::BOOL:
            storage.emplace<bool>(element.get_bool().value_unsafe());
            return;
        case dom::element_type::NULL_VALUE:
            return;
        }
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
    std::unique_ptr<dom::parser> parser;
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
    std::size_t skipped = 0;
    if (text.starts_with(byteOrderMark)) {
        text.remove_prefix(byteOrderMark.size());
        skipped = byteOrderMark.size();
    }
    auto placed = [&](JSONReadFailure found) {
        if (found.byte > 0)
            found.byte += skipped;
        failure = found;
        return std::nullopt;
    };

    auto state = std::make_unique<State>();
    state->parser = takeParser();
    if (!state->parser)
        return placed({JSONReadFailure::Reason::notJSON, 0});
    auto error = state->parser->parse(text.data(), text.size(), padding != JSONTextPadding::readable).get(state->root);
    if (!error)
        return JSONDocument(std::move(state));

    // The fast parser tells only that the text is not JSON (or holds integers it does not take):
    // the plain walk finds the place, or the integers to widen.
    auto check = JSONSyntax::check(text, maxJSONDepth);
    if (check.failure)
        return placed(*check.failure);
    if (error == simdjson::NUMBER_ERROR && !check.wideIntegerEnds.empty()) {
        std::string widened = widenIntegers(text, check.wideIntegerEnds);
        error = state->parser->parse(widened.data(), widened.size()).get(state->root);
        if (!error)
            return JSONDocument(std::move(state));
    }
    // The two readers disagree; the text is refused all the same.
    return placed({reasonOf(error), 0});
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
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(members.begin(), members.end(), byKey);
    // Keep the last of each run of equal keys.
    auto kept = members.begin();
    for (auto at = members.begin(); at != members.end(); ++at) {
        if (std::next(at) != members.end() && std::next(at)->first == at->first)
            continue;
        *kept++ = *at;
    }
    members.erase(kept, members.end());
    return members;
}

std::optional<JSON> parseJSON(std::string_view text) {
    JSONReadFailure failure;
    auto document = JSONDocument::read(text, failure);
    if (!document)
        return std::nullopt;
    std::optional<JSON> value(std::in_place);
    JSONBuilder::fill(*value, JSONNodeAccess::element(document->root()));
    return value;
}

}
