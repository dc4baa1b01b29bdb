/*
 * Answers the service's HTTP calls from memory, so that tests can script jobs, faults and accounts
 * and then look at what the clients did. A request enters at handle, callOf sorts it by path, and
 * it goes on to handleUserCall or handleRunnerCall. One mutex guards both the scripted input and
 * the record in m_state; refuse, takeFault and the inner handlers expect their caller to hold it.
 * Observers, routes and the token check run without it, so they may call back into this object.
 * Queued jobs and handled requests wake waitUntil.
 */
#include "tests/support/FakeCloud.h"

#include "foundation/net/URLQuery.h"
#include "foundation/time/ISO8601.h"
#include "TessarontRunner/jobs/ReportContracts.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tessaront::test {

namespace {

// The path's segments after "/v1/runner/", still encoded.
std::vector<std::string_view> runnerSegments(std::string_view path)
{
    // The trailing slash keeps "/v1/runners" out, since that path belongs to a user's call. The
    // returned views point into the caller's path, which must outlive them.
    constexpr std::string_view prefix = "/v1/runner/";
    std::vector<std::string_view> segments;
    if (!path.starts_with(prefix))
        return segments;
    path.remove_prefix(prefix.size());
    // Empty segments are kept: "/v1/runner/jobs/42/result" gives jobs, 42, result, and
    // "/v1/runner/jobs/" gives jobs and an empty one. callOf can therefore match on exact segment
    // counts.
    for (;;) {
        auto slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

// False both for a missing key and for a value of another type. Handlers call this first so that
// they can dereference stringValue() afterwards.
bool isString(const JSON& object, std::string_view key)
{
    auto* value = object.find(key);
    return value && value->stringValue();
}

ServerResponse ok(std::string body = "{}")
{
    return ServerResponse::json(200, std::move(body));
}

std::string now()
{
    return ISO8601::format(std::chrono::system_clock::now());
}

// The n-th pairing code: distinct for every n, in the codes' own alphabet.
std::string pairingCode(std::size_t n)
{
    // Counts in base alphabet.size(), with alphabet[0] as the zero digit that pads the left. Codes
    // stay distinct while n is below the alphabet size raised to the code length.
    const auto& alphabet = Contracts::pairingCodeAlphabet;
    std::string code(Contracts::pairingCodeLength, alphabet[0]);
    // Fills from the right, least significant digit first. With an alphabet of size A, n = A + 2
    // puts alphabet[2] in the last place and alphabet[1] in the one before it.
    for (std::size_t i = code.size(); i-- > 0 && n > 0; n /= alphabet.size())
        code[i] = alphabet[n % alphabet.size()];
    return code;
}

}

FakeCloud::FakeCloud() : m_server([this](const ServerRequest& request) { return handle(request); }) {}

// The code works for one pairing: the pair branch of handleRunnerCall erases it and moves the
// token into m_tokens. Adding the same code again replaces its runner and token.
void FakeCloud::addPairingCode(std::string code, std::string runnerId, std::string token)
{
    std::lock_guard lock(m_mutex);
    m_codes[std::move(code)] = {std::move(runnerId), std::move(token)};
}

// Makes the token valid without a pairing. No computer record is created, so the runner's
// heartbeats are counted but it does not show up in the list of computers.
void FakeCloud::addRunner(std::string runnerId, std::string token)
{
    std::lock_guard lock(m_mutex);
    m_tokens[std::move(token)] = std::move(runnerId);
}

// The counterpart of addRunner: the computer is listed and can be removed, but gains no token, so
// this alone does not let it make runner calls.
void FakeCloud::addComputer(const Runner& computer)
{
    std::lock_guard lock(m_mutex);
    m_state.computers[computer.id] = computer;
}

// Runners learn the value from the answer to their next heartbeat.
void FakeCloud::setPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    m_paused = paused;
}

// The job is encoded here, so a claim sends it as it was at this moment. Job states are part of
// the snapshot, which is why waiters are woken, after the lock is released so that they can take
// it at once.
void FakeCloud::queueJob(const Job& job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs[job.id] = JobRecord{encode(job)};
        m_queue.push_back(job.id);
    }
    m_changed.notify_all();
}

