// An automatic update of the real executable, in a desktop session of the test's own and a
// network namespace with only loopback: a copy of tessaront runs quietly from a user-owned
// install folder whose Info.json names a feed on loopback, signed by scripts/sign-update.sh; the
// feed offers tessaront-next (the same program built as the next version). Once idle it installs
// it, quits, and the new version is left running as the instance, without a window, until a
// later start asks for it. Before, the new version found the old one still holding the single
// instance, handed it its empty arguments and ended, and the old one showed its window and quit:
// nothing was left running.
#include "tests/support/DesktopSession.h"
#include "TessarontKit/updates/QuietStart.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/FileWait.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UpdateSigner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace tessaront {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path builtProgram = fs::path(TESSARONT_BINARY_DIR) / "bin/tessaront";
const fs::path nextProgram = fs::path(TESSARONT_BINARY_DIR) / "tests/support/tessaront-next";
const fs::path signTool = fs::path(TESSARONT_SOURCE_DIR) / "scripts/sign-update.sh";

// Runs program with arguments to its end (at most limit); what it printed, or none when it failed.
std::optional<std::string> output(const std::string& program, std::vector<std::string> arguments,
                                  std::chrono::seconds limit = 120s) {
    ProcessRequest request;
    request.executable = program;
    request.arguments = std::move(arguments);
    request.directory = "/";
    request.timeLimit = limit;
    auto result = runProcess(request);
    if (result.exitCode != 0) {
        ADD_FAILURE() << program << ": " << result.stderrText;
        return std::nullopt;
    }
    return result.stdoutText;
}

// The version a program says it is.
std::string versionOf(const fs::path& program) {
    auto said = output(program.string(), {"--version"}).value_or("");
    return said.starts_with("tessaront ") ? said.substr(10, said.find('\n') - 10) : said;
}

// One whole installation of program in folder, as it is installed: bin/tessaront (without its
// debugging sections, which the update needs no more than a release does), the helper its agents
// run under in libexec/tessaront/, and share/ with the icon theme's pictures and
// share/tessaront/ with info.
void installation(const fs::path& folder, const fs::path& program, const std::string& info) {
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "share/tessaront");
    output("/usr/bin/objcopy", {"--strip-debug", program.string(), (folder / "bin/tessaront").string()});
    fs::copy(fs::path(TESSARONT_BINARY_DIR) / "libexec", folder / "libexec", fs::copy_options::recursive);
    fs::copy(fs::path(TESSARONT_BINARY_DIR) / "share/icons", folder / "share/icons", fs::copy_options::recursive);
    fs::copy(fs::path(TESSARONT_SHARE_DIR) / "roles", folder / "share/tessaront/roles", fs::copy_options::recursive);
    std::ofstream(folder / "share/tessaront/Info.json", std::ios::binary) << info;
}

// The process listening on the instance's socket at path, or 0.
pid_t listenerOf(const fs::path& path) {
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ucred peer{};
    socklen_t size = sizeof peer;
    bool known = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    ::close(descriptor);
    return known ? peer.pid : 0;
}

// The program a process runs; empty once it is gone.
fs::path programOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
}

// Waits (at most limit) until process pid has ended; whether it did.
bool waitForEnd(pid_t pid, std::chrono::milliseconds limit) {
    int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
        return errno == ESRCH;
    pollfd ended{handle, POLLIN, 0};
    bool gone = ::poll(&ended, 1, int(limit.count())) > 0;
    ::close(handle);
    return gone;
}

// The instance the update started (a child of this program, its subreaper): killed, if it still
// runs, and reaped when the test ends.
struct EndedAtLast {
    pid_t pid = 0;
    ~EndedAtLast() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

class UpdateRestart : public testing::Test {
protected:
    void SetUp() override {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
        if (::access("/usr/bin/objcopy", X_OK) != 0)
            return test::missingRequirement("objcopy (binutils)");
        if (!test::inIsolatedNetwork()) {
            m_outer = true;
            return;
        }
        test::expectIsolation();
    }

