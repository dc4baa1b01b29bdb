// tessaront-fake-cloud: the loopback fake cloud with a sample account, for trying the application
// without an account of the real service (scripts/run.sh) and for the tests of that. It takes as a
// user's token every ID token that the account service emulator named on the command line
// accepts, pairs this computer with the codes it hands the application, lists the account's other
// computer once this one is paired, queues the sample job for the sample repository at this
// computer's first heartbeat (unless told "--sample-job no", as a benchmark of the idle application
// is), prints its URL on one line once it listens and then one line for each step of the sample
// job, and ends cleanly on SIGTERM or SIGINT.
//
//   tessaront-fake-cloud --account-service HOST:PORT --sample-repository DIR [--api-key KEY]
//                        [--sample-job yes|no]
//
// Exit status: 0 after a signal, 1 on a failure, 2 on a usage error.

#include "SampleData.h"

#include "foundation/ErrorText.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/net/URLRules.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeProjectCloud.h"

#include <signal.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace tessaront;

constexpr int exitStopped = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
constexpr std::string_view usage =
    "usage: tessaront-fake-cloud --account-service HOST:PORT --sample-repository DIR [--api-key KEY]\n"
    "                            [--sample-job yes|no]\n";

struct Options {
    std::string accountService; // host:port of the emulator, loopback only
    std::string apiKey = "fake-api-key";
    std::string sampleRepository; // absolute path of the sample project's git repository
    bool sampleJob = true;        // whether the first heartbeat queues the sample job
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
        else if (name == "--sample-repository")
            options.sampleRepository = value;
        else if (name == "--sample-job" && (value == "yes" || value == "no"))
            options.sampleJob = value == "yes";
        else
            return std::nullopt;
    }
    // ID tokens travel to the emulator in clear: loopback only.
    if (options.accountService.empty() || !URLRules::secretSafeOrigin("http://" + options.accountService))
        return std::nullopt;
    if (!options.sampleRepository.starts_with('/'))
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

// What the sample account does as this computer joins it, told after each runner call: it lists
// the other computer beside the first one paired, queues the sample job at the first heartbeat
// (for the agent tool the heartbeat reports ready), and prints a line for each step of that job.
class SampleRoad {
public:
    SampleRoad(test::FakeCloud& cloud, Runner other, std::string repository, bool queuesJob)
        : m_cloud(cloud), m_other(std::move(other)), m_repository(std::move(repository)), m_queued(!queuesJob)
    {
    }

    void operator()(test::FakeCloud::Call call, const std::string& runnerId)
    {
        using Call = test::FakeCloud::Call;
        std::lock_guard lock(m_mutex);
        auto state = m_cloud.snapshot();
        auto computer = state.computers.find(runnerId);
        std::string name = computer == state.computers.end() ? runnerId : computer->second.machineName;
        if (call == Call::pair && !m_paired) {
            m_paired = true;
            m_cloud.addComputer(m_other);
            say(fmt::format("{} is connected; the account lists {} beside it", name, m_other.machineName));
        } else if (call == Call::heartbeat && !m_queued) {
            m_queued = true;
            auto job = sample::job(m_repository,
                                   computer == state.computers.end() ? std::nullopt : computer->second.executors);
            m_cloud.queueJob(job);
            say(fmt::format("queued the sample job {} for the {} role ({}) in {}", job.id, job.role,
                            job.executor.rawValue(), m_repository));
        } else if (call == Call::claim && !m_claimed) {
            auto job = state.state(std::string(sample::jobId));
            if (!job || *job == test::FakeCloud::JobState::queued)
                return; // a claim that found nothing
            m_claimed = true;
            say(fmt::format("{} claimed the sample job", name));
        } else if (call == Call::progress) {
            const auto& steps = state.steps[std::string(sample::jobId)];
            for (; m_steps < steps.size(); ++m_steps)
                say(fmt::format("step: {}", encodeJSON(steps[m_steps])));
        } else if (call == Call::result && !m_finished) {
            auto result = state.results.find(std::string(sample::jobId));
            if (result == state.results.end())
                return;
            m_finished = true;
            say(fmt::format("the sample job's result arrived: {} {}", text(result->second, "status"),
                            text(result->second, "summary")));
        }
    }

private:
    static void say(const std::string& line)
    {
        std::printf("sample: %s\n", line.c_str());
        std::fflush(stdout);
    }

    static std::string text(const JSON& object, std::string_view key)
    {
        auto* value = object.find(key);
        return value && value->stringValue() ? *value->stringValue() : std::string();
    }

    test::FakeCloud& m_cloud;
    Runner m_other;
    std::string m_repository;
    std::mutex m_mutex; // runner calls arrive on several threads at once
    bool m_paired = false;
    bool m_queued = false;
    bool m_claimed = false;
    bool m_finished = false;
    std::size_t m_steps = 0;
};

int serve(const Options& options, const sigset_t& stopSignals)
{
    auto sample = sample::account(std::chrono::system_clock::now(), options.sampleRepository);
    test::FakeCloud cloud;
    cloud.setUserTokenCheck(EmulatorTokenCheck(options));
    cloud.setAccountSettings(sample.settings);
    cloud.setAccountExport(encode(sample.exported));
    cloud.setActivity(sample.activity);
    // The project calls: creating projects, their instructions and team messages.
    test::FakeProjectCloud projects(cloud);
    projects.setInstructions(std::string(sample::projectId),
                             {Instruction{"project", "Keep changes small and explain them in the pull request.", 1,
                                          sample.project.createdAt}});
    // Held by the observer itself: a call still running while serve() returns keeps it alive, and
    // the cloud it names ends only after its server has joined every call.
    auto road = std::make_shared<SampleRoad>(cloud, sample.offline, options.sampleRepository, options.sampleJob);
    cloud.setAfterRunnerCall([road](test::FakeCloud::Call call, const std::string& runnerId) { (*road)(call, runnerId); });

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
