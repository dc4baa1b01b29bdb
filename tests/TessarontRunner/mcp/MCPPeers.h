// Real MCP servers for the connector tests: where they are, a loopback-only network for the
// tests that start them, a server process started and stopped by a test, and a check that no
// server process is left behind.
#pragma once

#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PinnedNode.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessaront::test {

inline const std::filesystem::path peersFolder = TESSARONT_TEST_PEERS_DIR;
inline const std::filesystem::path everythingServer = peersFolder / "@modelcontextprotocol/server-everything/dist/index.js";
inline const std::filesystem::path filesystemServer = peersFolder / "@modelcontextprotocol/server-filesystem/dist/index.js";
inline const std::filesystem::path testServer = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/mcp/test-server.mjs";

// Moves this program (the calling thread and every thread and child it starts afterwards) into
// a network namespace of its own with only loopback up, so that servers which listen on every
// interface are reachable from nowhere else. Needs root; false when that is refused.
inline bool enterLoopbackOnlyNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// Registered by each test file whose tests start servers listening on every interface:
// `testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__))`. A test program
// holds the tests of every file of its folder, so the program moves into the namespace only when a
// test of such a file is among those it runs (ctest runs each case alone); the other tests stay on
// the machine's network, where the keyring's bus is. Tests that need the namespace skip when it
// could not be made.
class LoopbackOnlyNetwork : public testing::Environment {
public:
    explicit LoopbackOnlyNetwork(const char* file) : m_file(file) {}
    void SetUp() override {
        if (!isolated() && runsTestOf(m_file))
            isolated() = enterLoopbackOnlyNetwork();
    }
    static bool& isolated()
    {
        static bool value = false;
        return value;
    }

private:
    static bool runsTestOf(const std::string& file)
    {
        const auto& unit = *testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const auto& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t)
                if (suite.GetTestInfo(t)->should_run() && file == suite.GetTestInfo(t)->file())
                    return true;
        }
        return false;
    }

    std::string m_file;
};

// A port nothing listens on right now.
inline int freeLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free loopback port");
    ::close(fd);
    return ntohs(address.sin_port);
}

// A server the test itself starts (one reached over HTTP); stopped and reaped when it dies.
class PeerServer {
public:
    PeerServer(const std::vector<std::string>& arguments, const Environment& extra = {})
    {
        Environment environment = processEnvironment();
        for (const auto& [name, value] : extra)
            environment[name] = value;
        ChildSpec spec;
        spec.executable = nodeExecutable();
        spec.arguments = arguments;
        spec.workingDirectory = std::filesystem::temp_directory_path();
        spec.environment = environment;
        m_process = std::make_unique<PeerProcess>(spec, std::chrono::seconds(2));
    }

    // Waits until the server printed a line holding marker (on either stream); returns the line.
    std::string waitForLine(std::string_view marker, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        return m_process->waitForLine(marker, limit);
    }

private:
    std::unique_ptr<PeerProcess> m_process;
};

// Children of this program that are MCP servers and still run (not zombies), as their command
// lines. Servers of other test programs running at the same time are not counted.
inline std::vector<std::string> runningPeerServers()
{
    std::vector<std::string> running;
    for (const auto& process : runningProcesses())
        if ((process.command.find("@modelcontextprotocol/server-") != std::string::npos ||
             process.command.find("tests/support/mcp/test-server.mjs") != std::string::npos) &&
            process.parent == ::getpid())
            running.push_back(process.command);
    return running;
}

}
