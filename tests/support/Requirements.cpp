/*
 * Turns a missing requirement into a skip or, under CI=true, a failure, and can run the current
 * test a second time as an unprivileged user. For the second run the test program starts itself
 * through setpriv, filtered to the one test, and the parent judges the child's exit code and
 * output.
 */
#include "tests/support/Requirements.h"

#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/ChildCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tessaront::test {

namespace {

constexpr uid_t nobody = 65534;

}

bool requirementsEnforced() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

void missingRequirement(const std::string& what) {
    if (requirementsEnforced())
        GTEST_FAIL() << what << " (under CI=true a missing requirement fails the test)";
    GTEST_SKIP() << what;
}

void rerunAsUnprivilegedUser() {
    const char* path = std::getenv("PATH");
    auto setpriv = resolveExecutable("setpriv", std::string(path ? path : "") + ":/usr/bin:/bin");
    if (!setpriv)
        return missingRequirement("setpriv is missing: the test runs as an unprivileged user");

    // The user's own folders: the system's temporary folder may point at one closed to it.
    TemporaryFolder folder;
    // Giving the folder away needs root; without it the assertion ends the function before any
    // child starts.
    ASSERT_EQ(::chown(folder.path().c_str(), nobody, nobody), 0);
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // The link is resolved here because inside the child /proc/self/exe would name setpriv.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto run = captureChild({setpriv->string(), "--reuid=65534", "--regid=65534", "--clear-groups", "--", self, filter},
                            {.environment = {{"TMPDIR", folder.path().string()}, {"HOME", folder.path().string()}},
                             .limit = std::chrono::seconds(120)});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // An exit code of 0 is not enough: a run whose filter matched nothing, or whose test was
    // skipped, also ends with 0 but does not report one passed test.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out << run.err;
}

}
