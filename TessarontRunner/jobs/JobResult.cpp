// Assembling the result body of one job: escalations, notes, replies and the role's outputs.
#include "TessarontRunner/jobs/JobResult.h"

#include "TessarontRunner/jobs/ReportContracts.h"
#include "TessarontRunner/jobs/ResultBody.h"
#include "foundation/text/TextUnits.h"
#include "contracts/Records.h"

#include <set>

namespace tessaront {

namespace {

// Turns what a run left behind into one result body. Escalations and notes are gathered first, the
// notes are joined to the agent's summary, the status is chosen, and ResultBody takes the
// sections. The agent's escalations, replies, report and role outputs count as drafts: they are
// checked against the contracts or the job's own ids, and what fails is left out, in some cases
// with a note. mergeReplies adds to the notes, so it has to run before the summary is joined.
// earlyResult is the short way for a job that ended before its run.
constexpr std::size_t repliesLooked = 20;
constexpr std::size_t replyLimit = 1000;

// Empty when the job has no context, and mergeReplies then treats each reply it looks at as
// unknown.
std::vector<std::string> messageIds(const Job& job) {
    std::vector<std::string> ids;
    if (job.context) {
        for (const auto& message : job.context->messages)
            ids.push_back(message.id);
    }
    return ids;
}

// Both the context and its hypotheses may be absent; the set is then empty and aboutKnown drops
// every draft.
std::set<std::string, std::less<>> hypothesisIds(const Job& job) {
    std::set<std::string, std::less<>> ids;
    if (job.context && job.context->hypotheses) {
        for (const auto& hypothesis : *job.context->hypotheses)
            ids.insert(hypothesis.id);
    }
    return ids;
}

// Drops a draft whose hypothesisId is missing, not a string or not among the known ones, without a
// note, and keeps the order of the rest. With h1 known, drafts about h1 and h2 leave only the
// first.
std::vector<JSON> aboutKnown(std::vector<JSON> drafts, const std::set<std::string, std::less<>>& known) {
    std::erase_if(drafts, [&](const JSON& draft) {
        const JSON* id = draft.find("hypothesisId");
        return !id || !id->stringValue() || !known.contains(*id->stringValue());
    });
    return drafts;
}

// The separator is added only between non-empty parts, so an empty agent summary does not put
// blank lines ahead of the first note.
std::string joinedSummary(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += "\n\n";
        out += part;
    }
    return out;
}

}

// No context gives nullopt, while a context without instructions or messages gives an object with
// two empty lists.
std::optional<JSON> buildUsed(const Job& job) {
    if (!job.context)
        return std::nullopt;
    JSON::Array instructions;
    for (const auto& instruction : job.context->instructions)
        instructions.push_back(JSON::object({{"scope", instruction.scope}, {"version", instruction.version}}));
    JSON::Array messages;
    for (const auto& message : job.context->messages)
        messages.push_back(message.id);
    return JSON::object({{"instructions", JSON(std::move(instructions))}, {"messages", JSON(std::move(messages))}});
}

std::vector<JSON> mergeReplies(const Job& job, const std::vector<JSON>& replies, std::vector<std::string>& notes) {
    std::vector<JSON> kept;
    if (replies.empty())
        return kept;
    auto known = messageIds(job);
    std::set<std::string, std::less<>> answered;
    // The limit counts replies looked at, not kept. Of 25 replies whose first 20 name unknown
    // messages, none is kept, 20 notes are added and the last 5 are passed over without a note.
    std::size_t looked = std::min(replies.size(), repliesLooked);
    for (std::size_t i = 0; i < looked; ++i) {
        const JSON& reply = replies[i];
        const JSON* id = reply.find("messageId");
        // The later uses of the id rely on this test, which proves that it is present and a
        // string.
        bool knownId = reply.objectValue() && id && id->stringValue() &&
                       std::find(known.begin(), known.end(), *id->stringValue()) != known.end();
        if (!knownId) {
            notes.push_back("A reply to an unknown message was dropped.");
            continue;
        }
        const JSON* textValue = reply.find("text");
        // A missing text or one that is not a string counts as blank.
        std::string text = textValue && textValue->stringValue() ? TextUnits::trimmed(*textValue->stringValue()) : "";
        // A blank reply answers nothing; a second reply to one message adds nothing.
        if (text.empty() || answered.contains(*id->stringValue()))
            continue;
        // Marked only once a reply has text, so a blank reply does not block a later real one to
        // the same message. Among replies with text, the first wins.
        answered.insert(*id->stringValue());
        kept.push_back(JSON::object({{"messageId", *id->stringValue()}, {"text", TextUnits::prefix(text, replyLimit)}}));
    }
    return kept;
}

