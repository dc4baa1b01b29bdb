/*
 * Plays the service's side of runs on top of the fake cloud, so the activity and journal follow
 * what the runner and the person do. Runner calls, "Run now" requests and answers enter through
 * three public methods that hold m_mutex throughout; the helpers they call take no lock and rely
 * on that. A queued job is tracked in m_jobs, and later calls compare that record with a snapshot
 * of the cloud to find what is newly claimed, reported or finished. Changes go into this object's
 * own activity and journal, which are then handed over whole.
 */
#include "SampleRoad.h"

#include "TessarontKit/inbox/ActivityText.h"
#include "contracts/RecordCoding.h"
#include "foundation/text/TextUnits.h"
#include "foundation/time/ISO8601.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tessaront::sample {

namespace {

// The longest title a run gets from its summary, in UTF-16 units.
constexpr std::size_t titleUnits = 100;

// One line of standard output: a text from the runner or an agent stays on it.
void say(const std::string& line)
{
    std::string shown = line;
    std::ranges::replace_if(shown, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::printf("sample: %s\n", shown.c_str());
    // When standard output is a pipe or a file it is buffered in blocks, so without the flush a
    // line could appear long after its event.
    std::fflush(stdout);
}

std::string now()
{
    return ISO8601::format(std::chrono::system_clock::now());
}

// A missing key and a value that is not a string both give an empty string, so callers cannot tell
// them from a text that is really empty.
std::string text(const JSON& object, std::string_view key)
{
    auto* value = object.find(key);
    return value && value->stringValue() ? *value->stringValue() : std::string();
}

// The result as posted; one whose report or drafts do not read still counts with its status,
// times and summary.
JobResult resultOf(const JSON& body)
{
    try {
        return decode<JobResult>(body.text());
    } catch (const std::exception&) {
        JobResult result;
        result.status = JobResultStatus(text(body, "status"));
        result.startedAt = text(body, "startedAt");
        result.finishedAt = text(body, "finishedAt");
        // Left unset when empty, so the line printed for the result does not end in a bare colon.
        if (auto summary = text(body, "summary"); !summary.empty())
            result.summary = summary;
        return result;
    }
}

JournalStatus journalStatusOf(const JobResultStatus& status)
{
    if (status == JobResultStatus::succeeded)
        return JournalStatus::done;
    if (status == JobResultStatus::escalated)
        return JournalStatus::needsYou;
    if (status == JobResultStatus::refused)
        return JournalStatus::refused;
    // Every status other than the three above counts as failed, including one this mapping does
    // not know.
    return JournalStatus::failed;
}

// The report's title; without a report, the summary's first sentence (a failed run's reason, in
// the runner's words), cut to a title's length.
std::string titleOf(const JobResult& result, const std::string& role)
{
    if (result.report && !result.report->title.empty())
        return result.report->title;
    std::string summary = result.summary.value_or("");
    // Looks for a period followed by a space, so the one in "3.5" ends nothing. In "Tests failed.
    // See the log." it is found at 12, and resizing to 13 keeps "Tests failed." with its period. A
    // summary without such a pair stays whole.
    if (auto end = summary.find(". "); end != std::string::npos)
        summary.resize(end + 1);
    if (summary.empty())
        return "Run of the " + role + " role";
    // A longer title keeps at most 99 units and gains the ellipsis, which is one UTF-16 unit, so
    // the result stays within 100.
    if (TextUnits::length(summary) > titleUnits)
        return TextUnits::prefix(summary, titleUnits - 1) + "\u2026";
    return summary;
}

std::optional<RoleAssignment> assignmentOf(const std::optional<Project>& project, const std::string& role)
{
    if (!project || !project->roles)
        return std::nullopt;
    for (const auto& assignment : *project->roles)
        if (assignment.role == role)
            return assignment;
    return std::nullopt;
}

}

SampleRoad::SampleRoad(test::FakeCloud& cloud, test::FakeJournalCloud& journal, const Account& account,
                       bool queuesSampleJob)
    : m_cloud(cloud), m_journalCloud(journal), m_other(account.offline), m_more(account.moreComputers),
      m_journalPage(account.journalPage), m_activity(account.activity),
      m_journal(account.journal), m_sampleQueued(!queuesSampleJob)
{
    // Gives both fakes the account's activity and journal before the first call changes them.
    publish();
}

std::string SampleRoad::stepSentence(const std::string& role, const JobStep& step)
{
    // The label is lowered at its first letter because it continues a sentence; a step kind
    // without a label is told by its raw value instead. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    auto label = ActivityText::stepLabel(step.kind, step.target);
    if (!label)
        return fmt::format("the {} role reports the step {}", role, step.kind.rawValue());
    (*label)[0] = char(std::tolower(static_cast<unsigned char>((*label)[0])));
    return fmt::format("the {} role is {}", role, *label);
}

std::string SampleRoad::subject(const Tracked& tracked)
{
    if (tracked.job.id == jobId)
        return "the sample job";
    return fmt::format("the {} role's run {}", tracked.job.role, tracked.job.id);
}

void SampleRoad::afterRunnerCall(test::FakeCloud::Call call, const std::string& runnerId)
{
    using Call = test::FakeCloud::Call;
    std::lock_guard lock(m_mutex);
    auto state = m_cloud.snapshot();
    auto computer = state.computers.find(runnerId);
    std::string name = computer == state.computers.end() ? runnerId : computer->second.machineName;
    // Only the first pairing fixes the computer that jobs are made for and adds the other
    // computers. A later pairing matches no branch and changes nothing.
    if (call == Call::pair && !m_runnerId) {
        m_runnerId = runnerId;
        m_cloud.addComputer(m_other);
        for (const auto& more : m_more)
            m_cloud.addComputer(more);
        if (m_more.empty())
            say(fmt::format("{} is connected; the account lists {} beside it", name, m_other.machineName));
        else
            say(fmt::format("{} is connected; the account lists {} and {} more beside it", name, m_other.machineName,
                            m_more.size()));
    } else if (call == Call::heartbeat && !m_sampleQueued && runnerId == m_runnerId) {
        // The sample job waits for a heartbeat of the paired computer, since the choice of agent
        // tool looks at the executors known for it. If the project is not there, the flag stays
        // unset and the next heartbeat tries again.
        auto harbor = project(std::string(projectId));
        if (!harbor)
            return;
        m_sampleQueued = true;
        auto job = sampleJob(*harbor, executors());
        queue(job, fmt::format("queued the sample job {} for the {} role ({}) in {}", job.id, job.role,
                               job.executor.rawValue(), job.repositoryPath));
    } else if (call == Call::claim) {
        claimed(state, name, runnerId);
    } else if (call == Call::progress) {
        progressed(state);
    } else if (call == Call::result) {
        finished(state);
    }
}

// Queues one job for each matching role, or for all roles of the project when the request names
// none. An unknown project or role gives an empty list.
std::vector<std::string> SampleRoad::queueRun(const std::string& projectId, const RunRequest& run)
{
    std::lock_guard lock(m_mutex);
    auto asked = project(projectId);
    std::vector<RoleAssignment> roles;
    if (asked && asked->roles)
        for (const auto& role : *asked->roles)
            if (!run.role || role.role == *run.role)
                roles.push_back(role);
    std::vector<std::string> ids;
    for (const auto& role : roles) {
        // The counter is shared by all projects and roles, so ids do not repeat while this object
        // lives: job-run-1, job-run-2 and so on. The project can be dereferenced here because
        // roles has entries only when it was found.
        auto job = sample::job(fmt::format("job-run-{}", ++m_runs), *asked, role, JobTrigger::manual, std::nullopt,
                               executors());
        queue(job, fmt::format("\"Run now\" queued {} for the {} role ({})", job.id, job.role, job.executor.rawValue()));
        ids.push_back(job.id);
    }
    return ids;
}

void SampleRoad::afterAnswer(const Escalation& answered)
{
    std::lock_guard lock(m_mutex);
    auto owner = project(answered.projectId);
    // Inserted at the front because the journal is kept newest first.
    m_journal.insert(m_journal.begin(),
                     decisionEntry(answered, answered.question, owner ? owner->name : answered.projectId));
    auto& role = activityOf(answered.projectId, answered.role);
    // Stops at zero, so an answer to a question that was not counted cannot make the number
    // negative.
    role.waitingForYou = std::max<std::int64_t>(0, role.waitingForYou - 1);
    settle(role);
    publish();
    std::string given = answered.answer ? answered.answer->kind.rawValue() : std::string("answered");
    // The option is an index from zero. The sign is checked before the cast, since a negative
    // number would become a huge unsigned one. With two options, 1 adds the second label and 2
    // adds none.
    if (answered.answer && answered.answer->option && *answered.answer->option >= 0 &&
        std::size_t(*answered.answer->option) < answered.options.size())
        given += " (" + answered.options[std::size_t(*answered.answer->option)].label + ")";
    if (answered.answer && answered.answer->text)
        given += ": " + *answered.answer->text;
    say(fmt::format("your answer to \"{}\": {}", answered.question, given));
}

void SampleRoad::queue(const Job& job, const std::string& why)
{
    // A runner may claim the job as soon as the cloud has it. The claim's follow-up then waits for
    // m_mutex, which the caller holds, and so finds the job already in m_jobs.
    m_cloud.queueJob(job);
    m_jobs[job.id] = Tracked{job};
    auto& role = activityOf(job.projectId, job.role);
    // A role has one queued slot, so a second waiting run replaces the trigger and time of the
    // first.
    role.queued = QueuedRun{RunTrigger(job.trigger.rawValue()), now()};
    settle(role);
    publish();
    say(why);
}

void SampleRoad::claimed(const test::FakeCloud::Snapshot& state, const std::string& computer,
                         const std::string& runnerId)
{
    // The call does not say which job was claimed, so each tracked job not yet marked is compared
    // with the snapshot. Any state other than queued counts, even one past the claim.
    for (auto& [id, tracked] : m_jobs) {
        auto job = state.state(id);
        if (tracked.claimed || !job || *job == test::FakeCloud::JobState::queued)
            continue;
        // Must be set before the search for waiting runs below, or this job would count as waiting
        // itself.
        tracked.claimed = true;
        auto& role = activityOf(tracked.job.projectId, tracked.job.role);
        role.current = CurrentRun{id, RunTrigger(tracked.job.trigger.rawValue()), now(), runnerId, computer,
                                  std::nullopt, std::nullopt};
        // Another run of the role may still wait.
        bool waiting = std::ranges::any_of(m_jobs, [&](const auto& other) {
            return !other.second.claimed && other.second.job.projectId == tracked.job.projectId &&
                   other.second.job.role == tracked.job.role;
        });
        // With two runs of a role queued, claiming the first leaves the slot filled and claiming
        // the second empties it.
        if (!waiting)
            role.queued.reset();
        settle(role);
        publish();
        say(fmt::format("{} claimed {}", computer, subject(tracked)));
    }
}

void SampleRoad::progressed(const test::FakeCloud::Snapshot& state)
{
    for (auto& [id, tracked] : m_jobs) {
        auto steps = state.steps.find(id);
        if (!tracked.claimed || tracked.finished || steps == state.steps.end())
            continue;
        // stepsTold marks how far the steps have been told: with 2 told and 5 in the snapshot,
        // indexes 2 to 4 follow and it ends at 5. A step that cannot be read is counted too, so it
        // is not tried again.
        for (; tracked.stepsTold < steps->second.size(); ++tracked.stepsTold) {
            JobStep step;
            try {
                step = decode<JobStep>(steps->second[tracked.stepsTold].text());
            } catch (const std::exception&) {
                continue; // the fake cloud took a step object the record does not read: nothing to show
            }
            auto& role = activityOf(tracked.job.projectId, tracked.job.role);
            // The role may be showing another run by now; the step is still printed, but only the
            // run on display takes it.
            if (role.current && role.current->jobId == id) {
                role.current->step = step;
                role.current->stepAt = now();
            }
            say(stepSentence(tracked.job.role, step));
        }
        publish();
    }
}

void SampleRoad::finished(const test::FakeCloud::Snapshot& state)
{
    for (auto& [id, tracked] : m_jobs) {
        auto body = state.results.find(id);
        if (tracked.finished || body == state.results.end())
            continue;
        // Set before recording, so later result calls do not add the run to the journal a second
        // time, and progressed skips it from here on.
        tracked.finished = true;
        record(tracked, body->second);
    }
}

// The result as the service keeps it: the journal's run entry, the role's last run and the
// questions the run asked.
void SampleRoad::record(const Tracked& tracked, const JSON& body)
{
    const auto& job = tracked.job;
    auto result = resultOf(body);
    auto owner = project(job.projectId);
    // Schedule and autonomy come from the project as it is when the result arrives, not as it was
    // when the job was queued.
    auto assignment = assignmentOf(owner, job.role);
    auto status = journalStatusOf(result.status);
    auto title = titleOf(result, job.role);

    JournalEntry entry;
    entry.id = "run-" + job.id;
    entry.kind = JournalEntryKind::run;
    entry.projectId = job.projectId;
    entry.projectName = owner ? owner->name : job.projectId;
    entry.role = job.role;
    // The entry carries the time the result arrived, while the run below keeps the start and
    // finish the runner reported.
    entry.at = now();
    entry.status = status;
    entry.title = title;
    JournalRun run;
    run.jobId = job.id;
    run.trigger = JournalRunTrigger(job.trigger.rawValue());
    if (assignment) {
        run.schedule = assignment->every;
        if (assignment->autonomy)
            run.autonomy = assignment->autonomy->rawValue();
    }
    run.executor = job.executor;
    run.startedAt = result.startedAt;
    run.finishedAt = result.finishedAt;
    run.exitCode = result.exitCode;
    run.guardRefusals = result.guardRefusals.value_or(0);
    run.summary = result.summary;
    if (result.report) {
        run.findings = result.report->findings;
        run.expected = result.report->expected;
        run.next = result.report->next;
        run.metrics = result.report->metrics;
        run.evidence = result.report->evidence;
    }
    if (result.used) {
        for (const auto& used : result.used->instructions)
            run.instructions.push_back({used.scope, used.version});
        // The result names messages only by id, so their text is taken from the job's context. An
        // id not found there is left out, and the run's start stands as the time.
        for (const auto& messageId : result.used->messages)
            if (job.context)
                for (const auto& message : job.context->messages)
                    if (message.id == messageId)
                        run.messages.push_back({message.id, message.text, result.startedAt});
    }
    run.replies = std::int64_t(result.replies.value_or(std::vector<MessageReplyDraft>{}).size());
    entry.run = std::move(run);
    // Moving the entry away leaves the local status and title intact, and the last run below still
    // needs them.
    m_journal.insert(m_journal.begin(), std::move(entry));

    auto& role = activityOf(job.projectId, job.role);
    // Cleared only if it is this run, so another run of the role stays on display.
    if (role.current && role.current->jobId == job.id)
        role.current.reset();
    role.lastRun = LastRun{job.id, now(), status, title};
    for (const auto& draft : result.escalations.value_or(std::vector<EscalationDraft>{})) {
        Escalation opened;
        // The number goes on across runs: after esc-job-sample-1-1, the first question of
        // job-run-1 is esc-job-run-1-2.
        opened.id = fmt::format("esc-{}-{}", job.id, ++m_questions);
        opened.projectId = job.projectId;
        opened.role = job.role;
        opened.verdict = draft.verdict;
        opened.whatWasDone = draft.whatWasDone;
        opened.question = draft.question;
        opened.options = draft.options;
        opened.recommendation = draft.recommendation;
        opened.ifNoAnswer = draft.ifNoAnswer;
        opened.evidence = draft.evidence;
        opened.status = EscalationStatus::open;
        opened.urgent = draft.urgent.value_or(false);
        opened.createdAt = now();
        opened.toolCall = draft.toolCall;
        m_cloud.addEscalation(opened);
        // Counts up once for each question opened; afterAnswer counts down again. settle reads the
        // total, so it has to come after this loop.
        ++role.waitingForYou;
    }
    settle(role);
    publish();
    say(fmt::format("the result of {} arrived: {}{}", subject(tracked), result.status.rawValue(),
                    result.summary ? ": " + *result.summary : std::string()));
}

// Finds the role's activity or adds an idle one. The reference points into a vector that may grow
// here, so it must not be used after a later call that adds a role.
RoleActivity& SampleRoad::activityOf(const std::string& projectId, const std::string& role)
{
    auto found = std::ranges::find_if(
        m_activity.roles, [&](const RoleActivity& each) { return each.projectId == projectId && each.role == role; });
    if (found != m_activity.roles.end())
        return *found;
    RoleActivity added;
    added.projectId = projectId;
    added.role = role;
    added.state = RoleState::idle;
    return m_activity.roles.emplace_back(std::move(added));
}

// A role's state from what it is doing: a run under way, then one waiting, then how its last run
// ended (a run that asked stays waiting for the person while its questions are open), then
// questions of earlier runs.
void SampleRoad::settle(RoleActivity& role)
{
    // Null when the role has not run yet. If the last run asked two questions, the role needs the
    // person at counts 2 and 1 and is done at 0. The final check of the count is reached only when
    // there is no last run or it ended with questions.
    const auto* last = role.lastRun ? &role.lastRun->status : nullptr;
    if (role.current)
        role.state = RoleState::running;
    else if (role.queued)
        role.state = RoleState::queued;
    else if (last && (*last == JournalStatus::failed || *last == JournalStatus::refused))
        role.state = RoleState::failed;
    else if (last && (*last != JournalStatus::needsYou || role.waitingForYou == 0))
        role.state = RoleState::done;
    else if (role.waitingForYou > 0)
        role.state = RoleState::needsYou;
    else
        role.state = RoleState::idle;
}

void SampleRoad::publish()
{
    // Both are sent whole each time, so any change to the activity or journal shows only after
    // this call.
    m_cloud.setActivity(m_activity);
    m_journalCloud.setJournal(m_journal, m_journalPage);
}

// Asks the cloud each time instead of keeping a copy, so the project is the one it holds at that
// moment.
std::optional<Project> SampleRoad::project(const std::string& projectId) const
{
    for (const auto& each : m_cloud.projects())
        if (each.id == projectId)
            return each;
    return std::nullopt;
}

// Empty until a computer has paired, and also when the snapshot no longer lists that computer.
std::optional<std::vector<ExecutorStatus>> SampleRoad::executors() const
{
    if (!m_runnerId)
        return std::nullopt;
    auto computers = m_cloud.snapshot().computers;
    auto found = computers.find(*m_runnerId);
    return found == computers.end() ? std::nullopt : found->second.executors;
}

}