void FakeCloud::setPendingConnectors(std::vector<PendingConnector> connectors)
{
    std::lock_guard lock(m_mutex);
    m_pending = std::move(connectors);
}

// Faults queue up per kind of call and are spent one by one in the order given. A count of zero or
// less adds nothing.
void FakeCloud::failNext(Call call, Fault fault, int count)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < count; ++i)
        m_faults[call].push_back(fault);
}

// Looks at the path alone; the handlers check the method. That way a call with the wrong method
// still counts as its kind in requests() and waitForCalls().
FakeCloud::Call FakeCloud::callOf(const ServerRequest& request)
{
    if (request.path == "/v1/account")
        return Call::account;
    if (request.path == "/v1/account/export")
        return Call::accountExport;
    if (request.path == "/v1/activity")
        return Call::activity;
    if (request.path == "/v1/auth/password-reset")
        return Call::passwordReset;
    // A signed-in user's call in spite of its runner prefix, so it is answered through
    // handleUserCall and needs a user token, not a runner token.
    if (request.path == "/v1/runner/pairing-codes")
        return Call::pairingCodes;
    if (request.path == "/v1/runners" || request.path.starts_with("/v1/runners/"))
        return Call::runners;
    if (request.path == "/v1/escalations")
        return Call::escalations;
    if (request.path.starts_with("/v1/escalations/") && request.path.ends_with("/answer"))
        return Call::answer;
    if (request.path == "/v1/projects")
        return Call::projects;
    auto segments = runnerSegments(request.path);
    if (segments.size() == 1) {
        if (segments[0] == "pair")
            return Call::pair;
        if (segments[0] == "heartbeat")
            return Call::heartbeat;
        if (segments[0] == "connectors")
            return Call::connectors;
    }
    if (segments.size() == 2 && segments[0] == "jobs" && segments[1] == "claim")
        return Call::claim;
    if (segments.size() == 3 && segments[0] == "jobs" && segments[2] == "progress")
        return Call::progress;
    if (segments.size() == 3 && segments[0] == "jobs" && segments[2] == "result")
        return Call::result;
    if (segments.size() == 5 && segments[0] == "projects" && segments[2] == "connectors" && segments[4] == "tools")
        return Call::tools;
    return Call::unknown;
}

// Filters a copy of the server's own record, so refused and faulted requests are included, not
// just those that succeeded.
std::vector<ServerRequest> FakeCloud::requests(Call call) const
{
    auto all = m_server.requests();
    std::erase_if(all, [&](const ServerRequest& request) { return callOf(request) != call; });
    return all;
}

// Empty for a job that was never queued, which a test can tell apart from one still waiting to be
// claimed.
std::optional<FakeCloud::JobState> FakeCloud::Snapshot::state(const std::string& jobId) const
{
    auto found = jobs.find(jobId);
    if (found == jobs.end())
        return std::nullopt;
    return found->second;
}

// The caller holds the lock. Job states live in m_jobs beside the encoded bodies, so they are
// merged into the copy here; everything else comes from m_state as it stands.
FakeCloud::Snapshot FakeCloud::snapshotLocked() const
{
    auto copy = m_state;
    for (const auto& [id, job] : m_jobs)
        copy.jobs[id] = job.state;
    return copy;
}

FakeCloud::Snapshot FakeCloud::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return snapshotLocked();
}

// The predicate runs with the mutex held, so it must judge by the snapshot it is given and never
// call a locking method such as snapshot(), which would deadlock. On timeout the result is the
// predicate's last verdict, so a condition met just at the limit still counts.
bool FakeCloud::waitUntil(const std::function<bool(const Snapshot&)>& done, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return done(snapshotLocked()); });
}

// Waits on the server's record and not on m_changed, so a true result speaks of requests received,
// not of their effect on the state; use waitUntil for that. The count is over the whole record,
// not just requests made since this call.
bool FakeCloud::waitForCalls(Call call, std::size_t count, std::chrono::milliseconds limit) const
{
    return m_server.waitFor(
        [&](const std::vector<ServerRequest>& requests) {
            return static_cast<std::size_t>(std::ranges::count_if(
                       requests, [&](const ServerRequest& request) { return callOf(request) == call; })) >= count;
        },
        limit);
}

