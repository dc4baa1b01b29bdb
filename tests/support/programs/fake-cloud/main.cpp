// tessaront-fake-cloud: the loopback fake cloud with a sample account, for trying the application
// without an account of the real service (scripts/run.sh --local) and for the tests of that. It
// takes as a user's token every ID token that the account service emulator named on the command
// line accepts, pairs this computer with the codes it hands the application, keeps one sample
// computer online with heartbeats of its own, prints its URL on one line once it listens, and
// ends cleanly on SIGTERM or SIGINT.
//
//   tessaront-fake-cloud --account-service HOST:PORT [--api-key KEY]
//
// Exit status: 0 after a signal, 1 on a failure, 2 on a usage error.

#include "SampleData.h"

#include "foundation/ErrorText.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/net/URLRules.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "tests/support/FakeCloud.h"

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace tessaront;

constexpr int exitStopped = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
// Well inside the 300 seconds after which a computer counts as offline.
constexpr auto heartbeatPeriod = std::chrono::seconds(60);

constexpr std::string_view usage = "usage: tessaront-fake-cloud --account-service HOST:PORT [--api-key KEY]\n";

struct Options {
    std::string accountService; // host:port of the emulator, loopback only
    std::string apiKey = "fake-api-key";
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    std::map<std::string_view, std::string> values;
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (!name.starts_with("--") || i + 1 >= argc || values.contains(name))
            return std::nullopt;
        values[name] = argv[++i];
    }
    for (const auto& [name, value] : values) {
        if (name == "--account-service")
            options.accountService = value;
        else if (name == "--api-key")
            options.apiKey = value;
        else
            return std::nullopt;
    }
    // ID tokens travel to the emulator in clear: loopback only.
    if (options.accountService.empty() || !URLRules::secretSafeOrigin("http://" + options.accountService))
        return std::nullopt;
    return options;
}

// A token is a user's when the emulator's lookup knows it as a current ID token.
class EmulatorTokenCheck {
public:
    explicit EmulatorTokenCheck(const Options& options)
        : m_lookup("http://" + options.accountService + "/identitytoolkit.googleapis.com/v1/accounts:lookup?key="
                   + options.apiKey)
    {
    }

    bool operator()(const std::string& idToken) const
    {
        HTTPRequest request;
        request.method = "POST";
        request.url = m_lookup;
        request.headers.add("Content-Type", "application/json");
        request.body = encodeJSON(JSON::object({{"idToken", idToken}}));
        request.timeLimit = std::chrono::seconds(10);
        try {
            return m_client.send(request).status == 200;
        } catch (const std::exception&) {
            return false; // an emulator that does not answer accepts nobody
        }
    }

private:
    std::string m_lookup;
    HTTPClient m_client;
};

// Sends the online sample computer's heartbeats to the fake cloud, as its runner would.
class Heartbeats {
public:
    explicit Heartbeats(const std::string& cloudURL)
        : m_api(cloudURL, std::string(sample::onlineRunnerToken), m_client),
          m_thread([this](std::stop_token stop) { run(stop); })
    {
    }

private:
    void run(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            try {
                m_api.heartbeat(sample::onlineHeartbeat(), stop);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "tessaront-fake-cloud: a sample heartbeat failed: %s\n", error.what());
            }
            std::unique_lock lock(m_mutex);
            m_wake.wait_until(lock, stop, std::chrono::steady_clock::now() + heartbeatPeriod, [] { return false; });
        }
    }

    HTTPClient m_client;
    HTTPRunnerAPI m_api;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread; // last: it uses the members above
};

int serve(const Options& options, const sigset_t& stopSignals)
{
    auto sample = sample::account(std::chrono::system_clock::now());
    test::FakeCloud cloud;
    cloud.setUserTokenCheck(EmulatorTokenCheck(options));
    cloud.setAccountSettings(sample.settings);
    cloud.setAccountExport(encode(sample.exported));
    cloud.setActivity(sample.activity);
    cloud.addRunner(std::string(sample::onlineRunnerId), std::string(sample::onlineRunnerToken));
    cloud.addComputer(sample.online);
    cloud.addComputer(sample.offline);
    Heartbeats heartbeats(cloud.url());

    std::printf("%s\n", cloud.url().c_str());
    std::fflush(stdout);

    int signal = 0;
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    std::fprintf(stderr, "tessaront-fake-cloud: stopping on %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    return exitStopped;
}

}

int main(int argc, char** argv)
{
    auto options = parseOptions(argc, argv);
    if (!options) {
        std::fputs(usage.data(), stderr);
        return exitUsage;
    }
    // Blocked before any thread starts, so the main thread alone takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    try {
        return serve(*options, stopSignals);
    } catch (...) {
        std::fprintf(stderr, "tessaront-fake-cloud: %s\n", errorText(std::current_exception()).c_str());
    }
    return exitFailed;
}
