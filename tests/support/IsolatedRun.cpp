// Test re-runs in a loopback-only network namespace as nobody.
#include "tests/support/IsolatedRun.h"

#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/Requirements.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tessaront::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* isolatedFlag = "TESSARONT_ISOLATED_NETWORK";
constexpr const char* homeVariable = "TESSARONT_REAL_AGENT_HOME";
constexpr uid_t nobody = 65534;

std::optional<std::filesystem::path> systemTool(const std::string& name)
{
    return resolveExecutable(name, processEnvironmentValue("PATH").value_or("") + ":/usr/sbin:/sbin:/usr/bin:/bin");
}

// The first folders below /tmp that hold any of these paths: what the re-run's own /tmp would hide.
std::vector<std::string> foldersWithinTemporary(const std::vector<std::filesystem::path>& paths)
{
    std::error_code error;
    auto temporary = std::filesystem::canonical("/tmp", error);
    std::vector<std::string> tops;
    for (const auto& path : paths) {
        auto within = std::filesystem::weakly_canonical(path, error).lexically_relative(temporary);
        if (error || within.empty() || *within.begin() == "..")
            continue;
        std::string top = within.begin()->string();
        if (top != "." && std::find(tops.begin(), tops.end(), top) == tops.end())
            tops.push_back(top);
    }
    return tops;
}

}

bool inIsolatedNetwork()
{
    const char* flag = std::getenv(isolatedFlag);
    return flag && std::string(flag) == "1";
}

std::filesystem::path isolatedHome()
{
    const char* home = std::getenv(homeVariable);
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path enterIsolatedHome()
{
    auto home = isolatedHome();
    std::filesystem::create_directories(home / "tmp");
    setProcessEnvironmentValue("HOME", home.string());
    setProcessEnvironmentValue("TMPDIR", (home / "tmp").string());
    setProcessEnvironmentValue("XDG_CONFIG_HOME", (home / ".config").string());
    setProcessEnvironmentValue("PATH", pathWithPinnedNode(processEnvironmentValue("PATH").value_or("")));
    return home;
}

void runIsolated(const std::string& homePrefix)
{
    if (::geteuid() != 0)
        return missingRequirement("a network namespace needs root");
    auto unshare = systemTool("unshare");
    auto setpriv = systemTool("setpriv");
    auto ip = systemTool("ip");
    auto mount = systemTool("mount");
    if (!unshare || !setpriv || !ip || !mount)
        return missingRequirement("unshare, setpriv, ip or mount is missing");

    // The home lies outside the system's temporary folder, where Codex refuses its own home, and
    // outside the build, which may lie in that folder too.
    std::string pattern = "/var/tmp/tessaront-" + homePrefix + "-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    std::filesystem::path home = pattern;
    ASSERT_EQ(::chown(home.c_str(), nobody, nobody), 0);

    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    Environment environment = processEnvironment();
    environment[isolatedFlag] = "1";
    environment[homeVariable] = home.string();
    // Its temporary files go to its own /tmp (below), whatever this run was given.
    environment.erase("TMPDIR");
    ProcessRequest request;
    request.executable = unshare->string();
    // A PID namespace of its own too, the re-run its first process: whatever the test started, also
    // what left its own process group or session (a script's setsid), ends with it, even when the
    // test fails half way. And a /tmp of its own in a mount namespace of its own: an X server's
    // display locks there name process ids, which another PID namespace cannot see, so two runs
    // sharing /tmp would each take the other's display for a stale one.
    // A checkout or build within /tmp is bound back into the new one from the old /tmp, held open
    // on descriptor 3 (the mount is told not to resolve that path, which would name the new /tmp).
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> arguments = {
        "-n", "-p", "-f", "--mount-proc", "sh", "-c",
        "ip=$0 setpriv=$1 exe=$2 filter=$3 mount=$4 && shift 4 && exec 3</tmp && "
        "\"$mount\" -t tmpfs -o mode=1777 tmpfs /tmp && "
        "for top; do mkdir \"/tmp/$top\" && "
        "\"$mount\" --no-canonicalize --bind \"/proc/self/fd/3/$top\" \"/tmp/$top\" || exit 1; done && "
        "exec 3<&- && \"$ip\" link set lo up && "
        "exec \"$setpriv\" --reuid=65534 --regid=65534 --clear-groups -- \"$exe\" \"$filter\"",
        ip->string(), setpriv->string(), exe.string(),
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name(), mount->string()};
    for (const auto& top : foldersWithinTemporary({TESSARONT_SOURCE_DIR, TESSARONT_BINARY_DIR, exe}))
        arguments.push_back(top);
    request.arguments = std::move(arguments);
    request.directory = home;
    request.timeLimit = 240s;
    request.environment = std::move(environment);
    ProcessResult result = runProcess(request);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);

    EXPECT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
    EXPECT_NE(result.stdoutText.find("[  PASSED  ] 1 test"), std::string::npos) << result.stdoutText << result.stderrText;
}

void expectIsolation()
{
    // Asked of the kernel for this process's own network namespace (the /sys view may be the
    // host's).
    std::vector<std::string> interfaces;
    if (struct if_nameindex* all = ::if_nameindex()) {
        for (auto* entry = all; entry->if_index != 0; ++entry)
            interfaces.push_back(entry->if_name);
        ::if_freenameindex(all);
    }
    ASSERT_EQ(interfaces, std::vector<std::string>{"lo"});
    ASSERT_NE(::geteuid(), 0u);
}

}
