// The one crossing of UTF-8 into ICU's strings and back, and case changes by Unicode's rules
// whatever ICU's default locale is.
#include "foundation/text/ICUText.h"
#include "foundation/text/TextCase.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <string>

namespace tessaront {
namespace {

// Lengths are in UTF-16 units: the four bytes of U+1F600 become 2. ED A0 80 would spell a
// surrogate, which UTF-8 forbids, so no two of its bytes belong together and each gives its own
// U+FFFD.
TEST(ICUTextTest, UTF8GoesThereAndBackAndBrokenSequencesBecomeOneReplacementEach) {
    struct Case {
        const char* name;
        std::string text;
        std::string back;
        int units;
    } cases[] = {
        {"empty", "", "", 0},
        {"ascii", "abc", "abc", 3},
        {"outside the BMP is a surrogate pair", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 2},
        {"a NUL inside stays", std::string("a\0b", 3), std::string("a\0b", 3), 3},
        {"each invalid byte", "a\xFF\xFE" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b", 4},
        {"a cut sequence is one", "\xE2\x82" "A", "\xEF\xBF\xBD" "A", 2},
        {"an encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto unicode = ICUText::unicode(c.text);
        EXPECT_EQ(unicode.length(), c.units);
        EXPECT_EQ(ICUText::utf8(unicode), c.back);
    }
    // An unpaired surrogate on the way back.
    icu::UnicodeString lone(static_cast<UChar>(0xD800));
    // Half a pair has no UTF-8 form, so it too becomes U+FFFD.
    EXPECT_EQ(ICUText::utf8(lone), "\xEF\xBF\xBD");
}

// Case changes may alter the length: the sharp s becomes "SS", and U+0130 in lower case becomes
// "i" plus the combining dot U+0307. A sigma at the end of a word takes its final form, U+03C2.
TEST(TextCaseTest, UnicodeCaseRulesTheSameInEveryLocale) {
    struct Case {
        const char* name;
        std::string text, upper, lower;
    } cases[] = {
        {"ascii", "Ab-1", "AB-1", "ab-1"},
        {"sharp s grows", "stra\u00DFe", "STRASSE", "stra\u00DFe"},
        {"dotted and dotless i keep to the root rules", "i\u0130\u0131I", "I\u0130II", "ii\u0307\u0131i"},
        {"greek final sigma", "\u039F\u0394\u039F\u03A3", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
        {"caseless text stays", "\u6F22\u5B57 123", "\u6F22\u5B57 123", "\u6F22\u5B57 123"},
        {"a broken sequence becomes U+FFFD", "a\xFF", "A\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
    };
    // A Turkish default locale would upper-case "i" to a dotted capital: it must change nothing.
    UErrorCode status = U_ZERO_ERROR;
    // The default locale belongs to the whole process, so it is kept here to be put back for later
    // tests.
    icu::Locale saved = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    // Without the switch the cases would pass and prove nothing about the locale.
    ASSERT_TRUE(U_SUCCESS(status));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextCase::upper(c.text), c.upper);
        EXPECT_EQ(TextCase::lower(c.text), c.lower);
    }
    // Reached even when a case fails, because the loop uses EXPECT, which doesn't leave the test.
    icu::Locale::setDefault(saved, status);
}

}
}