// Gives at most one member, chosen by the job's role; other roles and a missing report give none.
JSON::Object roleOutputs(const Job& job, const std::optional<JSON>& report) {
    JSON::Object outputs;
    if (!report)
        return outputs;
    JSON absent;
    auto member = [&](std::string_view key) { return report->member(key).value_or(absent); };
    std::vector<JSON> drafts;
    std::string_view key;
    // Hypotheses need to pass only the contract check, while verdicts and audits must also name a
    // hypothesis the job was given.
    if (job.role == Contracts::pmRole) {
        key = ResultBody::hypothesesKey;
        drafts = Contracts::validateHypotheses(member(key));
    } else if (job.role == Contracts::analystRole) {
        key = ResultBody::verdictsKey;
        drafts = aboutKnown(Contracts::validateVerdicts(member(key)), hypothesisIds(job));
    } else if (job.role == Contracts::auditorRole) {
        key = ResultBody::auditsKey;
        drafts = aboutKnown(Contracts::validateAudits(member(key)), hypothesisIds(job));
    }
    // For other roles the key is still empty here, but so are the drafts, so it is never used.
    if (!drafts.empty())
        outputs.emplace(std::string(key), JSON(std::move(drafts)));
    return outputs;
}

JSON assembleResult(const Job& job, const JobRunParts& parts) {
    const AgentOutcome& outcome = parts.outcome;
    std::vector<std::string> notes;

    JSON::Array escalations;
    // Calls held by the guard take their places first, so the agent's own escalations cannot crowd
    // them out.
    if (parts.guard) {
        for (const auto& held : parts.guard->held) {
            if (escalations.size() == maxEscalations)
                break;
            escalations.push_back(held.escalation(job.role));
        }
    }
    std::vector<std::string> droppedEscalations;
    // Cannot wrap below zero, because the loop above stops at maxEscalations. It bounds the drafts
    // looked at, so a rejected one also uses up a place.
    std::size_t room = maxEscalations - escalations.size();
    for (std::size_t i = 0; i < outcome.escalations.size() && i < room; ++i) {
        auto checked = Contracts::validateEscalation(outcome.escalations[i]);
        if (checked.draft)
            escalations.push_back(std::move(*checked.draft));
        else
            droppedEscalations.push_back("An escalation was dropped: " + checked.rejection + ".");
    }

    if (parts.guardFailure)
        notes.push_back("The connections were not available: " + *parts.guardFailure);
    if (parts.guard) {
        for (const auto& entry : parts.guard->unavailable)
            notes.push_back("A connection was not available: " + entry);
    }
    // Collected apart and added here so that the notes on connections come first in the summary.
    notes.insert(notes.end(), droppedEscalations.begin(), droppedEscalations.end());
    if (parts.finished && parts.finished->commits >= 1)
        notes.push_back(std::to_string(parts.finished->commits) + " commit(s) on " + parts.worktree.branch + ".");
    if (parts.finished && parts.finished->kept)
        notes.push_back("Uncommitted changes are left in " + parts.worktree.dir.string() + ".");
    if (parts.finishFailure)
        notes.push_back("The worktree " + parts.worktree.dir.string() + " was not cleaned up: " + *parts.finishFailure);
    std::vector<JSON> replies = mergeReplies(job, outcome.replies, notes);

    std::vector<std::string> summaryParts{outcome.summary};
    summaryParts.insert(summaryParts.end(), notes.begin(), notes.end());

    const JobResultStatus* status = &JobResultStatus::succeeded;
    // Failure outranks escalation: a worktree that could not be finished fails the job even when
    // the agent succeeded, and the escalations are still sent. An unavailable guard or connection
    // leaves only a note and does not change the status.
    if (outcome.status == AgentOutcome::Status::failed || parts.finishFailure)
        status = &JobResultStatus::failed;
    else if (!escalations.empty())
        status = &JobResultStatus::escalated;

    ResultBody body(*status, parts.startedAt, parts.finishedAt, joinedSummary(summaryParts));
    body.roleOutputs(roleOutputs(job, outcome.report));
    if (parts.guard)
        body.guardRefusals(parts.guard->refusals);
    // A report that fails its check is left out whole, but the role outputs were drawn from the
    // unchecked report and checked on their own, so they can still be present.
    if (outcome.report) {
        if (auto report = Contracts::validateReport(*outcome.report))
            body.report(std::move(*report));
    }
    if (outcome.exitCode)
        body.exitCode(*outcome.exitCode);
    body.escalations(std::move(escalations)).used(parts.used).replies(std::move(replies));
    return body.take();
}

JSON earlyResult(std::string_view status, std::string startedAt, std::string finishedAt, std::string summary,
                 const std::optional<JSON>& used) {
    return ResultBody(JobResultStatus(std::string(status)), std::move(startedAt), std::move(finishedAt), std::move(summary))
        .used(used)
        .take();
}

}
