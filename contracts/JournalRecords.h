// The journal records: pages of entries, each a run with its facts or a decision on an
// escalation.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/EscalationRecords.h"
#include "contracts/RecordCoding.h"
#include "contracts/RunnerRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// A team message that a run used.
struct JournalMessage {
    std::string id;
    // The text travels with the entry, whereas UsedContext names the messages of a run by id
    // alone.
    std::string text;
    std::string createdAt;

    // Pairs each wire name with its member. Code that walks this tuple sees nothing else, so a new
    // member also needs an entry here.
    static constexpr auto fields() {
        return std::tuple{
            field("id", &JournalMessage::id),
            field("text", &JournalMessage::text),
            field("createdAt", &JournalMessage::createdAt)
        };
    }
};

// One instruction that a run used, by scope and version.
struct JournalRunInstructions {
    std::string scope;
    // Scope and version together point to one Instruction; its text is not repeated here.
    std::int64_t version = 0;

    static constexpr auto fields() {
        return std::tuple{
            field("scope", &JournalRunInstructions::scope),
            field("version", &JournalRunInstructions::version)
        };
    }
};

// The facts of one run; `autonomy` is plain text, not checked against the autonomy levels.
struct JournalRun {
    std::string jobId;
    // Has no initializer, unlike the counters below, so it must be set before it is read; the same
    // goes for `executor`.
    JournalRunTrigger trigger;
    std::optional<std::string> schedule;
    std::optional<std::string> autonomy;
    Executor executor;
    std::string startedAt;
    std::string finishedAt;
    // An exit code of 0 is a present value and differs from none, so test for presence before
    // looking at the number.
    std::optional<std::int64_t> exitCode;
    // JobResult holds this count as an optional. Here it is a plain number, so a count that was
    // never reported cannot be told from 0.
    std::int64_t guardRefusals = 0;
    std::optional<std::string> summary;
    std::optional<std::string> findings;
    std::optional<std::string> expected;
    // Free text belonging to the run, unrelated to the cursor of the same name in JournalPage.
    std::optional<std::string> next;
    std::vector<JournalRunInstructions> instructions;
    std::vector<JournalMessage> messages;
    // A number, not the replies themselves, which JobResult carries as a list of drafts.
    std::int64_t replies = 0;
    std::vector<RunMetric> metrics;
    // Holds Evidence records, while the `evidence` of an Escalation is a list of strings. With no
    // optional around it, an empty list is the only way to say there is none.
    std::vector<Evidence> evidence;

    static constexpr auto fields() {
        return std::tuple{
            field("jobId", &JournalRun::jobId),
            field("trigger", &JournalRun::trigger),
            field("schedule", &JournalRun::schedule),
            field("autonomy", &JournalRun::autonomy),
            field("executor", &JournalRun::executor),
            field("startedAt", &JournalRun::startedAt),
            field("finishedAt", &JournalRun::finishedAt),
            field("exitCode", &JournalRun::exitCode),
            field("guardRefusals", &JournalRun::guardRefusals),
            field("summary", &JournalRun::summary),
            field("findings", &JournalRun::findings),
            field("expected", &JournalRun::expected),
            field("next", &JournalRun::next),
            field("instructions", &JournalRun::instructions),
            field("messages", &JournalRun::messages),
            field("replies", &JournalRun::replies),
            field("metrics", &JournalRun::metrics),
            field("evidence", &JournalRun::evidence)
        };
    }
};

// The facts of one decision on an escalation.
struct JournalDecision {
    std::string escalationId;
    std::string verdict;
    std::string question;
    std::optional<std::string> recommendation;
    std::optional<std::string> ifNoAnswer;
    std::string askedAt;
    // Required here although optional in Escalation: a decision entry always carries an answer.
    EscalationAnswer answer;
    // When `answer.option` is set it indexes this list from 0, so 1 means the second option. The
    // list itself may be absent, so check that it is present and that the index is neither
    // negative nor past its end before using it.
    std::optional<std::vector<EscalationOption>> options;

    static constexpr auto fields() {
        return std::tuple{
            field("escalationId", &JournalDecision::escalationId),
            field("verdict", &JournalDecision::verdict),
            field("question", &JournalDecision::question),
            field("recommendation", &JournalDecision::recommendation),
            field("ifNoAnswer", &JournalDecision::ifNoAnswer),
            field("askedAt", &JournalDecision::askedAt),
            field("answer", &JournalDecision::answer),
            field("options", &JournalDecision::options)
        };
    }
};

// One entry of the journal, a run or a decision; its identity is `id`.
struct JournalEntry {
    std::string id;
    // Tells whether `run` or `decision` is the part to read.
    JournalEntryKind kind;
    std::string projectId;
    std::string projectName;
    std::string role;
    std::string at;
    JournalStatus status;
    std::string title;
    // The type does not tie these two optionals to `kind`, so code that fills an entry has to keep
    // them in step, and code that reads one should check presence before dereferencing.
    std::optional<JournalRun> run;
    std::optional<JournalDecision> decision;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &JournalEntry::id),
            field("kind", &JournalEntry::kind),
            field("projectId", &JournalEntry::projectId),
            field("projectName", &JournalEntry::projectName),
            field("role", &JournalEntry::role),
            field("at", &JournalEntry::at),
            field("status", &JournalEntry::status),
            field("title", &JournalEntry::title),
            field("run", &JournalEntry::run),
            field("decision", &JournalEntry::decision)
        };
    }
};

// One page of the journal; `next` is the cursor of the following page, none on the last.
struct JournalPage {
    std::vector<JournalEntry> entries;
    // Paging goes on while this is present; the absent cursor marks the end, not an empty
    // `entries`.
    std::optional<std::string> next;

    static constexpr auto fields() {
        return std::tuple{
            field("entries", &JournalPage::entries),
            field("next", &JournalPage::next)
        };
    }
};

}
