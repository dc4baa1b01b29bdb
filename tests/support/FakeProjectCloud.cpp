/*
 * Answers the project calls from state kept in memory under one lock. A request is split into path
 * segments, matched to a call, then answered with a queued fault or from the stored records.
 * Projects themselves live in the FakeCloud and are read, changed and written back there, while
 * instructions, messages and the log of calls live here. Waiting tests are woken once the lock is
 * released, and a run queue set by the test is called last, also without the lock.
 */
#include "tests/support/FakeProjectCloud.h"

#include "contracts/RecordCoding.h"
#include "foundation/crypto/RandomToken.h"
#include "foundation/net/URLQuery.h"
#include "foundation/time/ISO8601.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaront::test {

namespace {

// Starts at 1 to skip the leading slash: "/v1/projects/p-1/runs" gives v1, projects, p-1, runs. A
// trailing slash adds an empty last segment, and an empty path gives none.
std::vector<std::string> segmentsOf(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        auto end = slash == std::string_view::npos ? path.size() : slash;
        segments.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

ServerResponse ok(std::string body) { return ServerResponse::json(200, std::move(body)); }

std::string now() { return ISO8601::format(std::chrono::system_clock::now()); }

// The current instruction of each scope: its highest version, scopes in the order first saved.
std::vector<Instruction> currentOf(const std::vector<Instruction>& versions) {
    std::vector<Instruction> current;
    for (const auto& version : versions) {
        // A higher version replaces the kept one in place, so its scope keeps its position: team
        // 1, qa 1, team 2 gives team 2, qa 1.
        auto found = std::ranges::find_if(current, [&](const Instruction& kept) { return kept.scope == version.scope; });
        if (found == current.end())
            current.push_back(version);
        else if (version.version > found->version)
            *found = version;
    }
    return current;
}

}

// The state behind the routes. Both the fake and its route hold it through a shared pointer, so it
// lives until the last of them lets go. answer and refuse expect m_mutex to be held by their
// caller, handle.
struct FakeProjectCloud::Core {
    explicit Core(FakeCloud& cloud) : m_cloud(cloud) {}

    std::optional<ServerResponse> handle(const ServerRequest& request);
    ServerResponse answer(Call call, const ServerRequest& request, const std::string& projectId, const std::string& scope);
    ServerResponse refuse(int status, std::string_view code, std::string why);

    FakeCloud& m_cloud; // outlives every call of its routes
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Faults wait in a separate queue for each kind of call and are used up from the front.
    std::map<Call, std::vector<std::pair<int, std::string>>> m_faults;
    std::size_t m_created = 0;
    std::size_t m_messageCount = 0;
    RunQueue m_runQueue;
    Snapshot m_state;
};

FakeProjectCloud::FakeProjectCloud(FakeCloud& cloud) : m_core(std::make_shared<Core>(cloud)) {
    cloud.addUserRoutes([core = m_core](const ServerRequest& request) { return core->handle(request); });
}

FakeProjectCloud::~FakeProjectCloud() = default;

void FakeProjectCloud::setInstructions(const std::string& projectId, std::vector<Instruction> versions) {
    std::lock_guard lock(m_core->m_mutex);
    m_core->m_state.instructions[projectId] = std::move(versions);
}

void FakeProjectCloud::setMessages(const std::string& projectId, std::vector<TeamMessage> messages) {
    std::lock_guard lock(m_core->m_mutex);
    m_core->m_state.messages[projectId] = std::move(messages);
    // Counting the seeded messages makes the ids of later ones go on from there: after three
    // seeded messages the first one sent is m-4.
    m_core->m_messageCount += m_core->m_state.messages[projectId].size();
}

void FakeProjectCloud::setRunQueue(RunQueue queue) {
    std::lock_guard lock(m_core->m_mutex);
    m_core->m_runQueue = std::move(queue);
}

void FakeProjectCloud::failNext(Call call, int status, std::string body, int count) {
    std::lock_guard lock(m_core->m_mutex);
    // Faults are appended, so two failNext calls for one kind play out in the order they were
    // made. A count of zero adds nothing.
    for (int i = 0; i < count; ++i)
        m_core->m_faults[call].emplace_back(status, body);
}

std::string FakeProjectCloud::errorBody(std::string_view code, std::optional<std::string_view> message) {
    ErrorBody body;
    body.error = std::string(code);
    if (message)
        body.message = std::string(*message);
    return encode(body);
}

FakeProjectCloud::Snapshot FakeProjectCloud::snapshot() const {
    std::lock_guard lock(m_core->m_mutex);
    return m_core->m_state;
}

bool FakeProjectCloud::waitUntil(const std::function<bool(const Snapshot&)>& done, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_core->m_mutex);
    // done is tried at once and again after each wakeup, with the lock held. It must look only at
    // the snapshot it is given: calling snapshot() from inside it would lock the same mutex twice.
    return m_core->m_changed.wait_until(lock, std::chrono::steady_clock::now() + limit,
                                        [&] { return done(m_core->m_state); });
}

