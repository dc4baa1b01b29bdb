// The keyring store against the real Secret Service daemon, checked with the desktop's own
// secret-tool, and its errors when no Secret Service can be reached.
#include "foundation/secrets/KeychainSecretStore.h"

#include "tests/support/ChildCapture.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>
#include <unistd.h>

namespace tessaront {
namespace {

using namespace std::literals;

constexpr const char* childMarker = "TESSARONT_KEYRING_TEST_CHILD";

// When this program is started as the child of KeychainSecretStoreWithoutService, it runs each
// call once against whatever bus its environment names, prints how each failed, and exits
// before any test runs: a fresh process, so no earlier connection of libsecret is reused.
[[maybe_unused]] const bool childRan = [] {
    if (!std::getenv(childMarker))
        return false;
    KeychainSecretStore store;
    auto attempt = [](const char* name, auto call) {
        try {
            call();
            std::printf("%s succeeded\n", name);
        } catch (const KeychainSecretStore::KeychainError& error) {
            std::printf("%s %d %s\n", name, error.status(), error.message().c_str());
        } catch (const std::exception& error) {
            std::printf("%s other %s\n", name, error.what());
        }
    };
    attempt("read", [&] { (void)store.read("org.valdimor.tessaront.test.child", "a"); });
    attempt("write", [&] { store.write("org.valdimor.tessaront.test.child", "a", "secret-value-42"); });
    attempt("remove", [&] { (void)store.remove("org.valdimor.tessaront.test.child", "a"); });
    attempt("removeAll", [&] { (void)store.removeAll("org.valdimor.tessaront.test.child"); });
    std::fflush(stdout);
    std::_Exit(0);
}();

bool keyringReachable() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

class KeychainSecretStoreTest : public testing::Test {
protected:
    void SetUp() override {
        if (!keyringReachable())
            return test::missingRequirement("no D-Bus session; run under scripts/with-keyring.sh");
    }
    void TearDown() override {
        if (keyringReachable())
            m_store.remove(m_service, "a");
    }

    test::ChildRun secretTool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "secret-tool");
        return test::captureChild(arguments, {.limit = std::chrono::seconds(30)});
    }

    static int itemCount(const std::string& searchOutput) {
        std::istringstream lines(searchOutput);
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.starts_with("[");
        return count;
    }

    KeychainSecretStore m_store;
    std::string m_service = "org.valdimor.tessaront.test." + std::to_string(getpid());
};

TEST_F(KeychainSecretStoreTest, ItemsAreSecretServiceItemsWithServiceAndAccount) {
    m_store.write(m_service, "a", "first \xC3\xA9");
    m_store.write(m_service, "a", "second \xF0\x9F\x98\x80");

    auto lookup = secretTool({"lookup", "service", m_service, "account", "a"});
    EXPECT_EQ(lookup.exitCode, 0) << lookup.err;
    EXPECT_EQ(lookup.out, "second \xF0\x9F\x98\x80");

    auto search = secretTool({"search", "--all", "service", m_service, "account", "a"});
    EXPECT_EQ(itemCount(search.out), 1) << search.out;

    EXPECT_TRUE(m_store.remove(m_service, "a"));
    auto gone = secretTool({"lookup", "service", m_service, "account", "a"});
    EXPECT_NE(gone.exitCode, 0);
    EXPECT_EQ(gone.out, "");
}

