// The YAML reader: libyaml parse events folded into JSON values on an explicit stack, so that
// neither deep nesting nor aliases cost more than the text itself.
#include "TessarontRunner/connectors/YAMLReader.h"

#include "foundation/text/FixedPattern.h"
#include "foundation/text/ICUText.h"

#include <yaml.h>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <fmt/format.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <memory>
#include <mutex>
#include <utility>

namespace tessaront {

namespace {

// One libyaml parser over one text, with its events handed out one at a time.
class EventStream {
public:
    // libyaml keeps a pointer to text and copies nothing, so text must outlive the stream. A throw
    // from this constructor skips the destructor, so yaml_parser_delete runs only on a parser that
    // was initialised.
    explicit EventStream(std::string_view text)
    {
        if (!yaml_parser_initialize(&m_parser))
            throw YAMLError("The YAML reader could not start.");
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~EventStream()
    {
        if (m_holding)
            yaml_event_delete(&m_event);
        yaml_parser_delete(&m_parser);
    }
    // A copy would free the same parser and event buffers a second time.
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // The next event; valid until the next call.
    const yaml_event_t& next()
    {
        // Frees the previous event, and with it the bytes that scalarText() views point to; sinks
        // therefore copy what they keep. The flag is cleared before parsing, so when the parse
        // throws, the destructor does not delete the old event again.
        if (m_holding) {
            yaml_event_delete(&m_event);
            m_holding = false;
        }
        if (!yaml_parser_parse(&m_parser, &m_event))
            throw YAMLError(problem());
        m_holding = true;
        return m_event;
    }

private:
    std::string problem() const
    {
        const char* what = m_parser.problem ? m_parser.problem : "unknown problem";
        return fmt::format("The YAML could not be read: {} at line {}, column {}.", what, m_parser.problem_mark.line + 1,
                           m_parser.problem_mark.column + 1);
    }

    yaml_parser_t m_parser{};
    yaml_event_t m_event{};
    bool m_holding = false;
};

// A view into the event, gone at the next next(). The length is taken from libyaml because a
// double-quoted scalar can hold a NUL character.
std::string_view scalarText(const yaml_event_t& event)
{
    return {reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length};
}

[[noreturn]] void tooDeep()
{
    throw YAMLError(fmt::format("The YAML nests deeper than {} levels.", yamlMaxDepth));
}

// Walks the events of exactly one document, handing each node event to sink. Returns false when
// the stream holds no document.
template <class Sink>
bool walkDocument(std::string_view text, Sink& sink)
{
    EventStream events(text);
    if (events.next().type != YAML_STREAM_START_EVENT)
        throw YAMLError("The YAML could not be read: no stream start.");
    // Points at the stream's single event, so each later call of next() overwrites what it shows.
    // An empty text, or one of comments only, ends the stream here; otherwise this is the document
    // start, and the loop begins with the document's content.
    const yaml_event_t* event = &events.next();
    if (event->type == YAML_STREAM_END_EVENT)
        return false;
    // Anything else than a document start cannot follow a stream start.
    std::size_t depth = 0;
    for (;;) {
        event = &events.next();
        switch (event->type) {
        case YAML_SCALAR_EVENT:
            sink.scalar(*event);
            break;
        case YAML_ALIAS_EVENT:
            sink.alias();
            break;
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT:
            // depth counts the collections open now, not those seen so far. The check comes before
            // sink.open(), so no sink ever holds more than yamlMaxDepth frames.
            if (++depth > yamlMaxDepth)
                tooDeep();
            sink.open(event->type == YAML_MAPPING_START_EVENT);
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            --depth;
            sink.close();
            break;
        case YAML_DOCUMENT_END_EVENT:
            // Reads one event past the document, so a second document, or a syntax error after the
            // first, fails the whole read although the sink already holds a value.
            if (events.next().type != YAML_STREAM_END_EVENT)
                throw YAMLError("The YAML holds more than one document.");
            return true;
        default:
            throw YAMLError("The YAML could not be read: an unexpected event.");
        }
    }
}

// Builds the JSON value of a document.
class ValueSink {
public:
    void scalar(const yaml_event_t& event)
    {
        auto text = scalarText(event);
        // A scalar in key position keeps its raw text and is never resolved: the key of "1: a" is
        // the string "1", and that of "null: a" is "null".
        if (!m_frames.empty() && m_frames.back().mapping && m_frames.back().expectKey) {
            Frame& top = m_frames.back();
            top.key.assign(text);
            top.expectKey = false;
            top.skipPair = false;
            return;
        }
        // Only plain scalars are resolved: true becomes a boolean, while "true" in quotes and
        // block text stay strings.
        if (event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE)
            put(yamlScalarToJSON(text));
        else
            put(JSON(std::string(text)));
    }
    // An alias becomes null; the node it refers to is not looked up, so a text full of aliases
    // cannot grow into a larger value. In key position put() drops the pair.
    void alias() { put(JSON()); }
    void open(bool mapping) { m_frames.push_back(Frame{mapping}); }
    void close()
    {
        // The frame leaves the stack before put() runs, so that the finished value lands in its
        // parent, or in m_root when no parent is left.
        Frame top = std::move(m_frames.back());
        m_frames.pop_back();
        if (top.mapping)
            put(JSON(JSON::Object::fromMembers(std::move(top.members))));
        else
            put(JSON(std::move(top.elements)));
    }

