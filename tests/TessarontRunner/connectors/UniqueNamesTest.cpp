/*
 * Checks that repeated bases get distinct names, with the default numbered candidates and with a
 * candidate function given to the constructor. Names are taken one after another from the same
 * object, because what it has already reserved or handed out decides the next answer.
 */
#include "TessarontRunner/connectors/UniqueNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaront {
namespace {

TEST(UniqueNamesTest, TheFirstFreeCandidateOfEachBase)
{
    struct Case {
        const char* name;
        std::vector<std::string> reserved;
        std::vector<std::string> bases;
        std::vector<std::string> expected;
    } cases[] = {
        {"free bases stay as they are", {}, {"a", "b"}, {"a", "b"}},
        {"clashes count up from 2", {}, {"x", "x", "x"}, {"x", "x_2", "x_3"}},
        {"a taken candidate is passed over", {"x_2"}, {"x", "x"}, {"x", "x_3"}},
        {"a base that is another's candidate", {}, {"x", "x", "x_2", "x"}, {"x", "x_2", "x_2_2", "x_3"}},
        {"a candidate taken later as a base is still passed over", {}, {"x", "x", "x_3", "x"}, {"x", "x_2", "x_3", "x_4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueNames names;
        for (const auto& name : c.reserved)
            names.reserve(name);
        std::vector<std::string> given;
        // Order matters: for x, x, x_2, x the second take already holds x_2, so the third falls to
        // x_2_2 and the fourth goes on to x_3.
        for (const auto& base : c.bases)
            given.push_back(names.take(base));
        EXPECT_EQ(given, c.expected);
    }
}

// n names of one base take about 2n tries, where searching from "_2" every time took n²/2.
TEST(UniqueNamesTest, NamingIsLinearInTheClashes)
{
    constexpr std::size_t count = 32000;
    UniqueNames names;
    for (std::size_t i = 0; i < count; ++i)
        names.take("same");
    EXPECT_LE(names.tries(), 2 * count);
    EXPECT_TRUE(names.contains("same_32000"));
}

TEST(UniqueNamesTest, ACandidateOfItsOwn)
{
    UniqueNames names([](const std::string& base, std::size_t suffix) { return base.substr(0, 3) + "~" + std::to_string(suffix); });
    names.reserve("abcd");
    // "abcd" is reserved, so even the first take needs a suffix, on a base cut to three letters.
    EXPECT_EQ(names.take("abcd"), "abc~2");
    EXPECT_EQ(names.take("abcd"), "abc~3");
}

}
}