// Needs the lock, as it writes to m_state. The detailed reason goes to the refusals a test can
// read, while the client gets a fixed text: 401 yields {"error":"unauthorized"}, and 409, like
// other statuses, yields {"error":"refused"}.
ServerResponse FakeCloud::refuse(int status, std::string why)
{
    m_state.refusals.push_back(std::move(why));
    return ServerResponse::json(status, fmt::format("{{\"error\":\"{}\"}}", status == 401 ? "unauthorized" : "refused"));
}

// Until a check is set, no bearer token is accepted and user calls other than the password reset
// end in 401, unless a fault answers first.
void FakeCloud::setUserTokenCheck(std::function<bool(const std::string&)> check)
{
    std::lock_guard lock(m_mutex);
    m_userTokenCheck = std::move(check);
}

// With nullopt, reading the settings gives 404 until a client stores some with PUT.
void FakeCloud::setAccountSettings(std::optional<AccountSettings> settings)
{
    std::lock_guard lock(m_mutex);
    m_state.accountSettings = std::move(settings);
}

void FakeCloud::setAccountExport(std::string body)
{
    std::lock_guard lock(m_mutex);
    m_accountExport = std::move(body);
}

void FakeCloud::setActivity(const Activity& activity)
{
    std::lock_guard lock(m_mutex);
    m_activity = encode(activity);
}

void FakeCloud::setEscalations(std::vector<Escalation> escalations)
{
    std::lock_guard lock(m_mutex);
    m_state.escalations = std::move(escalations);
}

void FakeCloud::addEscalation(const Escalation& escalation)
{
    std::lock_guard lock(m_mutex);
    m_state.escalations.push_back(escalation);
}

void FakeCloud::setProjects(std::vector<Project> projects)
{
    std::lock_guard lock(m_mutex);
    m_state.projects = std::move(projects);
}

// Called with the lock held, for a user whose token was accepted. The out parameter is filled only
// when an answer was stored, so the caller can run the observer after unlocking.
ServerResponse FakeCloud::handleInbox(const ServerRequest& request, Call call, std::optional<Escalation>& answered)
{
    if (call == Call::escalations || call == Call::projects) {
        if (request.method != "GET")
            return refuse(405, fmt::format("{} {}: not a GET", request.method, request.path));
        if (call == Call::escalations)
            return ok(encode(ListEscalationsResponse{m_state.escalations}));
        return ok(encode(ListProjectsResponse{m_state.projects}));
    }
    if (request.method != "POST")
        return refuse(405, "answer: not a POST");
    std::string_view rest = request.path;
    rest.remove_prefix(std::string_view("/v1/escalations/").size());
    rest.remove_suffix(std::string_view("/answer").size());
    if (rest.empty() || rest.find('/') != std::string_view::npos)
        return refuse(404, fmt::format("answer: {} is not one path segment", request.path));
    // Ids are compared decoded: a segment "a%2Fb" finds the escalation "a/b". The split on slashes
    // has to come before this, or a decoded slash would look like a separator.
    auto id = URLQuery::percentDecoded(rest);
    auto found = std::find_if(m_state.escalations.begin(), m_state.escalations.end(),
                              [&](const Escalation& escalation) { return escalation.id == id; });
    if (found == m_state.escalations.end())
        return refuse(404, fmt::format("no escalation {}", id));
    // Decoded before anything is changed, so a bad body leaves the escalation open. It also comes
    // before the status check: a bad body for a closed escalation gives 400, not 409.
    EscalationAnswer answer;
    try {
        answer = decode<EscalationAnswer>(request.body);
    } catch (const std::exception&) {
        return refuse(400, "answer body does not decode");
    }
    // An escalation takes one answer. Repeating the same request gives 409 and adds nothing to the
    // recorded answers.
    if (found->status != EscalationStatus::open)
        return refuse(409, fmt::format("escalation {} is {}", id, found->status.rawValue()));
    found->status = EscalationStatus::answered;
    found->answer = answer;
    found->answeredAt = ISO8601::format(std::chrono::system_clock::now());
    m_state.answers.emplace_back(id, answer);
    // A copy, because the observer sees it after the lock is gone, when the list may have been
    // replaced.
    answered = *found;
    return ok(encode(*found));
}