    std::optional<JSON> take() { return std::move(m_root); }

private:
    struct Frame {
        bool mapping = false;
        JSON::Array elements;
        std::vector<JSON::Object::value_type> members;
        std::string key;
        // Used for mappings only, where it alternates: true while the next node is a key, false
        // while it is a value.
        bool expectKey = true;
        // The pair's key is no scalar: the pair is left out.
        bool skipPair = false;
    };

    // Places a finished value: as the root, as a sequence element, or as a mapping's key or value.
    // In "{a: 1, [x]: 2}" scalar() stores the key "a" and 1 completes the member; then [x] arrives
    // here while a key is expected, which sets skipPair, so 2 is dropped and the next node is a
    // key again.
    void put(JSON value)
    {
        if (m_frames.empty()) {
            m_root = std::move(value);
            return;
        }
        Frame& top = m_frames.back();
        if (!top.mapping) {
            top.elements.push_back(std::move(value));
            return;
        }
        if (top.expectKey) {
            top.skipPair = true;
            top.expectKey = false;
            return;
        }
        // The moved-from key is not read again: scalar() assigns a new one before the next member
        // is added.
        if (!top.skipPair)
            top.members.emplace_back(std::move(top.key), std::move(value));
        top.expectKey = true;
        top.skipPair = false;
    }

    std::vector<Frame> m_frames;
    std::optional<JSON> m_root;
};

// Collects the keys of the mapping under one root member, building no values.
class KeysSink {
public:
    // Keeps a view, so the member's name must outlive the sink.
    explicit KeysSink(std::string_view member) : m_member(member) {}

    void scalar(const yaml_event_t& event)
    {
        auto text = scalarText(event);
        // begin() must run before end(), which flips the parent between key and value. For the
        // member "tools" and the text "tools: {a: 1, b: 2}", the root key sets m_memberNext, the
        // mapping opens as the member's value, and "a" and "b" are collected in that order.
        auto place = begin();
        if (place == Place::rootKey && !m_found && text == m_member)
            m_memberNext = true;
        else if (place == Place::memberKey)
            m_keys.emplace_back(text);
        end();
    }
    void alias()
    {
        begin();
        end();
    }
    void open(bool mapping)
    {
        // The place is asked for before the push, while the top frame is still the parent. A
        // member whose value is a sequence, a scalar or an alias gets no isMember frame and so
        // yields no keys.
        auto place = begin();
        m_frames.push_back(Frame{mapping, true, place == Place::memberValue && mapping});
        if (m_frames.back().isMember)
            m_haveKeys = true;
    }
    void close()
    {
        // Popped first, so that end() flips the parent. A collection thus counts as one node of
        // its parent, however much it holds.
        m_frames.pop_back();
        end();
    }

    // None when the root has no such member or its value is no mapping; an empty list when the
    // mapping is empty or has no scalar keys. Repeated keys are all listed.
    std::optional<std::vector<std::string>> take()
    {
        if (!m_haveKeys)
            return std::nullopt;
        return std::move(m_keys);
    }

private:
    enum class Place { other, rootKey, memberValue, memberKey };

    struct Frame {
        bool mapping;
        bool atKey;
        bool isMember;
    };

    // Where a node that begins now stands.
    Place begin()
    {
        if (m_frames.empty())
            return Place::other;
        const Frame& parent = m_frames.back();
        if (!parent.mapping)
            return Place::other;
        // A single frame means that the node is a direct child of the root mapping; a key of the
        // same name deeper down is not matched.
        if (m_frames.size() == 1) {
            if (parent.atKey)
                return Place::rootKey;
            // The key's mark is used up by the value that follows it, and m_found makes any later
            // root key of the same name pass unnoticed.
            if (m_memberNext) {
                m_memberNext = false;
                m_found = true;
                return Place::memberValue;
            }
            return Place::other;
        }
        // Only the member's own frame has isMember, so keys of mappings nested inside it are not
        // collected.
        if (parent.isMember && parent.atKey)
            return Place::memberKey;
        return Place::other;
    }
    // A node has ended: its parent mapping moves between key and value.
    void end()
    {
        if (!m_frames.empty() && m_frames.back().mapping)
            m_frames.back().atKey = !m_frames.back().atKey;
    }

