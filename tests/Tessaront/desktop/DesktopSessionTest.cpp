// What the desktop runs stand on, so that a person's machine cannot change them: a test's session
// bus activates only the services the test names (a notification daemon or keyring installed on
// the machine never joins it), and a run isolated for a desktop test leaves nothing running, also
// a program that left its process group and session as a script's pieces do.
#include "tests/support/DesktopSession.h"

#include "foundation/files/ProcFile.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/Requirements.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// The names the bus at environment's address would start on request.
std::set<std::string> activatableNames(const Environment& environment, const std::filesystem::path& folder)
{
    test::SessionProgram list("/usr/bin/gdbus",
                              {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                               "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListActivatableNames"},
                              environment, folder);
    auto status = list.child().waitUntil(MonotonicClock::steady().now() + 30s);
    if (!status || status->exitCode != 0)
        throw std::runtime_error("gdbus failed: " + list.printed());
    // (['org.freedesktop.DBus', 'org.a11y.Bus'],)
    std::set<std::string> names;
    auto text = list.printed();
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at)) {
        auto end = text.find('\'', at + 1);
        if (end == std::string::npos)
            break;
        names.insert(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return names;
}

TEST(DesktopSession, ItsBusStartsOnlyTheServicesTheTestNames)
{
    if (auto missing = test::PrivateSessionBus::missing())
        return test::missingRequirement(*missing);
    struct Case {
        const char* name;
        std::vector<test::PrivateSessionBus::Service> services;
        std::set<std::string> activatable;
    } cases[] = {
        // The machine's keyring and a notification daemon, when installed, have activation files
        // in the standard folders; none of them may answer here.
        {"none named", {}, {"org.freedesktop.DBus"}},
        {"the accessibility bus", {test::PrivateSessionBus::accessibilityBus()}, {"org.freedesktop.DBus", "org.a11y.Bus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PrivateSessionBus bus(c.services);
        EXPECT_EQ(activatableNames(bus.environment(), bus.folder()), c.activatable) << bus.errorText();
    }
}

constexpr const char* leftBehindMarker = "TESSARONT_LEFT_BEHIND";

// Processes whose environment holds the marker with this value.
std::vector<int> processesMarked(const std::string& value)
{
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string environ;
        try {
            environ = readProcFile(entry.path() / "environ");
        } catch (const std::exception&) {
            continue; // gone, or not ours to read
        }
        if (environ.find(std::string(leftBehindMarker) + "=" + value) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

TEST(IsolatedRun, NothingTheRunStartedOutlivesIt)
{
    if (!test::inIsolatedNetwork()) {
        // The run below leaves a program behind that nothing of it waits for.
        std::string value = std::to_string(::getpid());
        setProcessEnvironmentValue(leftBehindMarker, value);
        test::runIsolated("left-behind");
        if (IsSkipped())
            return;
        EXPECT_EQ(processesMarked(value), std::vector<int>{}) << "a program of the run outlived it";
        return;
    }
    auto marker = processEnvironmentValue(leftBehindMarker);
    ASSERT_TRUE(marker);
    // In a session of its own, as run.sh starts the fake cloud: killing the test's own process
    // group would not reach it.
    ChildSpec spec;
    spec.executable = "/usr/bin/setsid";
    spec.arguments = {"--fork", "/bin/sleep", "600"};
    spec.workingDirectory = "/";
    spec.environment = {{"PATH", "/usr/bin:/bin"}, {leftBehindMarker, *marker}};
    auto child = ChildProcess::spawn(spec);
    ASSERT_EQ(child->wait().exitCode, 0);
    for (auto deadline = MonotonicClock::steady().now() + 10s;
         processesMarked(*marker).empty() && MonotonicClock::steady().now() < deadline;) {
    }
    ASSERT_FALSE(processesMarked(*marker).empty()) << "the program to leave behind never started";
}

}
}