ServerResponse FakeCloud::handleUserCall(const ServerRequest& request, Call call)
{
    auto authorization = request.header("Authorization");
    // Copied under the lock so that a concurrent setUserTokenCheck cannot swap the function while
    // it runs.
    std::function<bool(const std::string&)> check;
    {
        std::lock_guard lock(m_mutex);
        check = m_userTokenCheck;
    }
    // Stays false for a missing header, another scheme or no check at all. The 7 skips "Bearer "
    // including its space.
    bool accepted = false;
    if (call != Call::passwordReset && authorization && authorization->starts_with("Bearer ") && check)
        accepted = check(authorization->substr(7)); // the check may ask the account service: no lock held

    std::unique_lock lock(m_mutex);
    // Wakes waiters on every way out, including refusals and faults. It is declared after the
    // lock, so it is destroyed first; on paths that still hold the mutex, waiters look once the
    // lock goes too.
    struct Notify {
        std::condition_variable& changed;
        ~Notify() { changed.notify_all(); }
    } notify{m_changed};
    // Comes before the token is judged, so a scripted fault is spent even on a call that would
    // have been refused with 401.
    if (auto fault = takeFault(call))
        return *fault;
    // A user who forgot the password has no token, so this call is handled ahead of the token test
    // and must not carry one. The body must hold a string "email" and no other key.
    if (call == Call::passwordReset) {
        if (authorization)
            return refuse(400, "the password reset carried an Authorization header");
        if (request.method != "POST")
            return refuse(405, "password reset: not a POST");
        auto body = parseJSON(request.body);
        if (!body || !body->objectValue() || body->objectValue()->size() != 1 || !isString(*body, "email"))
            return refuse(400, "password reset body is not {email}");
        m_state.passwordResets.push_back(*body->find("email")->stringValue());
        return ServerResponse::json(204, "");
    }
    if (!accepted)
        return refuse(401, fmt::format("{} {} without the user's current ID token", request.method, request.path));
    // Routes added by a test see accepted calls first, even known ones, and can override the
    // built-in answer. They run in the order added and the first to return a response wins; an
    // empty result passes the call on.
    if (call == Call::unknown || !m_userRoutes.empty()) {
        auto routes = m_userRoutes;
        // Routes may use locking methods such as projects(), so they work from a copy with the
        // mutex free. It is taken again below because the rest reads and writes m_state.
        lock.unlock();
        for (const auto& route : routes)
            if (auto response = route(request))
                return *response;
        lock.lock();
        if (call == Call::unknown)
            return refuse(404, fmt::format("{} {}: not a call of the service", request.method, request.path));
    }
    if (call == Call::pairingCodes || call == Call::runners)
        return handleComputers(request, call);
    if (call == Call::escalations || call == Call::projects || call == Call::answer) {
        std::optional<Escalation> answered;
        auto response = handleInbox(request, call, answered);
        // The response is already built, so whatever the observer does to the state cannot alter
        // it. The client gets its answer only after the observer returns.
        if (answered && m_afterAnswer) {
            auto observer = m_afterAnswer;
            lock.unlock();
            observer(*answered);
        }
        return response;
    }
    if (call == Call::activity && request.method == "GET")
        return ok(m_activity);
    if (call == Call::accountExport && request.method == "GET")
        return ok(m_accountExport);
    if (call == Call::account && request.method == "GET") {
        if (!m_state.accountSettings)
            return refuse(404, "no account settings");
        return ok(encode(*m_state.accountSettings));
    }
    if (call == Call::account && request.method == "PUT") {
        if (request.header("Content-Type") != "application/json")
            return refuse(400, "account settings without the JSON content type");
        AccountSettings settings;
        try {
            settings = decode<AccountSettings>(request.body);
        } catch (const std::exception&) {
            return refuse(400, "account settings body does not decode");
        }
        // Compares bytes, not meaning: valid JSON with other spacing or key order decodes above
        // and is still refused here. Nothing has been stored at this point.
        if (encode(settings, KeyOrder::sorted) != request.body)
            return refuse(400, "account settings body is not compact with sorted keys");
        m_state.accountSettings = settings;
        return ok(encode(settings));
    }
    if (call == Call::account && request.method == "DELETE") {
        m_state.accountDeleted = true;
        return ServerResponse::json(204, "");
    }
    // Known paths with a method not handled above end here, such as a POST to /v1/activity.
    return refuse(405, fmt::format("{} {}: not a call of the service", request.method, request.path));
}