    std::string_view m_member;
    std::vector<Frame> m_frames;
    bool m_memberNext = false;
    bool m_found = false;
    // Held apart from a flag rather than in an optional, which GCC 12 misreads as uninitialised.
    bool m_haveKeys = false;
    std::vector<std::string> m_keys;
};

// Hands every event to both sinks, so one walk gives a value and a member's keys.
template <class First, class Second>
class BothSinks {
public:
    BothSinks(First& first, Second& second) : m_first(first), m_second(second) {}
    void scalar(const yaml_event_t& event)
    {
        m_first.scalar(event);
        m_second.scalar(event);
    }
    void alias()
    {
        m_first.alias();
        m_second.alias();
    }
    void open(bool mapping)
    {
        m_first.open(mapping);
        m_second.open(mapping);
    }
    void close()
    {
        m_first.close();
        m_second.close();
    }

private:
    First& m_first;
    Second& m_second;
};

// The resolver's patterns, compiled once; a pattern makes matchers for any thread.
struct ScalarPatterns {
    std::unique_ptr<icu::RegexPattern> null, yes, no, octal, hex, infinity, notANumber, decimal;

    static const ScalarPatterns& get()
    {
        static const ScalarPatterns patterns;
        return patterns;
    }

private:
    ScalarPatterns()
    {
        // The whole group is optional, so an empty plain scalar, as in "key:", is null too.
        null = compile("^(~|null|Null|NULL)?$");
        yes = compile("^(true|True|TRUE)$");
        no = compile("^(false|False|FALSE)$");
        // Octal needs the 0o prefix: 0o17 is 15, while 017 falls to the decimal pattern and is 17.
        octal = compile("^0o[0-7]+$");
        hex = compile("^0x[0-9a-fA-F]+$");
        infinity = compile("^[-+]?\\.(inf|Inf|INF)$");
        notANumber = compile("^\\.(nan|NaN|NAN)$");
        decimal = compile("^[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?$");
    }

    static std::unique_ptr<icu::RegexPattern> compile(const char* pattern) { return compileFixedPattern(pattern); }
};

bool found(const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    // The status is checked before the matcher is used. A failure inside ICU counts as no match,
    // so the scalar goes on to the next pattern and may end as a string.
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

std::optional<double> unsignedNumber(std::string_view digits, int base)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // A value past 64 bits gives none: 0x10000000000000000 then matches no later pattern and stays
    // a string. Integers above 2^53 may lose low digits in the double.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return static_cast<double>(value);
}

// The decimal text as a double, in the C locale whatever the process's locale is; out-of-range
// values round to infinity or zero as strtod does.
std::optional<double> decimalNumber(const std::string& text)
{
    // Created once and kept for the life of the process. Under a locale with a decimal comma,
    // plain strtod would stop at the point of "1.5".
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale)
        return std::nullopt;
    char* end = nullptr;
    double value = strtod_l(text.c_str(), &end, cLocale);
    // For an empty text end already equals the text's end, hence the separate test.
    if (end != text.c_str() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}

std::optional<JSON> readYAML(std::string_view text)
{
    ValueSink sink;
    // No document gives none, whereas a document without content, such as "---" alone, gives JSON
    // null.
    if (!walkDocument(text, sink))
        return std::nullopt;
    return sink.take();
}

std::optional<std::vector<std::string>> readYAMLMemberKeys(std::string_view text, std::string_view member)
{
    KeysSink sink(member);
    if (!walkDocument(text, sink))
        return std::nullopt;
    return sink.take();
}

YAMLDocument readYAMLWithMemberKeys(std::string_view text, std::string_view member)
{
    ValueSink values;
    KeysSink keys(member);
    // Both sinks see the same events, so the value and the keys come from one parse; a text
    // without a document leaves both unset.
    BothSinks both(values, keys);
    if (!walkDocument(text, both))
        return {};
    return {values.take(), keys.take()};
}

JSON yamlScalarToJSON(std::string_view text)
{
    // Every pattern starts with one of these characters, so any other first character leaves the
    // text a string without running them.
    if (!text.empty() && std::string_view("~nNtTfF0123456789+-.").find(text.front()) == std::string_view::npos)
        return JSON(std::string(text));
    const auto& patterns = ScalarPatterns::get();
    // Converted once for all the patterns; the numbers themselves are read from the original text.
    auto unicode = ICUText::unicode(text);
    if (found(*patterns.null, unicode))
        return JSON();
    if (found(*patterns.yes, unicode))
        return JSON(true);
    if (found(*patterns.no, unicode))
        return JSON(false);
    if (found(*patterns.octal, unicode))
        if (auto value = unsignedNumber(text.substr(2), 8))
            return JSON(*value);
    if (found(*patterns.hex, unicode))
        if (auto value = unsignedNumber(text.substr(2), 16))
            return JSON(*value);
    if (found(*patterns.infinity, unicode))
        return JSON(text.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    if (found(*patterns.notANumber, unicode))
        return JSON(std::numeric_limits<double>::quiet_NaN());
    if (found(*patterns.decimal, unicode)) {
        std::string number(text);
        // The plus goes first, so that "+.5" becomes ".5" and then "0.5"; "-.5" becomes "-0.5".
        if (number.front() == '+')
            number.erase(0, 1);
        if (number.starts_with('.'))
            number.insert(0, "0");
        else if (number.starts_with("-."))
            number.insert(1, "0");
        if (auto value = decimalNumber(number))
            return JSON(*value);
    }
    // Reached by texts that only start like a special value, such as "1.2.3", "2024-01-02" or
    // "no".
    return JSON(std::string(text));
}

}
