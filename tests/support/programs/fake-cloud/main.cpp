// tessaront-fake-cloud: the loopback fake cloud with a sample account, for trying the application
// without an account of the real service (scripts/run.sh) and for the tests of that. It takes as a
// user's token every ID token that the account service emulator named on the command line
// accepts, pairs this computer with the codes it hands the application, lists the account's other
// computer once this one is paired, serves the sample project, its questions, journal, summary and
// connections, queues the sample job for the sample repository at this computer's first heartbeat
// (unless told "--sample-job no", as a benchmark of the idle application is) and a job of each
// role asked for by "Run now", records every job as the service would (SampleRoad), prints its URL
// on one line once it listens and then one line for each thing that happens, and ends cleanly on
// SIGTERM or SIGINT. With "--large" and GitHub's REST OpenAPI document it serves the large
// account instead (LargeAccount), which the benchmarks of the whole application run against.
//
//   tessaront-fake-cloud --account-service HOST:PORT --sample-repository DIR [--api-key KEY]
//                        [--sample-job yes|no] [--large GITHUB_REST_OPENAPI_JSON]
//
// Exit status: 0 after a signal, 1 on a failure, 2 on a usage error.

#include "LargeAccount.h"
#include "SampleData.h"
#include "SampleRoad.h"

#include "TessarontKit/summary/SummaryWeek.h"
#include "foundation/ErrorText.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/net/URLRules.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeConnectionsCloud.h"
#include "tests/support/FakeJournalCloud.h"
#include "tests/support/FakeProjectCloud.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <map>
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
    "                            [--sample-job yes|no] [--large GITHUB_REST_OPENAPI_JSON]\n";

struct Options {
    std::string accountService; // host:port of the emulator, loopback only
    std::string apiKey = "fake-api-key";
    std::string sampleRepository; // absolute path of the sample project's git repository
    bool sampleJob = true;        // whether the first heartbeat queues the sample job
    std::string largeDocument;    // GitHub's REST document: the large account; empty: the sample one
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
        else if (name == "--large" && !value.empty())
            options.largeDocument = value;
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

int serve(const Options& options, const sigset_t& stopSignals)
{
    auto now = std::chrono::system_clock::now();
    // This week as the application counts it, in this computer's time zone.
    auto [weekStart, weekEnd] = SummaryText::weekRange(now, currentTimeZone(), 0);
    auto sample = sample::account(now, options.sampleRepository, weekStart, weekEnd);
    if (!options.largeDocument.empty())
        sample::enlarge(sample, now, options.largeDocument);
    test::FakeCloud cloud;
    cloud.setUserTokenCheck(EmulatorTokenCheck(options));
    cloud.setAccountSettings(sample.settings);
    cloud.setAccountExport(encode(sample.exported));
    std::vector<Project> listed{sample.project};
    listed.insert(listed.end(), sample.moreProjects.begin(), sample.moreProjects.end());
    cloud.setProjects(std::move(listed));
    cloud.setEscalations(sample.escalations);
    // The screen families' calls: projects with their instructions and team messages, the
    // journal with the summary, the connections with their suggestions. Each keeps its own state.
    test::FakeProjectCloud projects(cloud);
    projects.setInstructions(std::string(sample::projectId), sample.instructions);
    test::FakeJournalCloud journal(cloud);
    journal.addSummary(sample.summary);
    test::FakeConnectionsCloud connections(cloud);
    connections.setSuggestions(sample.suggestions);
    sample::SampleRoad road(cloud, journal, sample, options.sampleJob);
    projects.setRunQueue([&road](const std::string& projectId, const RunRequest& run) { return road.queueRun(projectId, run); });
    cloud.setAfterAnswer([&road](const Escalation& answered) { road.afterAnswer(answered); });
    cloud.setAfterRunnerCall([&road, &connections](test::FakeCloud::Call call, const std::string& runnerId) {
        // The tools the runner read for a connection are the connection's from now on.
        if (call == test::FakeCloud::Call::tools)
            connections.absorbDiscoveries();
        road.afterRunnerCall(call, runnerId);
    });
    // Every call has ended before the fakes that answer it do: the server stops first.
    struct StopServing {
        test::FakeCloud& cloud;
        ~StopServing() { cloud.server().stop(); }
    } stopServing{cloud};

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
