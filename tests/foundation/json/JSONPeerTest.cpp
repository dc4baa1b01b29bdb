// The canonical writer against JavaScript itself: number texts against node's String(x), and
// whole values against the canonicalize package (RFC 8785), over many generated cases.
#include "foundation/json/JSON.h"

#include "tests/support/ChildCapture.h"
#include "tests/support/PinnedNode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>

namespace tessaront {
namespace {

// Fixed, so that runs with the same standard library draw the same cases and a mismatch can be met
// again.
constexpr std::uint64_t seed = 0x7e55a507;

// Numbers travel to the peer as their 64 bits in 16 hex digits, leading zeros kept, so no decimal
// conversion on the way can change them: 1.0 goes as 3ff0000000000000. The seventeenth char is for
// the closing NUL.
std::string hexBits(double x) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return text;
}

// Doubles of every shape: raw bit patterns, short decimals, integers, and the ends of the range.
class NumberSource {
public:
    explicit NumberSource(std::uint64_t seed) : m_random(seed) {}

    // May return NaN or an infinity; a caller that needs a finite number has to draw again, as
    // ValueSource does.
    double next() {
        switch (m_random() % 6) {
        case 0: return std::bit_cast<double>(m_random()); // any pattern, NaN and infinities too
        case 1: return decimal();
        case 2: return integer();
        case 3: return tiny();
        case 4: return huge();
        default: return boundary();
        }
    }

    // A few significant digits times a power of ten, as a person or a service would write it.
    double decimal() {
        // Up to 17 digits are enough to tell any two doubles apart. A mantissa of 435 with an
        // exponent of -2 becomes "435e-2", which strtod reads as 4.35; a mantissa of 0 gives a
        // zero of either sign.
        std::uniform_int_distribution<int> digits(1, 17), exponent(-30, 30);
        std::uint64_t mantissa = m_random() % pow10(digits(m_random));
        std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent(m_random));
        double x = std::strtod(text.c_str(), nullptr);
        return m_random() % 2 ? -x : x;
    }

    double integer() {
        std::uniform_int_distribution<int> bits(1, 70);
        // The shift leaves 53 bits, which a double holds exactly, and ldexp scales them to lie
        // below two to the power of the drawn bit count. With 10 bits the result is below 1024 and
        // trunc() drops its fraction; with 70 it can pass 1e21, where JavaScript turns to
        // exponents.
        double x = std::ldexp(static_cast<double>(m_random() >> 11), bits(m_random) - 53);
        x = std::trunc(x);
        return m_random() % 2 ? -x : x;
    }

    double tiny() {
        // Subnormals and the smallest normals.
        std::uint64_t bits = m_random() & ((std::uint64_t(1) << 56) - 1);
        // The exponent field starts at bit 52, so the 56 bits kept leave it between 0 and 15,
        // where 0 means a subnormal or zero. The sign bit is cleared, so the result is not
        // negative.
        return std::bit_cast<double>(bits);
    }

    // The remainder is at most 30, so the exponent field ends at 0x7FE, the largest that still
    // means a finite number.
    double huge() {
        std::uint64_t exponent = 0x7E0 + m_random() % 0x1F; // below the infinities
        return std::bit_cast<double>((exponent << 52) | (m_random() & ((std::uint64_t(1) << 52) - 1)));
    }

    // Neighbours of the places where the layout of the text changes.
    double boundary() {
        static const double places[] = {1e21, 1e-6, 1e-7, 9007199254740992.0, 1, 0.1, 1e20, 5e-324,
                                        1.7976931348623157e308, 2.2250738585072014e-308, 0.5, 1e16, 1e17};
        double x = places[m_random() % std::size(places)];
        // Gives -2 to 2, so the place itself comes up as well as its two neighbours on either
        // side.
        int steps = static_cast<int>(m_random() % 5) - 2;
        // A step up from the largest double gives infinity, so this shape can be non-finite too.
        // Steps down go towards zero and stay there once they reach it, as the second one from
        // 5e-324 does.
        for (; steps > 0; --steps)
            x = std::nextafter(x, INFINITY);
        for (; steps < 0; ++steps)
            x = std::nextafter(x, 0.0);
        return m_random() % 2 ? -x : x;
    }