    bool m_outer = false;
};

TEST_F(UpdateRestart, AnAutomaticUpdateLeavesTheNewVersionRunningQuietly) {
    if (m_outer)
        return test::runIsolated("update-restart");
    ASSERT_TRUE(fs::exists(builtProgram));
    ASSERT_TRUE(fs::exists(nextProgram));
    // Whatever the application starts on its own becomes this program's child, and is ended here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    auto running = versionOf(builtProgram), next = versionOf(nextProgram);
    ASSERT_FALSE(running.empty());
    ASSERT_FALSE(next.empty());
    ASSERT_NE(running, next);

    test::TemporaryFolder root;
    test::UpdateSigner signer;
    std::string feed, archive;
    std::mutex served;
    test::LoopbackHTTPServer server([&](const test::ServerRequest& request) {
        std::lock_guard lock(served);
        if (request.path == "/feed.json")
            return test::ServerResponse::json(200, feed);
        if (request.path == "/tessaront.tar.gz")
            return test::ServerResponse{200, {}, archive};
        return test::ServerResponse{404, {}, {}};
    });
    auto info = nlohmann::json{{"TessarontAPIURL", "http://127.0.0.1:9"},
                               {"TessarontUpdateFeedURL", server.url() + "/feed.json"},
                               {"TessarontUpdatePublicKey", test::base64(signer.publicKey())}}
                    .dump();

    // The running version, in the user's own install folder.
    auto install = root.path() / "install";
    installation(install / "versions" / running, builtProgram, info);
    fs::create_directory_symlink(fs::path("versions") / running, install / "current");
    // The next version, packed as a release is and signed by the release tool.
    auto tree = root.path() / "next";
    installation(tree, nextProgram, info);
    auto packed = root.path() / "next.tar.gz";
    ASSERT_TRUE(output("/bin/tar", {"--use-compress-program=gzip -1", "-cf", packed.string(), "-C", tree.string(), "bin", "libexec", "share"}));
    fs::remove_all(tree);
    auto signedFeed = output(signTool.string(), {signer.keyFile().string(), next, packed.string(), server.url() + "/tessaront.tar.gz"});
    ASSERT_TRUE(signedFeed);
    {
        std::lock_guard lock(served);
        feed = *signedFeed;
        archive = test::fileBytes(packed);
    }
    fs::remove(packed);

    test::DesktopSession session(root.path() / "session");
    auto environment = test::applicationEnvironment(session, root.path());
    auto runtime = fs::path(environment["XDG_RUNTIME_DIR"]);
    auto defaults = fs::path(environment["XDG_CONFIG_HOME"]) / "Tessaront/defaults.json";
    auto log = fs::path(environment["XDG_STATE_HOME"]) / "Tessaront/runner.log";
    // This run follows an automatic update itself: it starts without its window, so it is idle.
    fs::create_directories(defaults.parent_path());
    std::ofstream(defaults) << nlohmann::json{{std::string(restartedByUpdateKey), true}}.dump();

    auto old = std::make_unique<test::SessionProgram>(install / "current/bin/tessaront", std::vector<std::string>{},
                                                      environment, root.path());
    std::unique_ptr<test::AccessibilityDriver> driver;
    auto report = [&] {
        return "\nold:\n" + (old ? old->printed() : std::string()) + "\nlog:\n" + test::fileBytes(log) +
               (driver ? "\nshowing:\n" + driver->shown() : std::string()) + "\n" + session.report();
    };
    // The first look fetches the next version; the first idle test a minute later installs it.
    auto ended = old->child().waitUntil(MonotonicClock::steady().now() + 180s);
    ASSERT_TRUE(ended) << "the running version never quit for the update" << report();
    EXPECT_EQ(ended->exitCode, 0) << report();
    EXPECT_EQ(fs::read_symlink(install / "current"), fs::path("versions") / next);
    // With the helper its agents run under beside it.
    EXPECT_EQ(::access((install / "current/libexec/tessaront/tessaront-contain").c_str(), X_OK), 0);

    // The new version holds the single instance (its socket is bound a moment before it listens).
    EndedAtLast instance;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (instance.pid <= 0 && std::chrono::steady_clock::now() < deadline)
        if (test::waitForFile(runtime, "tessaront.socket", 1s))
            instance.pid = listenerOf(runtime / "tessaront.socket");
    ASSERT_GT(instance.pid, 0) << "no instance is running after the update" << report();
    EXPECT_EQ(programOf(instance.pid), install / "versions" / next / "bin/tessaront") << report();
    EXPECT_NE(test::fileBytes(log).find("version " + next + " started"), std::string::npos) << report();

    // Quietly: no window of it is mapped, and it took the flag that said so.
    driver = std::make_unique<test::AccessibilityDriver>(session, root.path());
    driver->attach(instance.pid);
    EXPECT_THROW(driver->call({{"op", "waitMapped"}, {"timeout", 5}}), std::runtime_error)
        << "the new version showed its window after a quiet update" << report();
    EXPECT_FALSE(nlohmann::json::parse(test::fileBytes(defaults)).contains(std::string(restartedByUpdateKey)));

    // A later start hands over to it, and it shows its window.
    test::SessionProgram second(install / "current/bin/tessaront", {}, environment, root.path());
    auto handedOver = second.child().waitUntil(MonotonicClock::steady().now() + 30s);
    ASSERT_TRUE(handedOver) << report();
    EXPECT_EQ(handedOver->exitCode, 0);
    EXPECT_NO_THROW(driver->call({{"op", "waitMapped"}, {"timeout", 30}})) << report();

    ::kill(instance.pid, SIGTERM);
    EXPECT_TRUE(waitForEnd(instance.pid, 20s)) << report();
}

}
}