ServerResponse FakeProjectCloud::Core::refuse(int status, std::string_view code, std::string why) {
    m_state.refusals.push_back(std::move(why));
    return ServerResponse::json(status, errorBody(code));
}

std::optional<ServerResponse> FakeProjectCloud::Core::handle(const ServerRequest& request) {
    auto segments = segmentsOf(request.path);
    // An empty answer means the request is not one of these calls, and the cloud goes on with it.
    if (segments.size() < 2 || segments[0] != "v1" || segments[1] != "projects")
        return std::nullopt;
    std::optional<Call> call;
    std::string projectId;
    std::string scope;
    const auto& method = request.method;
    if (segments.size() == 2 && method == "POST")
        call = Call::create;
    if (segments.size() >= 3)
        projectId = URLQuery::percentDecoded(segments[2]);
    if (segments.size() == 3)
        call = method == "GET" ? std::optional(Call::get) : method == "PUT" ? std::optional(Call::update) : std::nullopt;
    if (segments.size() == 4 && segments[3] == "runs" && method == "POST")
        call = Call::run;
    if (segments.size() == 4 && segments[3] == "instructions" && method == "GET")
        call = Call::instructions;
    if (segments.size() == 4 && segments[3] == "messages")
        call = method == "GET" ? std::optional(Call::messages) : method == "POST" ? std::optional(Call::sendMessage) : std::nullopt;
    if (segments.size() >= 5 && segments[3] == "instructions") {
        // Decoding comes after the split, so an encoded slash stays inside its segment: "a%2Fb" is
        // the one scope "a/b", not two segments.
        scope = URLQuery::percentDecoded(segments[4]);
        if (segments.size() == 5 && method == "PUT")
            call = Call::saveInstruction;
        if (segments.size() == 6 && segments[5] == "versions" && method == "GET")
            call = Call::versions;
    }
    if (!call)
        return std::nullopt; // the listing and anything else: the fake cloud's own, or 404

    RunQueue queue;
    // The lambda bounds the lock: it is released before the waiters are notified and before the
    // queue runs, so a queue that calls back into this fake does not deadlock.
    auto response = [&] {
        std::lock_guard lock(m_mutex);
        queue = m_runQueue;
        // A fault comes before every check and change. The failed call leaves no trace in the
        // snapshot, neither as accepted nor as refused, and an unknown project gets the fault
        // instead of a 404.
        if (auto fault = m_faults.find(*call); fault != m_faults.end() && !fault->second.empty()) {
            auto [status, body] = fault->second.front();
            fault->second.erase(fault->second.begin());
            return ServerResponse::json(status, body);
        }
        return answer(*call, request, projectId, scope);
    }();
    m_changed.notify_all();
    // The run request was accepted (its body read already): its jobs are queued for real.
    if (*call == Call::run && response.status == 200 && queue)
        return ok(encode(RunQueued{queue(projectId, decode<RunRequest>(request.body))}));
    return response;
}