// Called with the lock held: the answer of the next fault set for a call of that kind, if any.
std::optional<ServerResponse> FakeCloud::takeFault(Call call)
{
    auto faults = m_faults.find(call);
    if (faults == m_faults.end() || faults->second.empty())
        return std::nullopt;
    // First in, first out. After failNext with status 503 and a count of 2, two calls of that kind
    // get 503 and the third is handled normally. Stall wins over hang-up, and either makes the
    // status irrelevant.
    auto fault = faults->second.front();
    faults->second.erase(faults->second.begin());
    if (fault.stall)
        return ServerResponse::stalled();
    if (fault.hangUp)
        return ServerResponse::hungUp();
    return ServerResponse::json(fault.status, fmt::format("{{\"error\":\"fault {}\"}}", fault.status));
}

// Called with the lock held, for a user whose token was accepted.
ServerResponse FakeCloud::handleComputers(const ServerRequest& request, Call call)
{
    if (call == Call::pairingCodes) {
        if (request.method != "POST")
            return refuse(405, "pairing codes: not a POST");
        // Code, runner id and token come from one counter: when it goes from 4 to 5, the new code
        // pairs as runner-5 with runner-token-5. The code goes into m_codes at once, so a runner
        // can use it right away.
        auto code = pairingCode(++m_minted);
        auto number = m_minted;
        m_codes[code] = {fmt::format("runner-{}", number), fmt::format("runner-token-{}", number)};
        m_state.pairingCodes.push_back(code);
        auto expires = ISO8601::format(std::chrono::system_clock::now() + std::chrono::minutes(10));
        return ok(encode(PairingCode{code, expires, PairingCodeStatus::waiting, std::nullopt}));
    }
    if (request.path == "/v1/runners") {
        if (request.method != "GET")
            return refuse(405, "runners: not a GET");
        ListRunnersResponse list;
        for (const auto& [id, computer] : m_state.computers)
            list.runners.push_back(computer);
        return ok(encode(list));
    }
    // The prefix is certain to be there: callOf admits only "/v1/runners" itself, dealt with
    // above, or paths that start with "/v1/runners/".
    std::string_view rest = request.path;
    rest.remove_prefix(std::string_view("/v1/runners/").size());
    if (request.method != "DELETE" || rest.empty() || rest.find('/') != std::string_view::npos)
        return refuse(405, fmt::format("{} {}: not a call of the service", request.method, request.path));
    auto id = URLQuery::percentDecoded(rest);
    // The erase doubles as the existence test, so removing the same computer twice gives 404 the
    // second time.
    if (m_state.computers.erase(id) == 0)
        return refuse(404, fmt::format("no computer {}", id));
    // A removed computer's runner is refused from now on.
    std::erase_if(m_tokens, [&](const auto& entry) { return entry.second == id; });
    return ServerResponse::json(204, "");
}

