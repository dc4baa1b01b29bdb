// The user defaults file: one JSON object, changed one key at a time and written whole; a file
// that holds no object reads as empty. The quiet start after an update takes its flag once.
#include "TessarontKit/frame/UserDefaults.h"
#include "TessarontKit/updates/QuietStart.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace tessaront {
namespace {

// Reads the raw characters, white space included. A file that cannot be opened gives an empty
// text.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(UserDefaults, KeysChangeOneAtATimeAndTheFileStaysOneObject) {
    test::TemporaryFolder folder;
    // The test does not make the folder in between, so the first set has to create it.
    auto file = folder.path() / "Tessaront" / "defaults.json";
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.value("pushDeviceId"));
    defaults.remove("pushDeviceId");
    EXPECT_FALSE(std::filesystem::exists(file)) << "removing nothing wrote a file";

    defaults.set("pushDeviceId", "device-1");
    defaults.set(std::string(restartedByUpdateKey), true);
    // Replaces the text under a key already there. The Boolean written in between must survive the
    // rewrite.
    defaults.set("pushDeviceId", "device-2");
    EXPECT_EQ(defaults.value("pushDeviceId"), JSON("device-2"));
    EXPECT_TRUE(defaults.boolValue(restartedByUpdateKey));
    EXPECT_FALSE(defaults.boolValue("pushDeviceId")) << "a text is no Boolean";
    // A second reader of the same file sees both keys.
    EXPECT_EQ(parseJSON(contents(file)),
              JSON::object({{"pushDeviceId", "device-2"}, {std::string(restartedByUpdateKey), true}}));
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: only the owner may read or
    // write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    defaults.remove("pushDeviceId");
    EXPECT_EQ(parseJSON(contents(file)), JSON::object({{std::string(restartedByUpdateKey), true}}));
}

TEST(UserDefaults, AFileWithoutAnObjectReadsAsEmpty) {
    // An empty file, text that is no JSON, valid JSON that is no object, and an object cut short
    // must all read the same way.
    for (std::string text : {"", "not json", "[true]", "\"TessarontRestartedByUpdate\"", "{\"a\":"}) {
        SCOPED_TRACE(text);
        test::TemporaryFolder folder;
        auto file = folder.path() / "defaults.json";
        // The unnamed stream closes at the end of this statement, so the text is on file before
        // the defaults open it.
        std::ofstream(file) << text;
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.value("a"));
        EXPECT_FALSE(defaults.boolValue(restartedByUpdateKey));
        // The first write replaces the unusable text with an object that holds only the new key.
        defaults.set("a", 1);
        EXPECT_EQ(parseJSON(contents(file)), JSON::object({{"a", 1}}));
    }
}

TEST(QuietStart, TheFlagOfAnUpdateIsTakenOnce) {
    test::TemporaryFolder folder;
    UserDefaults defaults(folder.path() / "defaults.json");
    // With no flag set the answer is no, and asking does not create the file.
    EXPECT_FALSE(takeQuietStart(defaults));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "defaults.json"));

    defaults.set("pushDeviceId", "device-1");
    defaults.set(std::string(restartedByUpdateKey), true);
    EXPECT_TRUE(takeQuietStart(defaults));
    // Taking the flag removes that key and leaves the others alone.
    EXPECT_FALSE(defaults.value(restartedByUpdateKey));
    EXPECT_EQ(defaults.value("pushDeviceId"), JSON("device-1"));
    EXPECT_FALSE(takeQuietStart(defaults)) << "the launch after the quiet one shows its window";

    // A flag of false is no quiet start, but it is cleared just the same.
    defaults.set(std::string(restartedByUpdateKey), false);
    EXPECT_FALSE(takeQuietStart(defaults));
    EXPECT_FALSE(defaults.value(restartedByUpdateKey));
}

}
}