    // Handed out by reference so that numbers, texts and structure draw from one sequence. One
    // more draw anywhere shifts the cases that follow.
    std::mt19937_64& random() { return m_random; }

private:
    // Called with 17 at most; beyond 19 the power would no longer fit 64 bits.
    static std::uint64_t pow10(int n) {
        std::uint64_t p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    }
    std::mt19937_64 m_random;
};

// Runs the peer once with one case per line; gives one answer per line.
std::vector<std::string> askNode(const std::vector<std::string>& arguments, const std::string& input) {
    std::vector<std::string> argv = {test::nodeExecutable().string(), std::string(TESSARONT_SOURCE_DIR) + "/tests/foundation/json/json-peer.js"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto run = test::captureChild(argv, {.input = input, .limit = std::chrono::seconds(120)});
    // These checks do not end the function, so a failed run still returns the lines it gave. The
    // callers therefore assert the number of answers before they index them.
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream stream(run.out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(JSONPeer, NumberTextsMatchJavaScript) {
    NumberSource source(seed);
    // The listed numbers, both zeros and the non-finite ones among them, are met whatever the
    // generator draws; it fills the rest up to 20000.
    std::vector<double> numbers = {0.0, -0.0, INFINITY, -INFINITY, NAN, 1e21, 1e-7, 123e-20, 4.35, 0.1 + 0.2};
    while (numbers.size() < 20000)
        numbers.push_back(source.next());
    std::string input;
    for (double x : numbers)
        input += hexBits(x) + "\n";

    auto answers = askNode({"numbers"}, input);
    ASSERT_EQ(answers.size(), numbers.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // JavaScript writes the non-finite as Infinity and NaN; the canonical text has null there.
        std::string expected = std::isfinite(numbers[i]) ? answers[i] : "null";
        // The counter goes up for each differing text, but only the first 20 are printed, so a
        // broad fault does not flood the output.
        if (jsonNumberText(numbers[i]) != expected && ++mismatches <= 20)
            ADD_FAILURE() << "bits " << hexBits(numbers[i]) << ": ours " << jsonNumberText(numbers[i])
                          << ", JavaScript " << answers[i];
    }
    EXPECT_EQ(mismatches, 0);
}

// Random texts drawn from the characters that matter: escapes, controls, DEL, the line
// separators, non-ASCII in every UTF-8 length, the private use area from U+E000 (which sorts
// after surrogate pairs in UTF-16) and astral characters.
class TextSource {
public:
    explicit TextSource(std::mt19937_64& random) : m_random(random) {}

    std::string next(std::size_t maxLength) {
        std::string text;
        // Counts characters, not bytes: a limit of 12 allows up to 48 bytes of UTF-8, and an empty
        // text.
        std::size_t length = m_random() % (maxLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            appendUTF8(text, scalar());
        return text;
    }

private:
    // Gives no surrogate from any branch, so the text built from it is valid UTF-8. The tagged
    // twin needs that, since nlohmann's dump() throws on invalid UTF-8.
    char32_t scalar() {
        static const char32_t specials[] = {'"', '\\', '/', '\b', '\t', '\n', '\f', '\r', 0, 0x1F, 0x7F,
                                            0x2028, 0x2029, 0xFEFF, 0xFFFD, 0xFFFF, 0xE000, 0xD7FF, 0x10FFFF};
        switch (m_random() % 8) {
        case 0: return specials[m_random() % std::size(specials)];
        case 1: return static_cast<char32_t>(m_random() % 0x20);
        case 2: return 0x80 + static_cast<char32_t>(m_random() % 0x780);
        case 3: {
            char32_t c = 0x800 + static_cast<char32_t>(m_random() % 0xF800);
            // Moves a surrogate up into the private use area: a draw of 0xD000 gives 0xD800, which
            // becomes 0xE000.
            return c >= 0xD800 && c <= 0xDFFF ? c + 0x800 : c;
        }
        // Together with the next case this puts keys on both sides of the order that matters:
        // U+10000 starts with the unit 0xD800 in UTF-16 and sorts before U+E000, while in UTF-8
        // bytes it sorts after.
        case 4: return 0xE000 + static_cast<char32_t>(m_random() % 0x2000);
        case 5: return 0x10000 + static_cast<char32_t>(m_random() % 0x100000);
        default: return 'a' + static_cast<char32_t>(m_random() % 26) - (m_random() % 2 ? 32 : 0);
        }
    }

    // Expects a scalar value and does not check it. U+20AC falls in the three-byte branch and
    // becomes E2 82 AC.
    static void appendUTF8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }

    std::mt19937_64& m_random;
};

// A generated value, with its tagged twin for the peer (written by nlohmann, not by us).
struct Generated {
    JSON value;
    nlohmann::json tagged;
};

class ValueSource {
public:
    explicit ValueSource(std::uint64_t seed) : m_numbers(seed), m_texts(m_numbers.random()) {}

    // The depth bounds the recursion: at 0 only the first five kinds are drawn, and they have no
    // children. Two of the kinds are text, which makes strings twice as likely as each other
    // scalar.
    Generated next(int depth) {
        auto& random = m_numbers.random();
        int kind = static_cast<int>(random() % (depth > 0 ? 7 : 5));
        switch (kind) {
        case 0: return {JSON(nullptr), {"z"}};
        case 1: {
            bool b = random() % 2;
            return {JSON(b), {"b", b}};
        }
        case 2: {
            double x;
            do
                x = m_numbers.next();
            while (!std::isfinite(x)); // the package refuses these; the table test covers them
            return {JSON(x), {"n", hexBits(x)}};
        }
        case 3:
        case 4: {
            auto text = m_texts.next(12);
            return {JSON(text), {"s", text}};
        }
        case 5: {
            JSON::Array elements;
            auto tagged = nlohmann::json::array();
            for (std::size_t n = random() % 6; n > 0; --n) {
                auto element = next(depth - 1);
                elements.push_back(std::move(element.value));
                tagged.push_back(std::move(element.tagged));
            }
            return {JSON(std::move(elements)), {"a", std::move(tagged)}};
        }
        default: {
            JSON::Object members;
            auto tagged = nlohmann::json::array();
            for (std::size_t n = random() % 9; n > 0; --n) {
                auto key = m_texts.next(6);
                // Skipped for both forms alike before a value is drawn, so the twin holds no key
                // twice. The object may end up with fewer members than n.
                if (members.contains(key))
                    continue;
                auto member = next(depth - 1);
                members.emplace(key, std::move(member.value));
                tagged.push_back({key, std::move(member.tagged)});
            }
            return {JSON(std::move(members)), {"o", std::move(tagged)}};
        }
        }
    }

private:
    // Must stay declared before m_texts, which keeps a reference to the generator in here and is
    // built after it.
    NumberSource m_numbers;
    TextSource m_texts;
};

TEST(JSONPeer, CanonicalTextsMatchTheCanonicalizePackage) {
    ValueSource source(seed + 1);
    std::vector<JSON> values;
    std::string input;
    for (int i = 0; i < 3000; ++i) {
        auto generated = source.next(i % 6);
        values.push_back(std::move(generated.value));
        // Without an indent dump() writes a single line and escapes a line feed inside a string,
        // so one case stays one line of input.
        input += generated.tagged.dump() + "\n";
    }

    auto answers = askNode({"canonical", TESSARONT_TEST_PEERS_DIR}, input);
    ASSERT_EQ(answers.size(), values.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto ours = encodeJSON(values[i]);
        if (ours != answers[i] && ++mismatches <= 10)
            ADD_FAILURE() << "case " << i << ":\n ours     " << ours << "\n package  " << answers[i];
    }
    EXPECT_EQ(mismatches, 0);
}

}
}