ServerResponse FakeCloud::handle(const ServerRequest& request)
{
    auto call = callOf(request);
    if (call == Call::account || call == Call::accountExport || call == Call::activity || call == Call::passwordReset
        || call == Call::pairingCodes || call == Call::runners || call == Call::escalations || call == Call::projects
        || call == Call::answer)
        return handleUserCall(request, call);
    // Unknown paths outside the runner prefix go to the user side only if a route could answer
    // them. Otherwise they fall through to handleRunnerCall, which refuses them. hasUserRoutes
    // takes the lock itself, so it is asked before the lock is held.
    if (call == Call::unknown && !request.path.starts_with("/v1/runner/") && hasUserRoutes())
        return handleUserCall(request, call);
    std::string runnerId;
    ServerResponse response;
    std::function<void(Call, const std::string&)> observer;
    {
        std::lock_guard lock(m_mutex);
        response = handleRunnerCall(request, call, runnerId);
        observer = m_afterRunnerCall;
    }
    // Whatever this call changed, waiters look again.
    m_changed.notify_all();
    // Runs only for a delivered 200 from an identified runner. Faults are taken before the runner
    // is known, so they leave runnerId empty and skip it. The mutex is free here, so the observer
    // may queue the next job, and its effects are in place before the client reads the answer.
    if (observer && !runnerId.empty() && response.delivery == ServerResponse::Delivery::answer && response.status == 200)
        observer(call, runnerId);
    return response;
}

// Routes add up, whereas the observers set below replace the one before.
void FakeCloud::addUserRoutes(UserRoutes routes)
{
    std::lock_guard lock(m_mutex);
    m_userRoutes.push_back(std::move(routes));
}

bool FakeCloud::hasUserRoutes() const
{
    std::lock_guard lock(m_mutex);
    return !m_userRoutes.empty();
}

std::vector<Project> FakeCloud::projects() const
{
    std::lock_guard lock(m_mutex);
    return m_state.projects;
}

