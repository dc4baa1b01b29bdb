/*
 * Grows an account in place to benchmark size, choosing each record's content by remainders of a
 * running index i. enlarge() is the way in: it rebuilds the project and its teams first, then the
 * questions, the journal, the role activity and the computers, and copies the result into the
 * export last. That order is needed, because journal entries and activity take their role names
 * from the finished teams. The helpers are handed one function, ago, that turns an age in minutes
 * into a time text, so their ages count from the same moment.
 */
#include "LargeAccount.h"

#include "TessarontRunner/connectors/OpenAPITools.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/time/ISO8601.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace tessaront::sample {

namespace {

using namespace std::chrono_literals;
using Minutes = std::chrono::minutes;

// Both members only view text that is owned elsewhere. For otherProjects that is literals, but
// enlarge() also lays one over the strings of account.project, which must then stay unchanged
// while the Place is in use.
struct Place {
    std::string_view id;
    std::string_view name;
};

// The account's other projects, each with a small team.
constexpr std::array<Place, 6> otherProjects{{{"prj-tide-tables", "Tide Tables"},
                                              {"prj-lantern-cafe", "Lantern Café"},
                                              {"prj-northwind-bikes", "Northwind Bikes"},
                                              {"prj-paper-crane", "Paper Crane Studio"},
                                              {"prj-orchard-app", "Orchard App"},
                                              {"prj-quay-tickets", "Quay Tickets"}}};

// The role library's keys; a team of 50 takes each one several times over, numbered.
constexpr std::array<std::string_view, 9> roleKeys{"developer", "analyst", "pm", "researcher", "user-voice",
                                                   "lifecycle", "content-seo", "community", "auditor"};

// Picked by i % 8 while findings goes by i % 6, so question() repeats a pair of the two after 24
// questions. The change number in its text keeps such questions apart.
constexpr std::array<std::string_view, 8> subjects{
    "the checkout's payment retry", "the search index rebuild", "the newsletter's weekend send",
    "the cover images on phones", "the stock counts of sold-out titles", "the gift card balance page",
    "the shipping rates for islands", "the login with a magic link"};

// Ends of sentences: a subject or "The change" is put in front, so each has to begin with a verb
// and bring its own full stop.
constexpr std::array<std::string_view, 6> findings{
    "is ready on its branch, but it changes when customers are charged.",
    "is done; two of its tests fail only on the nightly build and may be flaky.",
    "would cut the page's load time in half, but it drops the old browsers' fallback.",
    "needs a decision on the wording before it ships, since support answers with it.",
    "touches prices shown to customers, which only you decide.",
    "is written, and the agent found a second fault in the same code that it did not fix: fixing it as well "
    "would take another run of about an hour and would change the refund totals of last month's report."};

// Positions 0 to 8 get the bare key and later ones a number that starts at 2: i = 9 gives
// developer-2 and i = 49 gives user-voice-6. Names are unique within a team, and a member can be
// named from its position alone.
std::string roleOf(std::size_t i) {
    auto key = std::string(roleKeys[i % roleKeys.size()]);
    std::size_t round = i / roleKeys.size();
    return round == 0 ? key : fmt::format("{}-{}", key, round + 1);
}

// Returns a project id, not a Place. Odd numbers walk through the other projects in turn: 1 gives
// prj-tide-tables, 3 gives prj-lantern-cafe and 13 starts again. Halving i first is needed, since
// odd numbers taken % 6 directly would reach only three of the six.
std::string place(std::size_t i, const Place& harbor) {
    // Half of the questions are Harbor Books', the rest spread over the other projects.
    return std::string(i % 2 == 0 ? harbor.id : otherProjects[(i / 2) % otherProjects.size()].id);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened throws, while an
// empty one comes back as an empty string and is left to the caller's check for tools.
std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("tessaront-fake-cloud cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GitHub's REST API as a connection whose tools the runner read: one tool per operation of the
// document, most confirmed, every 97th new, every 89th changed since it was confirmed, the
// deleting ones waiting for approval and a few blocked by their own mode.
Connector github(const std::filesystem::path& document, const std::string& refreshedAt) {
    auto reading = OpenAPITools::readOpenAPI(readWhole(document));
    if (reading.tools.empty())
        throw std::runtime_error("tessaront-fake-cloud found no tools in " + document.string());
    Connector made;
    made.id = "conn-github";
    made.name = "GitHub";
    made.kind = ConnectorKind::rest;
    made.source = "https://api.github.example/openapi.json";
    made.status = ConnectorStatus::ready;
    made.refreshedAt = refreshedAt;
    // The loop below gives each tool an effectiveMode that agrees with these two: read-only tools
    // run at once, others wait for approval. Change both places together.
    made.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    made.tools.reserve(reading.tools.size());
    for (std::size_t i = 0; i < reading.tools.size(); ++i) {
        const auto& descriptor = reading.tools[i];
        auto group = descriptor.defaultGroup();
        // New is tested first and would win if both remainders matched, which first happens at i =
        // 6504. Tools 5, 102 and 199 are new, tools 7, 96 and 185 changed.
        auto state = i % 97 == 5 ? ToolState::new_ : i % 89 == 7 ? ToolState::changed : ToolState::confirmed;
        auto policy = tool(descriptor.name, descriptor.description.value_or(""), group,
                           group == ToolGroup::readOnly ? ToolMode::alwaysAllow : ToolMode::needsApproval, state);
        // tool() takes plain text, so a missing description went in as an empty one; here it
        // becomes absent again, as in the document.
        if (!descriptor.description)
            policy.description.reset();
        // tool() hashed only name and description; the descriptor's own fingerprint replaces that.
        // A confirmed tool must have its confirmedFingerprint moved along, or it would look
        // changed. A changed tool keeps the hash of its name from tool(), which differs, and a new
        // one has none.
        policy.fingerprint = descriptor.fingerprint();
        if (state == ToolState::confirmed)
            policy.confirmedFingerprint = policy.fingerprint;
        // The search is case-sensitive and matches anywhere in the name. It adds only the risk;
        // the mode still follows from the group.
        if (descriptor.name.find("delete") != std::string::npos)
            policy.risk = ConnectorToolPolicyRisk::deletion;
        // Sets the tool's own mode and the effective one, because nothing here derives one from
        // the other. With 1,234 tools this hits eight of them, from 40 to 1090.
        if (i % 150 == 40) {
            policy.mode = ToolMode::blocked;
            policy.effectiveMode = ToolMode::blocked;
        }
        made.tools.push_back(std::move(policy));
    }
    return made;
}

// A small MCP server beside GitHub: the team's documentation search.
Connector docs(const std::string& refreshedAt) {
    Connector made;
    made.id = "conn-docs";
    made.name = "Team docs";
    made.kind = ConnectorKind::mcp;
    made.source = "https://docs.harbor-books.example/mcp";
    made.status = ConnectorStatus::ready;
    made.refreshedAt = refreshedAt;
    made.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    made.tools = {tool("search_docs", "Finds pages of the team's documentation by words.", ToolGroup::readOnly,
                       ToolMode::alwaysAllow),
                  tool("read_page", "Reads one page with its history.", ToolGroup::readOnly, ToolMode::alwaysAllow),
                  tool("edit_page", "Changes the text of one page.", ToolGroup::write, ToolMode::needsApproval)};
    return made;
}

// Builds a team whose members differ by position only, so a team of 3 equals the first three
// members of a team of 50: developer, analyst and pm.
std::vector<RoleAssignment> team(std::size_t size) {
    constexpr std::array<std::string_view, 5> schedules{"daily 09:00", "daily 07:30", "weekly mon 08:00",
                                                         "hourly", "weekly fri 16:00"};
    std::vector<RoleAssignment> roles;
    for (std::size_t i = 0; i < size; ++i) {
        RoleAssignment role{roleOf(i)};
        role.every = std::string(schedules[i % schedules.size()]);
        role.autonomy = i % 3 == 0 ? AutonomyLevel::a0 : AutonomyLevel::a1;
        role.executor = i % 4 == 3 ? Executor::codex : Executor::claudeCode;
        roles.push_back(std::move(role));
    }
    return roles;
}

Escalation question(std::size_t i, const Place& harbor, const std::function<std::string(Minutes)>& ago) {
    Escalation made;
    made.id = fmt::format("esc-large-{:04}", i);
    made.projectId = place(i, harbor);
    // The remainder has to match the size given to team() for that project, 50 or 3, so that the
    // question comes from a role the project really has.
    made.role = roleOf(i % (made.projectId == harbor.id ? largeRoles : 3));
    auto subject = std::string(subjects[i % subjects.size()]);
    made.verdict = fmt::format("Change {}: {} {}", i + 1, subject, findings[i % findings.size()]);
    if (i % 3 != 2)
        made.whatWasDone = fmt::format("Wrote {} on the branch tessaront/{}/job-{} and ran its tests; {} of them pass.",
                                       subject, made.role, 4000 + i, 100 + i % 60);
    made.question = fmt::format("Should change {} ({}) ship?", i + 1, subject);
    made.options = {{"Ship it", "It goes out with the next release.", true, std::nullopt},
                    {"Wait", "It stays on its branch; nothing changes for customers.", true, std::nullopt}};
    made.recommendation = i % 5 == 0 ? "Wait: the release is on Friday." : "Ship it";
    made.ifNoAnswer = "The change stays on its branch.";
    // Even questions carry a pull request; of the odd ones only those such as 1, 15 and 29 carry a
    // link, and the rest have no evidence at all.
    if (i % 2 == 0)
        made.evidence = std::vector<std::string>{fmt::format("https://github.com/sam-rivera/harbor-books/pull/{}", 4000 + i),
                                                 "tests: all passed"};
    else if (i % 7 == 1)
        made.evidence = std::vector<std::string>{"https://status.example.com/incidents/311"};
    // One question in ten holds back a tool call. The connection id must be the one github() sets,
    // and the pull number is the one in the evidence, since these i are even: question 4 has 4004
    // in both.
    if (i % 10 == 4) {
        // Doubled braces are literal ones for fmt. The text is kept in a variable because the hash
        // must be taken over exactly the bytes that go into the call.
        auto arguments = fmt::format(R"({{"owner":"sam-rivera","repo":"harbor-books","pull_number":{}}})", 4000 + i);
        made.toolCall = ToolCallRequest{"conn-github", "GitHub", "pulls/merge", arguments, sha256Hex(arguments)};
    }
    made.status = EscalationStatus::open;
    made.urgent = i % 25 == 0;
    // Newest first, one every seven minutes: from "just now" back over ten days.
    made.createdAt = ago(Minutes(7 * i));
    return made;
}

// Makes the i-th newest entry for the given project: one in five is an answered decision, the
// others are runs. If the project has a roles list it must not be empty, since its size is the
// divisor; without a list the role is developer.
JournalEntry entry(std::size_t i, const Project& project, const std::function<std::string(Minutes)>& ago) {
    const std::array<JournalStatus, 5> statuses{JournalStatus::done, JournalStatus::done, JournalStatus::needsYou,
                                                    JournalStatus::failed, JournalStatus::refused};
    JournalEntry made;
    made.projectId = project.id;
    made.projectName = project.name;
    std::size_t teamSize = project.roles ? project.roles->size() : 1;
    made.role = project.roles ? (*project.roles)[i % teamSize].role : "developer";
    // Newest first, one every nine minutes: about two months.
    auto finished = Minutes(9 * i + 20);
    made.at = ago(finished);
    auto subject = std::string(subjects[i % subjects.size()]);
    // Decisions return early and carry no run. Their at is the time of the answer, and the
    // question was asked an hour before it.
    if (i % 5 == 4) {
        made.id = fmt::format("dec-large-{:05}", i);
        made.kind = JournalEntryKind::decision;
        made.status = JournalStatus::answered;
        made.title = fmt::format("Ship {}?", subject);
        made.decision = JournalDecision{fmt::format("esc-old-{:05}", i),
                                        "The change " + std::string(findings[i % findings.size()]),
                                        fmt::format("Should {} ship?", subject),
                                        std::string("Ship it"),
                                        std::nullopt,
                                        ago(finished + 60min),
                                        EscalationAnswer{i % 2 ? EscalationAnswerKind::approve : EscalationAnswerKind::reject},
                                        std::vector<EscalationOption>{{"Ship it", "It goes out.", true, std::nullopt},
                                                                      {"Wait", "Nothing changes.", true, std::nullopt}}};
        return made;
    }
    made.id = fmt::format("run-large-{:05}", i);
    made.kind = JournalEntryKind::run;
    made.status = statuses[i % statuses.size()];
    // Counts down, so the newest entry would be 10000 and i = 9999 is 1. The subtraction is
    // unsigned, so i must not pass 10000; keep the number in step with largeJournal.
    made.title = fmt::format("Run {} on {}", 10000 - i, subject);
    JournalRun run;
    run.jobId = fmt::format("job-large-{:05}", i);
    run.trigger = i % 6 == 0 ? JournalRunTrigger::message : JournalRunTrigger::schedule;
    run.executor = i % 4 == 3 ? Executor::codex : Executor::claudeCode;
    // Ages count backwards, so adding 25 minutes puts the start before the finish.
    run.startedAt = ago(finished + 25min);
    run.finishedAt = made.at;
    run.exitCode = made.status == JournalStatus::failed ? 1 : 0;
    run.summary = fmt::format("Looked at {} and {}", subject, findings[(i + 1) % findings.size()]);
    run.instructions = {{"project", 1}};
    if (i % 3 == 0)
        run.evidence = {{fmt::format("PR #{}", 3000 + i), fmt::format("https://github.com/sam-rivera/harbor-books/pull/{}", 3000 + i)}};
    made.run = std::move(run);
    return made;
}

// Fills what every state shares, then lets i % 10 choose the state. In a team of 50 that gives
// five roles each running, queued, waiting and failed, and thirty that are idle or done.
RoleActivity activityOf(const std::string& projectId, const RoleAssignment& role, std::size_t i,
                        const std::function<std::string(Minutes)>& ago, std::chrono::system_clock::time_point now) {
    RoleActivity made;
    made.projectId = projectId;
    made.role = role.role;
    made.nextRunAt = ISO8601::format(now + std::chrono::hours(1 + i % 30));
    // At least 30 minutes old, so it lies before a current run, started 3 or 13 minutes ago, and
    // before a queued one. It must be set ahead of the switch, which changes its status for a
    // failed role.
    made.lastRun = LastRun{fmt::format("job-last-{}-{}", projectId, i), ago(Minutes(30 + 11 * i)), JournalStatus::done,
                           fmt::format("Looked at {}", subjects[i % subjects.size()])};
    switch (i % 10) {
    case 0:
        made.state = RoleState::running;
        made.current = CurrentRun{fmt::format("job-now-{}-{}", projectId, i), RunTrigger::schedule, ago(Minutes(3 + i % 20)),
                                  std::nullopt, std::nullopt, JobStep{JobStepKind::reading, "src/checkout"}, ago(1min)};
        break;
    case 1:
        made.state = RoleState::queued;
        made.queued = QueuedRun{RunTrigger::schedule, ago(Minutes(2))};
        break;
    case 2: made.state = RoleState::needsYou; made.waitingForYou = 1 + std::int64_t(i % 4); break;
    case 3: made.state = RoleState::failed; made.lastRun->status = JournalStatus::failed; break;
    default: made.state = i % 2 ? RoleState::done : RoleState::idle; break;
    }
    return made;
}

Runner computer(std::size_t i, const std::function<std::string(Minutes)>& ago) {
    constexpr std::array<std::string_view, 4> kinds{"build", "laptop", "studio", "desk"};
    Runner made;
    made.id = fmt::format("runner-large-{:03}", i);
    made.machineName = fmt::format("{}-{:03}", kinds[i % kinds.size()], i);
    made.platform = i % 3 == 0 ? RunnerPlatform::macos : RunnerPlatform::linux;
    made.pairedAt = ago(std::chrono::hours(24 * (10 + i % 200)));
    // A few seen a moment ago, the rest over the last days.
    made.lastSeenAt = i % 8 == 0 ? ago(Minutes(0)) : ago(Minutes(90 * (i % 60) + 30));
    made.runnerVersion = "0.1.0";
    // Codex exists on even computers only, and Claude Code is not usable on every fifth. Computer
    // 0 can therefore use Codex alone, and computer 5 has neither ready.
    made.executors = std::vector<ExecutorStatus>{{Executor::claudeCode, true, i % 5 != 0}, {Executor::codex, i % 2 == 0, i % 2 == 0}};
    return made;
}

}

void enlarge(Account& account, std::chrono::system_clock::time_point now, const std::filesystem::path& githubDocument) {
    // Copies now, so the many calls agree on it. Hours convert to minutes without loss.
    auto ago = [now](Minutes minutes) { return ISO8601::format(now - minutes); };
    Place harbor{account.project.id, account.project.name};

    auto& project = account.project;
    project.roles = team(largeRoles);
    // GitHub goes in front of the sample's connections and the docs server behind them. github()
    // can throw, and by then the roles have already been replaced, so a caller that catches should
    // not go on with this account.
    project.connectors.insert(project.connectors.begin(), github(githubDocument, ago(12min)));
    project.connectors.push_back(docs(ago(std::chrono::hours(30))));
    for (const auto& other : otherProjects) {
        Project made;
        made.id = std::string(other.id);
        made.name = std::string(other.name);
        made.createdAt = ago(std::chrono::hours(24 * 20));
        made.roles = team(3);
        made.paused = false;
        made.limits = ProjectLimits{12, 2};
        account.moreProjects.push_back(std::move(made));
    }

    // Built beside the old list, because the loop below still reads account.escalations. The
    // sample's open questions are dropped; only those no longer open are carried over.
    std::vector<Escalation> questions;
    questions.reserve(largeEscalations + account.escalations.size());
    for (std::size_t i = 0; i < largeEscalations; ++i)
        questions.push_back(question(i, harbor, ago));
    // The sample's own, answered one among them, after the open ones.
    for (auto& sample : account.escalations)
        if (sample.status != EscalationStatus::open)
            questions.push_back(sample);
    account.escalations = std::move(questions);

    account.journal.clear();
    account.journal.reserve(largeJournal);
    for (std::size_t i = 0; i < largeJournal; ++i)
        account.journal.push_back(entry(i, i % 3 == 0 && !account.moreProjects.empty()
                                               ? account.moreProjects[i % account.moreProjects.size()]
                                               : project,
                                        ago));
    account.journalPage = largeJournalPage;

    std::vector<RoleActivity> roles;
    for (std::size_t i = 0; i < project.roles->size(); ++i)
        roles.push_back(activityOf(project.id, (*project.roles)[i], i, ago, now));
    // Starting at 4 gives a team of three the positions 4, 5 and 6, which are idle, done and idle:
    // the busy states stay with Harbor Books.
    for (const auto& other : account.moreProjects)
        for (std::size_t i = 0; i < other.roles->size(); ++i)
            roles.push_back(activityOf(other.id, (*other.roles)[i], i + 4, ago, now));
    account.activity.roles = std::move(roles);

    // This computer and the sample's offline one are two of the 200.
    for (std::size_t i = 0; i + 2 < largeComputers; ++i)
        account.moreComputers.push_back(computer(i, ago));

    // Runs last, since these are copies. Projects, escalations and journal replace what the small
    // account had exported, while the computers are added to the runners already there.
    account.exported.projects = {account.project};
    account.exported.projects.insert(account.exported.projects.end(), account.moreProjects.begin(),
                                     account.moreProjects.end());
    account.exported.escalations = account.escalations;
    account.exported.journal = account.journal;
    account.exported.runners.insert(account.exported.runners.end(), account.moreComputers.begin(),
                                    account.moreComputers.end());
}

}
