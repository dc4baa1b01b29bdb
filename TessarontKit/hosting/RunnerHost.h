// RunnerHost: runs this computer's runner inside the application while a user of the account it
// is paired to is signed in. It follows the signed-in user (a sign-out stops the runner; a
// sign-in loads the account's computers and starts the runner only when this computer's runner
// is one of them), builds each runner start from the stored credentials, pairs this computer,
// keeps its status (paired, runner id, name, agent tools), and at quit stops the runner with a
// bound. GUI thread only; everything that blocks (keyring, probes, the login shell, HTTP, the
// loop's stop) runs on worker threads and reports back through the main queue.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/Outcome.h"
#include "TessarontKit/app/WorkScope.h"
#include "TessarontKit/hosting/RunnerHeartbeat.h"
#include "contracts/RunnerRecords.h"
#include "TessarontRunner/loop/CredentialStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaront {

class RunnerLog;
class SecretStore;

// What the host needs of the account's computers: a reload, and their ids once loaded.
class AccountComputers {
public:
    virtual ~AccountComputers() = default;
    // Loads the list again; done runs on the GUI thread once the answer (or the failure) is in.
    virtual void reload(std::function<void()> done) = 0;
    // The ids of the account's computers; none while the list is not loaded.
    virtual std::optional<std::vector<std::string>> computerIds() const = 0;
};

// One runner start: its loop with what the loop needs. Built on the GUI thread (cheap), started
// once, stopped once from a thread of the host's.
class RunnerStart {
public:
    enum class End { stopped, refused };

    virtual ~RunnerStart() = default;
    // Starts the loop on a thread of its own; onEnd is called on some thread when it has ended.
    virtual void start(std::function<void(End)> onEnd) = 0;
    // Stops the loop and waits at most limit; whether everything (result posts too) had ended.
    virtual bool stop(std::chrono::milliseconds limit) = 0;
    // Whether a job is in progress; safe from the GUI thread.
    virtual bool isBusy() const = 0;
    // When the cloud last answered one of its heartbeats; none before the first. Safe from the
    // GUI thread.
    virtual std::optional<std::chrono::system_clock::time_point> lastHeartbeat() const = 0;
};


class RunnerHost : public std::enable_shared_from_this<RunnerHost> {
public:
    struct Status {
        bool paired = false;
        std::optional<std::string> runnerId;
        std::string machineName;
        std::vector<ExecutorStatus> executors;

        friend bool operator==(const Status&, const Status&) = default;
    };

    // What a host is built from; the blocking ones are called on worker threads.
    struct Services {
        WorkContext work;
        SecretStore& secrets;
        RunnerLog& log;
        // The API base URL that pairing uses.
        std::string apiURL;
        // Installs the login shell's PATH in the process; called once.
        std::function<void()> installPath;
        // Fresh states of the agent tools; ends early once stop is requested.
        std::function<std::vector<ExecutorStatus>(std::stop_token stop)> probe;
        std::function<std::string()> machineName;
        // Redeems a pairing code as this computer, storing the new credentials.
        std::function<void(const std::string& code, const std::string& machineName, const CredentialStore& store)> pair;
        // Builds one runner start from stored credentials (on the GUI thread; must not block).
        std::function<std::unique_ptr<RunnerStart>(const Credentials&)> makeStart;
    };

    // How long the loop may take to end at a stop.
    static constexpr std::chrono::seconds stopLimit{15};
    // The first and the longest wait between loads of the computers list while following.
    static constexpr std::chrono::seconds firstRetry{5};
    static constexpr std::chrono::seconds longestRetry{300};

    static std::shared_ptr<RunnerHost> create(Services services);
    // Stops a running runner (bounded) and joins every thread of the host.
    ~RunnerHost();
    RunnerHost(const RunnerHost&) = delete;
    RunnerHost& operator=(const RunnerHost&) = delete;

    const Observable<std::optional<Status>>& status() const { return m_status; }
    const Observable<bool>& running() const { return m_running; }
    // The last keyring failure, in words; none while the keyring answers.
    const Observable<std::optional<std::string>>& keyringProblem() const { return m_keyringProblem; }

    // Follows the account that has just become current; computers outlives the follow.
    void follow(bool signedIn, std::shared_ptr<AccountComputers> computers);
    // Starts the runner from the stored credentials unless a start is in force or the host is
    // quitting.
    void start();
    // Stops the runner; its loop winds down on a thread of the host's.
    void stop();
    // The quit: calls off the host's own work (probes, reads, follows) so nothing starts a runner
    // again, stops the runner and calls done on the GUI thread once its loop has ended or limit
    // has passed; at once when none runs. Work abandoned at the limit is written to the runner log.
    void stopAndWait(std::chrono::milliseconds limit, std::function<void()> done);
    // Works out this computer's status afresh; done (when given) runs after it was stored. The
    // caller's token calls the probe off (the screen that asked went away); so does the quit.
    void refreshStatus(CancellationToken caller = {}, std::function<void()> done = {});
    // Pairs this computer with code (stopping the runner first); done gets the outcome after the
    // status was refreshed (on success).
    void pair(std::string code, std::function<void(Outcome<void>)> done);
    // Calls done on the GUI thread once the login shell's PATH is installed (at once later).
    void ensurePathReady(std::function<void()> done);
    // A job of the running runner is in progress.
    bool agentsWorking() const;
    // The running runner's last answered heartbeat; none while it is stopped or has had none.
    std::optional<RunnerHeartbeat> heartbeat() const;
    // The account was deleted: nothing can use this computer's runner credentials or the
    // connection secrets it keeps again, so the runner stops and the keyring forgets them (off
    // the GUI thread): every connection record the keyring holds, whatever project list was
    // loaded. done runs on the GUI thread afterwards, also when the keyring failed (written to
    // the runner log).
    void forgetAccount(std::function<void()> done = {});
    // Every start and stop moves it; loop ends of older generations change nothing.
    std::int64_t generation() const { return m_generation; }

private:
    explicit RunnerHost(Services services);

    void followStep(std::uint64_t follow, std::shared_ptr<AccountComputers> computers, std::chrono::seconds delay);
    void decide(std::uint64_t follow, std::vector<std::string> accountIds);
    void launch(std::int64_t generation, const Credentials& credentials);
    void finished(std::int64_t generation, std::string runnerId, RunnerStart::End end);
    // Hands a stopped start to a thread of its own that stops it within limit, then calls
    // ended(all work ended) on the GUI thread.
    void windDown(std::unique_ptr<RunnerStart> start, std::chrono::milliseconds limit, std::function<void(bool)> ended);
    void noteKeyring(const std::optional<std::string>& problem);

    Services m_services;
    WorkScope m_scope; // the host's own work; called off at the quit
    CredentialStore m_credentials;
    Observable<std::optional<Status>> m_status;
    Observable<bool> m_running{false};
    Observable<std::optional<std::string>> m_keyringProblem;
    std::unique_ptr<RunnerStart> m_start;
    bool m_starting = false;
    bool m_quitting = false;
    std::int64_t m_generation = 0;
    std::uint64_t m_follow = 0;          // the current follow; older ones end at their next step
    PostHandle m_followWait;             // the follow's pending wait, cancelled by the next follow
    std::uint64_t m_statusSequence = 0;  // the latest status refresh started; older results are dropped
    enum class Path { absent, installing, ready } m_path = Path::absent;
    std::vector<std::function<void()>> m_pathWaiters;

    std::mutex m_stoppersMutex;
    std::vector<std::jthread> m_stoppers; // last: joined before the state above goes
};

}