void FakeCloud::setAfterRunnerCall(std::function<void(Call, const std::string&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_afterRunnerCall = std::move(observer);
}

void FakeCloud::setAfterAnswer(std::function<void(const Escalation&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_afterAnswer = std::move(observer);
}

// Called with the lock held; runnerId becomes the caller's once it is known.
ServerResponse FakeCloud::handleRunnerCall(const ServerRequest& request, Call call, std::string& runnerId)
{
    // Tested before the fault is taken, so a request with the wrong method does not use up a fault
    // meant for a proper call.
    if (request.method != "POST")
        return refuse(405, fmt::format("{} {}: not a POST", request.method, request.path));

    if (auto fault = takeFault(call))
        return *fault;

    // A body that does not parse is not refused here. Branches that need one test it themselves,
    // while claim and connectors answer without looking at it.
    auto body = parseJSON(request.body);
    auto segments = runnerSegments(request.path);

    if (call == Call::pair) {
        // Noted for the test but not fatal: the pairing goes on and can succeed with this entry
        // among the refusals.
        if (request.header("Authorization"))
            m_state.refusals.push_back("pairing carried an Authorization header");
        if (!body || !isString(*body, "code") || !isString(*body, "machineName") || !isString(*body, "platform"))
            return refuse(400, "pairing body is not {code, machineName, platform}");
        auto found = m_codes.find(*body->find("code")->stringValue());
        if (found == m_codes.end())
            return refuse(401, "unknown or used pairing code");
        // Copies both strings, since the erase on the next line destroys the entry they came from.
        auto [pairedId, token] = found->second;
        m_codes.erase(found);
        m_tokens[token] = pairedId;
        runnerId = pairedId;
        Runner computer;
        computer.id = pairedId;
        computer.machineName = *body->find("machineName")->stringValue();
        computer.platform = RunnerPlatform(*body->find("platform")->stringValue());
        computer.pairedAt = now();
        m_state.computers[pairedId] = std::move(computer);
        return ok(encode(PairRunnerResponse{pairedId, token}));
    }

    auto authorization = request.header("Authorization");
    // The heartbeat, job and connector calls below depend on this token lookup. It succeeds after
    // a pairing or addRunner and fails again once the computer is removed.
    if (!authorization || !authorization->starts_with("Bearer ") || !m_tokens.contains(authorization->substr(7)))
        return refuse(401, fmt::format("{}: no known runner token", request.path));
    runnerId = m_tokens.at(authorization->substr(7));

    switch (call) {
    case Call::heartbeat: {
        // These fields are checked on the raw JSON before decoding, so a missing one or one of the
        // wrong type gets this refusal whatever the decoder would accept.
        if (!body || !isString(*body, "runnerVersion") || !isString(*body, "platform") || !body->find("busy")
            || !body->find("busy")->boolValue())
            return refuse(400, "heartbeat body is not a Heartbeat");
        Heartbeat heartbeat;
        try {
            heartbeat = decode<Heartbeat>(request.body);
        } catch (const std::exception&) {
            return refuse(400, "heartbeat body does not decode");
        }
        {
            // Counted for runners without a computer record too; the count starts from zero at the
            // first heartbeat.
            ++m_state.heartbeats[runnerId];
            if (auto computer = m_state.computers.find(runnerId); computer != m_state.computers.end()) {
                computer->second.lastSeenAt = now();
                computer->second.runnerVersion = heartbeat.runnerVersion;
                // A heartbeat that leaves the executors out keeps those reported earlier.
                if (heartbeat.executors)
                    computer->second.executors = heartbeat.executors;
            }
        }
        return ok(encode(PauseState{m_paused}));
    }

    case Call::claim: {
        // No work is a success, not an error: the answer is an object without "job".
        if (m_queue.empty())
            return ok("{}");
        auto id = m_queue.front();
        m_queue.erase(m_queue.begin());
        auto& job = m_jobs[id];
        job.state = JobState::claimed;
        // m_out counts jobs claimed but not yet answered, and mostJobsOut keeps its peak. Two
        // claims, one result and another claim take m_out through 1, 2, 1, 2 and leave the peak at
        // 2.
        m_state.mostJobsOut = std::max(m_state.mostJobsOut, ++m_out);
        // The body is already encoded JSON, so it is joined in as it is; encoding it again would
        // turn it into a string.
        return ok("{\"job\":" + job.body + "}");
    }

    case Call::progress: {
        // callOf names a call progress only when there are three segments, so index 1 exists. The
        // same holds for the result call below.
        auto id = URLQuery::percentDecoded(segments[1]);
        auto found = m_jobs.find(id);
        if (found == m_jobs.end())
            return refuse(404, fmt::format("progress for unknown job {}", id));
        // Together with the next test this admits only claimed jobs, so steps cannot be recorded
        // before a claim or after the result.
        if (found->second.state == JobState::queued)
            return refuse(409, fmt::format("progress for job {} that was never claimed", id));
        if (found->second.state == JobState::answered)
            return refuse(409, fmt::format("progress for job {} after its result", id));
        if (!body || !body->find("step") || !body->find("step")->objectValue())
            return refuse(400, "progress body is not a JobProgress");
        m_state.steps[id].push_back(*body->find("step"));
        return ok();
    }

    case Call::result: {
        auto id = URLQuery::percentDecoded(segments[1]);
        auto found = m_jobs.find(id);
        if (found == m_jobs.end())
            return refuse(404, fmt::format("result for unknown job {}", id));
        if (found->second.state == JobState::queued)
            return refuse(409, fmt::format("result for job {} that was never claimed", id));
        if (found->second.state == JobState::answered)
            return refuse(409, fmt::format("second result for job {}", id));
        if (!body || !isString(*body, "status") || !isString(*body, "startedAt") || !isString(*body, "finishedAt"))
            return refuse(400, "result body is not a JobResult");
        // This change is what makes a second result fail with 409, and so lowers m_out once per
        // claim. It comes after the body checks, so a runner whose result was malformed can send
        // it again.
        found->second.state = JobState::answered;
        --m_out;
        m_state.results[id] = *body;
        return ok();
    }

    case Call::connectors:
        // The list is not used up by reading; each call gets it until setPendingConnectors
        // replaces it.
        return ok(encode(PendingConnectorList{m_pending}));

    case Call::tools: {
        if (!body || !body->objectValue())
            return refuse(400, "tools body is not a ConnectorDiscovery");
        // Keyed by project and connector: /v1/runner/projects/p1/connectors/c2/tools is recorded
        // under "p1/c2". Repeated reports are appended, so a test sees each one in order.
        m_state.discoveries.emplace_back(
            URLQuery::percentDecoded(segments[1]) + "/" + URLQuery::percentDecoded(segments[3]), *body);
        return ok();
    }

    // Reached with a known token but an unknown path. Without such a token the caller has already
    // been given 401.
    default:
        return refuse(404, fmt::format("{}: no such call", request.path));
    }
}

}