ServerResponse FakeProjectCloud::Core::answer(Call call, const ServerRequest& request, const std::string& projectId,
                                        const std::string& scope) {
    // Calls that carry a body must name exactly this content type; even "application/json;
    // charset=utf-8" is refused. The four reading calls are exempt.
    if (call != Call::get && call != Call::instructions && call != Call::versions && call != Call::messages &&
        request.header("Content-Type") != "application/json")
        return refuse(400, "bad_request", request.method + " " + request.path + " without the JSON content type");

    if (call == Call::create) {
        ProjectInput input;
        try {
            input = decode<ProjectInput>(request.body);
        } catch (const std::exception& error) {
            return refuse(400, "bad_request", std::string("create: ") + error.what());
        }
        if (input.name.empty())
            return refuse(400, "bad_request", "create without a name");
        CreatedProject created;
        // The counter moves only after the checks, so a refused create uses up no id and the first
        // accepted one is p-1.
        created.id = fmt::format("p-{}", ++m_created);
        created.name = input.name;
        created.repositoryPath = input.repositoryPath;
        created.createdAt = now();
        created.webhookSecret = "whsec_" + randomToken(18);
        // creates and secrets grow together, so the secret at an index belongs to the create body
        // at the same index.
        m_state.creates.push_back(input);
        m_state.secrets.push_back(created.webhookSecret);
        // Only these four fields reach the listed project. Goals, roles and limits of the create
        // body stay in the snapshot's creates, so a run is refused with no_roles until an update
        // brings roles.
        Project stored;
        stored.id = created.id;
        stored.name = created.name;
        stored.repositoryPath = created.repositoryPath;
        stored.createdAt = created.createdAt;
        auto projects = m_cloud.projects();
        projects.push_back(stored);
        m_cloud.setProjects(std::move(projects));
        return ServerResponse::json(201, encode(created));
    }

    // This is a copy of the cloud's list, and project points into it. A change takes effect only
    // when the list is handed back with setProjects.
    auto projects = m_cloud.projects();
    auto project = std::ranges::find_if(projects, [&](const Project& listed) { return listed.id == projectId; });
    if (project == projects.end())
        return refuse(404, "not_found", "no project " + projectId);

    switch (call) {
    case Call::get: return ok(encode(*project));
    case Call::update: {
        ProjectInput input;
        try {
            input = decode<ProjectInput>(request.body);
        } catch (const std::exception& error) {
            return refuse(400, "bad_request", std::string("update: ") + error.what());
        }
        // An update without "paused" resumes the project.
        project->name = input.name;
        // An update replaces instead of merging: each field is taken as decoded, so a value the
        // request leaves out is not kept from before. Only the id and the creation time stay.
        project->repositoryPath = input.repositoryPath;
        project->goals = input.goals;
        project->roles = input.roles;
        project->reservedForHuman = input.reservedForHuman;
        project->paused = input.paused.value_or(false);
        project->limits = input.limits;
        m_state.updates.emplace_back(projectId, input);
        // Copied before the list is moved away, because project points into that list and the
        // answer still needs the record.
        auto stored = *project;
        m_cloud.setProjects(std::move(projects));
        return ok(encode(stored));
    }
    case Call::run: {
        RunRequest run;
        try {
            run = decode<RunRequest>(request.body);
        } catch (const std::exception& error) {
            return refuse(400, "bad_request", std::string("run: ") + error.what());
        }
        // The order decides which refusal a test sees: a paused project that also lacks a
        // repository and roles answers 409 paused.
        if (project->paused.value_or(false))
            return refuse(409, "paused", "run of a paused project");
        if (!project->repositoryPath)
            return refuse(400, "no_repository", "run of a project without a repository");
        if (!project->roles || project->roles->empty())
            return refuse(400, "no_roles", "run of a project without roles");
        // Recorded before the id is made, so the first accepted run is job-1. The number counts
        // runs across all projects. When a run queue is set, handle replaces this answer with the
        // queue's ids.
        m_state.runs.emplace_back(projectId, run);
        return ok(encode(RunQueued{{fmt::format("job-{}", m_state.runs.size())}}));
    }
    // Indexing the map adds an empty entry for a project without instructions, so the answer is an
    // empty list and not an error.
    case Call::instructions: return ok(encode(InstructionList{currentOf(m_state.instructions[projectId])}));
    case Call::versions: {
        std::vector<Instruction> versions;
        for (const auto& version : m_state.instructions[projectId])
            if (version.scope == scope)
                versions.push_back(version);
        // Newest version first. A scope that was never saved gives an empty list with status 200.
        std::ranges::sort(versions, [](const auto& a, const auto& b) { return a.version > b.version; });
        return ok(encode(InstructionList{versions}));
    }
    case Call::saveInstruction: {
        InstructionInput input;
        try {
            input = decode<InstructionInput>(request.body);
        } catch (const std::exception& error) {
            return refuse(400, "bad_request", std::string("instruction: ") + error.what());
        }
        auto& versions = m_state.instructions[projectId];
        // Versions count per scope from 1. With versions 1 and 3 stored for this scope the next is
        // 4, whatever the other scopes hold.
        std::int64_t highest = 0;
        for (const auto& version : versions)
            if (version.scope == scope)
                highest = std::max(highest, version.version);
        Instruction saved{scope, input.text, highest + 1, now()};
        versions.push_back(saved);
        return ok(encode(saved));
    }
    case Call::messages: return ok(encode(TeamMessageList{m_state.messages[projectId]}));
    case Call::sendMessage: {
        TeamMessageInput input;
        try {
            input = decode<TeamMessageInput>(request.body);
        } catch (const std::exception& error) {
            return refuse(400, "bad_request", std::string("message: ") + error.what());
        }
        if (input.text.empty())
            return refuse(400, "bad_request", "a message without text");
        TeamMessage stored{fmt::format("m-{}", ++m_messageCount), input.to, input.text, input.until.value_or(""), true,
                           now(), {}};
        auto& messages = m_state.messages[projectId];
        // New messages go to the front, which keeps the list newest first as setMessages expects
        // it.
        messages.insert(messages.begin(), stored);
        m_state.sent.emplace_back(projectId, input);
        return ok(encode(stored));
    }
    // Create was answered before the project lookup, as it has no project id yet.
    case Call::create: break;
    }
    return refuse(404, "not_found", "no such call");
}

}
