/*
 * Checks that the program's own copy of the environment starts with the process's values and then
 * changes without touching them, and that the home folder is looked up through that copy.
 */
#include "foundation/system/Environment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tessaront {
namespace {

TEST(ProcessEnvironment, StartsAsACopyOfTheProcessEnvironmentAndChangesAlone) {
    auto snapshot = processEnvironment();
    const char* path = ::getenv("PATH");
    // Building a std::string from a null pointer is undefined, so the test has to stop here
    // without a PATH.
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(snapshot.at("PATH"), path);
    EXPECT_EQ(processEnvironmentValue("PATH"), std::string(path));
    EXPECT_EQ(processEnvironmentValue("TESSARONT_NEVER_SET_ANYWHERE"), std::nullopt);

    setProcessEnvironmentValue("PATH", "/changed/bin");
    EXPECT_EQ(processEnvironmentValue("PATH"), "/changed/bin");
    EXPECT_EQ(processEnvironment().at("PATH"), "/changed/bin");
    EXPECT_STREQ(::getenv("PATH"), path);
    // Values may hold "=".
    setProcessEnvironmentValue("TESSARONT_WITH_EQUALS", "a=b=c");
    EXPECT_EQ(processEnvironmentValue("TESSARONT_WITH_EQUALS"), "a=b=c");
}

TEST(HomeFolder, IsHOMEElseThePasswordDatabaseEntry) {
    setProcessEnvironmentValue("HOME", "/somewhere/else");
    EXPECT_EQ(homeFolder(), "/somewhere/else");
    // An empty HOME counts as none, so the lookup must fall back to the user's entry.
    setProcessEnvironmentValue("HOME", "");
    passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(homeFolder(), entry->pw_dir);
}

}
}
