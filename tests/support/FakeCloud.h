// FakeCloud: the cloud service's runner calls on 127.0.0.1, for tests. It pairs runners, takes
// heartbeats, hands out a queue of jobs and takes their progress and results, refusing calls out
// of order as the real service does; it records every request and can be told to fail or stall
// the next calls of a kind. It also answers the application's calls (the account, its activity and
// its computers, a pairing code for this computer, its escalations and projects and an answer to an
// open escalation), each only with a user's ID token that the test's check accepts, and the password
// reset without one. It holds one account: every computer is its own.
#pragma once

#include "foundation/json/JSON.h"
#include "contracts/Records.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

class FakeCloud {
public:
    enum class Call { pair, heartbeat, claim, progress, result, connectors, tools, account, accountExport, activity,
                      passwordReset, pairingCodes, runners, escalations, projects, answer, unknown };

    // What the next call of a kind gets instead of its usual answer.
    struct Fault {
        int status = 500;       // the status of the answer, with a small JSON error body
        bool stall = false;     // hold the request unanswered (see LoopbackHTTPServer::releaseStalled)
        bool hangUp = false;    // close the connection without an answer
    };

    enum class JobState { queued, claimed, answered };

    FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    // "http://127.0.0.1:<port>"
    std::string url() const { return m_server.url(); }
    LoopbackHTTPServer& server() { return m_server; }

    // A one-time pairing code (in its normalised form) that pairs as runnerId with token.
    void addPairingCode(std::string code, std::string runnerId, std::string token);
    // A runner that is paired already.
    void addRunner(std::string runnerId, std::string token);
    // A computer of the account, listed by GET /v1/runners (one with a token is added by addRunner).
    void addComputer(const Runner& computer);
    // What heartbeats answer from now on.
    void setPaused(bool paused);
    // Appends a job to the queue that claims take from.
    void queueJob(const Job& job);
    // The connections that wait for their tools.
    void setPendingConnectors(std::vector<PendingConnector> connectors);
    // Which bearer tokens the user calls accept (none set: every call is refused with 401).
    void setUserTokenCheck(std::function<bool(const std::string& idToken)> check);
    // The account's settings (none: GET /v1/account answers 404), its export and its activity.
    void setAccountSettings(std::optional<AccountSettings> settings);
    void setAccountExport(std::string body);
    void setActivity(const Activity& activity);
    // The account's escalations and projects, listed in this order; an answer is taken only for an
    // open escalation (409 otherwise, 404 for an unknown id) and makes it answered.
    void setEscalations(std::vector<Escalation> escalations);
    void addEscalation(const Escalation& escalation);
    void setProjects(std::vector<Project> projects);
    // Told after each runner call that was answered with 200 (pair, heartbeat, claim, progress,
    // result, connectors, tools), with the caller's runner id, on the call's own thread and
    // without the lock: it may call this fake again (queue a job on a first heartbeat), and what
    // it changes is there before the runner reads the answer.
    void setAfterRunnerCall(std::function<void(Call, const std::string& runnerId)> observer);
    // Told after each accepted answer, with the escalation as answered, on the call's own thread,
    // without the lock and before the application reads the answer.
    void setAfterAnswer(std::function<void(const Escalation& answered)> observer);
    // More calls of the application, for a screen family's own fake (projects, connections, the
    // journal): asked in the order added, after the user's token was accepted, on the call's own
    // thread and without this fake's lock; none answers: the built-in calls, else 404. A family
    // keeps its own state and lock, and reads or sets the projects through this fake.
    using UserRoutes = std::function<std::optional<ServerResponse>(const ServerRequest& request)>;
    void addUserRoutes(UserRoutes routes);
    // The projects as listed now.
    std::vector<Project> projects() const;

    // The next count calls of that kind get fault.
    void failNext(Call call, Fault fault, int count = 1);
    void failNext(Call call, int status, int count = 1) { failNext(call, Fault{status}, count); }

    // Every request so far, and those of one kind.
    std::vector<ServerRequest> requests() const { return m_server.requests(); }
    std::vector<ServerRequest> requests(Call call) const;
    static Call callOf(const ServerRequest& request);
    // What the cloud holds, as of one moment.
    struct Snapshot {
        std::map<std::string, JobState> jobs;
        std::map<std::string, JSON> results;           // accepted results by job id
        std::map<std::string, std::vector<JSON>> steps; // accepted progress steps by job id, in order
        std::vector<std::pair<std::string, JSON>> discoveries; // "projectId/connectorId" and body, in order
        std::size_t mostJobsOut = 0; // the most jobs claimed and not answered at one time
        std::vector<std::string> refusals; // why each out-of-order or unauthorised call was refused
        std::optional<AccountSettings> accountSettings;
        bool accountDeleted = false;
        std::vector<std::string> passwordResets; // the email of each accepted reset request
        std::map<std::string, Runner> computers;    // the account's computers by runner id
        std::map<std::string, std::size_t> heartbeats; // accepted heartbeats by runner id
        std::vector<std::string> pairingCodes;      // each code handed to the application, in order
        std::vector<Escalation> escalations;        // in the order listed
        std::vector<Project> projects;
        std::vector<std::pair<std::string, EscalationAnswer>> answers; // each accepted answer by escalation id

        std::optional<JobState> state(const std::string& jobId) const;
    };
    Snapshot snapshot() const;
    // Waits (at most limit) until done(snapshot) holds; returns whether it did.
    bool waitUntil(const std::function<bool(const Snapshot&)>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Waits until there are at least count requests of that kind.
    bool waitForCalls(Call call, std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    struct JobRecord {
        std::string body; // the job as JSON text
        JobState state = JobState::queued;
    };

    ServerResponse handle(const ServerRequest& request);
    ServerResponse handleUserCall(const ServerRequest& request, Call call);
    ServerResponse handleComputers(const ServerRequest& request, Call call);
    ServerResponse handleInbox(const ServerRequest& request, Call call, std::optional<Escalation>& answered);
    ServerResponse handleRunnerCall(const ServerRequest& request, Call call, std::string& runnerId);
    std::optional<ServerResponse> takeFault(Call call);
    bool hasUserRoutes() const;
    Snapshot snapshotLocked() const;
    ServerResponse refuse(int status, std::string why);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, std::pair<std::string, std::string>> m_codes; // code -> (runner id, token)
    std::map<std::string, std::string> m_tokens;                         // token -> runner id
    bool m_paused = false;
    std::vector<std::string> m_queue; // job ids waiting for a claim, in order
    std::map<std::string, JobRecord> m_jobs;
    std::vector<PendingConnector> m_pending;
    std::map<Call, std::vector<Fault>> m_faults;
    std::function<bool(const std::string&)> m_userTokenCheck;
    std::function<void(Call, const std::string&)> m_afterRunnerCall;
    std::function<void(const Escalation&)> m_afterAnswer;
    std::vector<UserRoutes> m_userRoutes;
    std::string m_accountExport = "{}";
    std::string m_activity = R"({"roles":[]})";
    std::size_t m_out = 0;
    std::size_t m_minted = 0; // pairing codes handed out so far
    Snapshot m_state; // what snapshot() hands out, but for the job states kept in m_jobs

    LoopbackHTTPServer m_server; // last: its threads call handle()
};

}
