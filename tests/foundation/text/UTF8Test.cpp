#include "foundation/text/UTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaront {
namespace {

using namespace std::string_literals;

const std::string fffd = "\xEF\xBF\xBD";

// One decoder behind every use: the replacement rule (one U+FFFD per longest broken start) and
// the validity check agree on every case.
TEST(UTF8Test, SanitizedReplacesEachMaximalBrokenStartOnce) {
    struct Case { const char* name; std::string text; std::string expected; } cases[] = {
        {"ASCII and NUL stay", "a\0b"s, "a\0b"s},
        {"well-formed scalars of each length stay", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a lone continuation byte", "a\x80" "b", "a" + fffd + "b"},
        {"bytes that never start a scalar", "\xC0\xC1\xF5\xFF", fffd + fffd + fffd + fffd},
        {"a cut three-byte start is one replacement", "\xE2\x82" "A", fffd + "A"},
        {"a cut four-byte start is one replacement", "\xF0\x9F\x98" "x", fffd + "x"},
        {"a cut start at the very end", "ok\xF0\x9F", "ok" + fffd},
        {"an overlong form is one replacement per byte", "\xE0\x80\x80", fffd + fffd + fffd},
        {"a surrogate is refused byte by byte", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"the highest scalar stays", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"a broken start followed by a good scalar", "\xE2\x82\xC3\xA9", fffd + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF8::sanitized(c.text), c.expected);
        EXPECT_EQ(UTF8::isValid(c.text), c.text == c.expected);
        EXPECT_TRUE(UTF8::isValid(UTF8::sanitized(c.text)));
    }
}

// The quick check for runs of good text and the full decoder agree on every lead byte and
// second byte (with continuation bytes after them, which never spell U+FFFD itself).
TEST(UTF8Test, QuickCheckAgreesWithTheDecoder) {
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const std::string text = {static_cast<char>(lead), static_cast<char>(second), '\x80', '\x80'};
            std::size_t length = 0;
            const bool decoded = UTF8::decodeScalar(text, 0, length) != UTF8::replacement;
            const std::size_t quick =
                UTF8::wellFormedLength(reinterpret_cast<const unsigned char*>(text.data()), text.size());
            SCOPED_TRACE(testing::Message() << std::hex << lead << " " << second);
            EXPECT_EQ(quick != 0, decoded);
            if (quick != 0) {
                EXPECT_EQ(quick, length);
            }
        }
    }
}

}
}
