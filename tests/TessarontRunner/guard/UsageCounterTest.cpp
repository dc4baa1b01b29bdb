/*
 * Checks a per-day call counter that keeps its counts in one JSON file. The fixture supplies what
 * the counter depends on: a temporary folder for the file, a clock that a test can move, and the
 * UTC zone. Tests write or read the file directly around calls to increment and count, so both the
 * answers and the exact stored text are pinned down.
 */
#include "TessarontRunner/guard/UsageCounter.h"

#include "foundation/json/JSON.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono;

// A fixed zone, so the day of a moment does not depend on the machine.
class UsageCounterTest : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        if (const char* zone = ::getenv("TZ"))
            m_savedZone = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Also undoes the zone that DayFollowsTheTimeZone sets. A TZ that was not set at all is
    // removed again, which is not the same as an empty one.
    void TearDown() override {
        if (m_savedZone)
            ::setenv("TZ", m_savedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::filesystem::path file() const { return m_folder.path() / ".tessaront" / "usage.json"; }
    void write(std::string_view text) const {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The clock reads m_now each time it is asked, so moving m_now changes the day for a counter
    // already made.
    FileUsageCounter counter() {
        return FileUsageCounter(file(), [this] { return m_now.load(); });
    }

    test::TemporaryFolder m_folder;
    // 2026-12-31 12:00:00 UTC.
    std::atomic<system_clock::time_point> m_now{system_clock::time_point(seconds(1798718400))};
    std::optional<std::string> m_savedZone;
};

TEST_F(UsageCounterTest, FirstIncrementCreatesFolderAndFile) {
    auto usage = counter();
    EXPECT_EQ(usage.count("c1", "search"), 0);
    EXPECT_FALSE(std::filesystem::exists(file()));
    usage.increment("c1", "search");
    EXPECT_EQ(read(), R"({"calls":{"c1/search":1},"day":"2026-12-31"})");
    EXPECT_EQ(usage.count("c1", "search"), 1);
    EXPECT_EQ(usage.count("c1", "other"), 0);
}

TEST_F(UsageCounterTest, FilesThatReadAsNoCallsToday) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"yesterday", R"({"calls":{"c1/search":5,"c2/x":1},"day":"2026-12-30"})"},
        {"not JSON", "{\"calls\": {"},
        {"a list", R"([{"calls":{"c1/search":5},"day":"2026-12-31"}])"},
        {"day not a string", R"({"calls":{"c1/search":5},"day":20261231})"},
        {"calls not an object", R"({"calls":[5],"day":"2026-12-31"})"},
        {"empty file", ""},
        {"binary", "\xff\xfe\x00garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        auto usage = counter();
        EXPECT_EQ(usage.count("c1", "search"), 0);
        usage.increment("c1", "search");
        // The unusable file is replaced whole: yesterday's "c2/x" is gone too.
        EXPECT_EQ(read(), R"({"calls":{"c1/search":1},"day":"2026-12-31"})");
    }
}

// count cuts 2.7 to 2 and holds 1e300 at the largest 64-bit value, but increment adds to the
// stored number itself, so 2.7 becomes 3.7. Text is no number, so "9" counts as 0 and becomes 1.
TEST_F(UsageCounterTest, StoredValues) {
    write(R"({"calls":{"a/frac":2.7,"a/neg":-3,"a/text":"9","a/big":1e300},"day":"2026-12-31","extra":true})");
    auto usage = counter();
    EXPECT_EQ(usage.count("a", "frac"), 2);
    EXPECT_EQ(usage.count("a", "neg"), -3);
    EXPECT_EQ(usage.count("a", "text"), 0);
    EXPECT_EQ(usage.count("a", "big"), std::numeric_limits<std::int64_t>::max());
    usage.increment("a", "frac");
    usage.increment("a", "text");
    // Other members of the day stay; members beside "calls" and "day" go.
    EXPECT_EQ(read(), R"({"calls":{"a/big":1e+300,"a/frac":3.7,"a/neg":-3,"a/text":1},"day":"2026-12-31"})");
}

TEST_F(UsageCounterTest, KeysKeepConnectionAndToolApart) {
    auto usage = counter();
    usage.increment("a/b", "c");
    EXPECT_EQ(usage.count("a", "b/c"), 0);
    EXPECT_EQ(usage.count("a/b", "c"), 1);
    // Were the percent sign not escaped, this connection would share the key a%2Fb/c with "a/b"
    // and the count below would be 2.
    usage.increment("a%2Fb", "c");
    EXPECT_EQ(usage.count("a/b", "c"), 1);
    EXPECT_EQ(FileUsageCounter::countKey("a/b", "c"), "a%2Fb/c");
    EXPECT_EQ(FileUsageCounter::countKey("a", "b/c"), "a/b%2Fc");
    EXPECT_EQ(FileUsageCounter::countKey("a%", "c"), "a%25/c");
}

TEST_F(UsageCounterTest, NewDayStartsFromNothing) {
    auto usage = counter();
    usage.increment("c1", "search");
    usage.increment("c1", "create");
    // Noon plus 12 hours is exactly midnight, the first moment of 2027-01-01.
    m_now = m_now.load() + hours(12);
    EXPECT_EQ(usage.count("c1", "search"), 0);
    // Writing the new day drops the old entries, so "create" starts again at 1 instead of reaching
    // 2.
    usage.increment("c1", "create");
    EXPECT_EQ(read(), R"({"calls":{"c1/create":1},"day":"2027-01-01"})");
}

TEST_F(UsageCounterTest, DayFollowsTheTimeZone) {
    auto usage = counter();
    m_now = system_clock::time_point(seconds(1798761600 - 3600));  // 2026-12-31 23:00 UTC
    usage.increment("c1", "search");
    EXPECT_EQ(usage.count("c1", "search"), 1);
    ::setenv("TZ", "Asia/Tokyo", 1);
    // The moment is the same, but 23:00 UTC is 08:00 the next day in Tokyo. The test calls no
    // tzset here, so dayText has to pick up the new zone itself.
    EXPECT_EQ(FileUsageCounter::dayText(m_now.load()), "2027-01-01");
    EXPECT_EQ(usage.count("c1", "search"), 0);
}

TEST_F(UsageCounterTest, UnwritableFolderIsNoFailure) {
    // Used for its side effect of creating the parent folder; the file itself then makes way for a
    // folder.
    write("");
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());  // a folder where the file should be
    auto usage = counter();
    usage.increment("c1", "search");
    EXPECT_EQ(usage.count("c1", "search"), 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"usage.json"}) << "no temporary file is left behind";
}

TEST_F(UsageCounterTest, ConcurrentIncrementsOfTwoGuardsLoseNoCount) {
    auto usage = counter();
    constexpr int threads = 8;
    constexpr int each = 25;
    {
        // The threads are joined when this vector goes out of scope, so the counts are read after
        // the last increment.
        std::vector<std::jthread> guards;
        for (int t = 0; t < threads; ++t)
            guards.emplace_back([&usage, t] {
                for (int i = 0; i < each; ++i) {
                    usage.increment("c1", "search");
                    usage.increment("c" + std::to_string(t), "own");
                    (void)usage.count("c1", "search");
                }
            });
    }
    EXPECT_EQ(usage.count("c1", "search"), threads * each);
    EXPECT_EQ(usage.count("c3", "own"), each);
    auto parsed = parseJSON(read());
    ASSERT_TRUE(parsed);
    // Eight "own" keys and the one shared "c1/search" make 9.
    EXPECT_EQ(parsed->find("calls")->objectValue()->size(), static_cast<std::size_t>(threads) + 1);
}

}
}