// What a deleted account's clean-up relies on: every item of a service goes, found by the store
// itself, and only ours of that service (not another service's, not one another program stored
// under the same attributes).
TEST_F(KeychainSecretStoreTest, RemovingAllOfAServiceTakesEveryItemOfItAndNothingElse) {
    const std::string other = m_service + ".other";
    for (const char* account : {"a", "b", "c/\xC3\xA9"})
        m_store.write(m_service, account, "1");
    m_store.write(other, "z", "2");
    auto stored = secretTool({"store", "--label", "not ours", "service", m_service, "account", "foreign"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;

    EXPECT_TRUE(m_store.removeAll(m_service));
    for (const char* account : {"a", "b", "c/\xC3\xA9"})
        EXPECT_EQ(m_store.read(m_service, account), std::nullopt) << account;
    EXPECT_EQ(m_store.read(other, "z"), "2");
    auto foreign = secretTool({"lookup", "service", m_service, "account", "foreign"});
    EXPECT_EQ(foreign.exitCode, 0) << foreign.err;
    EXPECT_FALSE(m_store.removeAll(m_service));

    m_store.remove(other, "z");
    secretTool({"clear", "service", m_service, "account", "foreign"});
    EXPECT_THROW((void)m_store.removeAll(std::string("a\0b", 3)), KeychainSecretStore::KeychainError);
}

TEST_F(KeychainSecretStoreTest, BytesThatAreNotUTF8ReadAsReplacementCharacters) {
    m_store.write(m_service, "a", std::string("ok \xFF\xC3 end\0tail"sv));
    EXPECT_EQ(m_store.read(m_service, "a"), std::string("ok \xEF\xBF\xBD\xEF\xBF\xBD end\0tail"sv));
}

TEST_F(KeychainSecretStoreTest, NamesTheBusCannotCarryAreRefusedWithoutTouchingItems) {
    m_store.write(m_service, "a", "kept");
    const std::string names[] = {std::string("a\0b", 3), "a\xFF", std::string("a\0", 2)};
    for (const auto& account : names) {
        SCOPED_TRACE(testing::PrintToString(account));
        EXPECT_THROW(m_store.write(m_service, account, "x"), KeychainSecretStore::KeychainError);
        EXPECT_THROW((void)m_store.read(m_service, account), KeychainSecretStore::KeychainError);
        EXPECT_THROW((void)m_store.remove(m_service, account), KeychainSecretStore::KeychainError);
        EXPECT_THROW(m_store.write(account, "a", "x"), KeychainSecretStore::KeychainError);
    }
    EXPECT_EQ(m_store.read(m_service, "a"), "kept");
}

TEST_F(KeychainSecretStoreTest, CallsFromSeveralThreadsAtOnceKeepTheirOwnItems) {
    // Connection secrets are read by the guards of parallel jobs; the store is shared.
    constexpr int threads = 4, rounds = 10;
    std::vector<std::string> problems[threads];
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                try {
                    std::string account = "thread-" + std::to_string(t);
                    for (int round = 0; round < rounds; ++round) {
                        std::string value = account + " round " + std::to_string(round) + " \xC3\xA9";
                        m_store.write(m_service, account, value);
                        if (m_store.read(m_service, account) != value)
                            problems[t].push_back("read back another value in round " + std::to_string(round));
                    }
                    if (!m_store.remove(m_service, account))
                        problems[t].push_back("nothing to remove");
                } catch (const KeychainSecretStore::KeychainError& error) {
                    problems[t].push_back(error.message() + ": " + error.detail());
                }
            });
        }
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(problems[t].empty()) << "thread " << t << ": " << testing::PrintToString(problems[t]);
}

// The path of this program, which the children of the next test run again.
std::string thisProgram() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

TEST(KeychainSecretStoreWithoutService, CallsFailWithAKeyringErrorAndNeverFallBack) {
    test::TemporaryFolder empty;
    const auto nowhere = "unix:path=" + (empty.path() / "no-bus").string();
    struct Case {
        const char* name;
        std::vector<std::string> prefix; // what the child runs under
        std::map<std::string, std::optional<std::string>> environment;
        std::vector<std::string> failing; // the calls that must fail
    };
    const Case cases[] = {
        {"bus address pointing nowhere", {}, {{"DBUS_SESSION_BUS_ADDRESS", nowhere}}, {"read", "write", "remove", "removeAll"}},
        {"no bus address and no display",
         {},
         {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
          {"XDG_RUNTIME_DIR", empty.path().string()}},
         {"read", "write", "remove", "removeAll"}},
        // A bus whose Secret Service starts without an unlocked keyring, and cannot ask the user
        // to make one: storing must fail rather than keep the secret anywhere else.
        {"Secret Service with no keyring to store in",
         {"dbus-run-session", "--"},
         {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
          {"XDG_DATA_HOME", (empty.path() / "data").string()}, {"XDG_RUNTIME_DIR", empty.path().string()}},
         {"write"}},
    };
    const std::regex failure(R"(^(read|write|remove|removeAll) (-?[0-9]+) The keyring refused the request \(error \2\)\.$)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto environment = c.environment;
        environment[childMarker] = "1";
        auto command = c.prefix;
        command.push_back(thisProgram());
        auto run = test::captureChild(command, {.environment = environment, .limit = std::chrono::seconds(60)});
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::map<std::string, std::string> outcomes;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            outcomes[line.substr(0, line.find(' '))] = line;
        for (const auto& call : c.failing) {
            SCOPED_TRACE(call);
            EXPECT_TRUE(std::regex_match(outcomes[call], failure)) << run.out;
        }
        EXPECT_EQ(outcomes.size(), 4u) << run.out;
        EXPECT_EQ(run.out.find("secret-value-42"), std::string::npos);
        EXPECT_EQ(run.err.find("secret-value-42"), std::string::npos);
    }
    // Nothing was kept in a file either.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(empty.path())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find("secret-value-42"), std::string::npos) << entry.path();
    }
}

}
}
