// JournalSamples: journal entries (runs and decisions with their facts) and weekly summaries
// (metrics, hypotheses open, answered and with results) for the journal's and the summary's
// tests, the fake cloud and the gallery.
#pragma once

#include "contracts/JournalRecords.h"
#include "contracts/SummaryRecords.h"

#include <string>
#include <vector>

namespace tessaront::test {

// A finished run of 42 minutes 30 seconds, from 09:05:00 to 09:47:30. Exit code, metrics, evidence
// and messages are not set here; samples that need them add them afterwards.
inline JournalRun sampleRun() {
    JournalRun run;
    run.jobId = "job-1";
    run.trigger = JournalRunTrigger::schedule;
    run.schedule = "Mondays 09:00";
    run.autonomy = "A1";
    run.executor = Executor::claudeCode;
    run.startedAt = "2026-03-04T09:05:00Z";
    run.finishedAt = "2026-03-04T09:47:30Z";
    run.summary = "Looked at the signup funnel.";
    return run;
}

// The status text is converted by JournalStatus, so "failed" or "refused" can be passed as they
// are. Just the run part is filled; decision stays unset, the reverse of decisionEntry().
inline JournalEntry runEntry(std::string id, std::string at, std::string status = "done",
                             std::string projectId = "p1", std::string role = "developer") {
    JournalEntry entry;
    entry.id = std::move(id);
    entry.kind = JournalEntryKind::run;
    entry.projectId = std::move(projectId);
    // Compares entry.projectId since the parameter has been moved from. Any id but p1 becomes
    // "Atlas", so a p3 entry does too, although weeklySummary() calls p3 "Blog".
    entry.projectName = entry.projectId == "p1" ? "Shop" : "Atlas";
    entry.role = std::move(role);
    entry.at = std::move(at);
    entry.status = JournalStatus(std::move(status));
    entry.title = "Run " + entry.id;
    // The run's own times are fixed and do not follow at: an entry placed on 1 March still holds a
    // run that started on 4 March.
    entry.run = sampleRun();
    return entry;
}

// The entry's status is answered whatever the answer was; a rejection shows in
// decision.answer.kind alone. The escalation id derives from the entry's: "d1" gives "esc-d1".
inline JournalEntry decisionEntry(std::string id, std::string at, std::string answerKind = "approve",
                                  std::string projectId = "p1", std::string role = "reviewer") {
    JournalEntry entry;
    entry.id = std::move(id);
    entry.kind = JournalEntryKind::decision;
    entry.projectId = std::move(projectId);
    entry.projectName = entry.projectId == "p1" ? "Shop" : "Atlas";
    entry.role = std::move(role);
    entry.at = std::move(at);
    entry.status = JournalStatus::answered;
    entry.title = "Decision " + entry.id;
    JournalDecision decision;
    decision.escalationId = "esc-" + entry.id;
    decision.verdict = "needs a decision";
    decision.question = "Merge the pricing change?";
    decision.askedAt = "2026-03-04T08:00:00Z";
    decision.answer.kind = EscalationAnswerKind(std::move(answerKind));
    // Set here for every entry, which is why sampleJournal() can write through entry.decision
    // without checking it.
    entry.decision = std::move(decision);
    return entry;
}

// Only id, number and status vary, so two hypotheses share title, metric and cost until the caller
// changes them. No verdict is set, not even for a status such as "kept".
inline Hypothesis hypothesis(std::string id, std::int64_t number, std::string status = "proposed") {
    Hypothesis made;
    made.id = std::move(id);
    made.number = number;
    made.projectId = "p1";
    made.projectName = "Shop";
    made.role = "pm";
    made.status = HypothesisStatus(std::move(status));
    made.title = "Shorter signup form";
    made.evidence = "Half of the visitors leave at the second field.";
    made.change = "Ask for the email only";
    made.metric = "signups";
    made.expect = "+10%";
    made.window = "14 days";
    made.cost = "low";
    made.createdAt = "2026-03-02T09:30:00Z";
    return made;
}

// The fields are filled by position, so this depends on the order in which ProjectMetric declares
// them. The label is the same for every project; sampleSummary() replaces it.
inline ProjectMetric metric(std::string projectId, std::string name, std::optional<double> value,
                            std::optional<double> previous) {
    return {std::move(projectId), std::move(name), "Signups per week", value, std::nullopt, previous};
}

// Covers seven days, midnight to midnight. Without an argument it proposes one hypothesis, number
// 12; pass an empty list for a week with no proposals. Results and notes are left for the caller.
inline WeeklySummary weeklySummary(std::vector<Hypothesis> proposed = {hypothesis("h1", 12)}) {
    WeeklySummary summary;
    summary.from = "2026-03-02T00:00:00Z";
    summary.to = "2026-03-09T00:00:00Z";
    summary.runs = 5;
    summary.answered = 1;
    // One rise (100 to 120), one fall (4.5 to 3) and one unchanged value (7). sampleSummary()
    // changes these entries by index, so their order and number matter there.
    summary.projects = {metric("p1", "Shop", 120, 100), metric("p2", "Atlas", 3, 4.5), metric("p3", "Blog", 7, 7)};
    summary.proposed = std::move(proposed);
    return summary;
}

// A journal as a person sees it: runs with metrics, pull requests, findings and a message, and
// decisions with options, over three days before the given day ("2026-03-04").
inline std::vector<JournalEntry> sampleJournal() {
    auto funnel = runEntry("run-funnel", "2026-03-04T09:47:00Z", "done", "p1", "analyst");
    funnel.title = "Signups fell after the pricing page change";
    // One metric without a unit and one with "%", so both forms are covered.
    funnel.run->metrics = {{"signups", 41, std::nullopt}, {"conversion", 2.5, "%"}};
    funnel.run->evidence = {{"Funnel dashboard", "https://metrics.example.com/funnel"},
                            {"Raw export", "file:///home/sam/exports/funnel.csv"}};
    funnel.run->findings = "Signups dropped by a fifth on the day the new pricing page went live.";
    funnel.run->expected = "Back to 50 a day within a week";
    funnel.run->next = "Compare the two pricing pages next Monday.";
    funnel.run->instructions = {{"project", 3}, {"analyst", 2}};
    funnel.run->messages = {{"m1", "Look at the pricing page first, it changed on Friday.", "2026-03-03T17:10:00Z"}};
    // Zero is set on purpose: sampleRun() leaves the exit code alone, so this run differs from the
    // next one, which reports none.
    funnel.run->exitCode = 0;

    auto fix = runEntry("run-fix", "2026-03-04T08:15:00Z", "done", "p1", "developer");
    fix.title = "Fixed the coupon field that cleared itself on mobile";
    fix.run->trigger = JournalRunTrigger::humanAnswer;
    fix.run->evidence = {{"PR #1042", "https://git.example.com/shop/pull/1042"}};
    fix.run->replies = 2;
    fix.run->guardRefusals = 1;
    fix.run->summary = "The field lost its value on every re-render; it keeps it now.";

    auto merge = decisionEntry("dec-merge", "2026-03-04T07:30:00Z", "approve", "p1", "developer");
    merge.title = "Merge the coupon fix before the weekend sale?";
    merge.decision->recommendation = "Merge now, the tests pass.";
    merge.decision->ifNoAnswer = "It waits until Monday.";
    // The third field is true for the first two options and false for "Drop the change", so a list
    // with both kinds is present.
    merge.decision->options = std::vector<EscalationOption>{{"Merge now", "", true, std::nullopt},
                                                            {"Wait for QA", "", true, std::nullopt},
                                                            {"Drop the change", "", false, std::nullopt}};

    // Project p2, so runEntry() names it "Atlas". This is the sample whose run has a non-zero exit
    // code.
    auto failed = runEntry("run-newsletter", "2026-03-03T16:02:00Z", "failed", "p2", "lifecycle");
    failed.title = "The March newsletter draft did not finish";
    failed.run->exitCode = 1;
    failed.run->summary = "The mail tool timed out twice.";

    // Its journal status is still answered; the "reject" kind and the text below are what tell it
    // from the approved merge.
    auto rejected = decisionEntry("dec-discount", "2026-03-03T11:20:00Z", "reject", "p2", "pm");
    rejected.title = "Offer 30% off to lapsed customers?";
    rejected.decision->answer.text = "Too steep; try 10%.";

    auto refused = runEntry("run-scrape", "2026-03-01T10:00:00Z", "refused", "p2", "researcher");
    refused.title = "Competitor price check stopped by the guard";
    refused.run->guardRefusals = 3;
    refused.run->trigger = JournalRunTrigger::manual;
    // Newest first: three entries of 4 March (09:47, 08:15, 07:30), two of 3 March (16:02, 11:20)
    // and one of 1 March. Keep this order when adding an entry.
    return {funnel, fix, merge, failed, rejected, refused};
}

// A summary of one week: metrics up, down and flat, two proposals, results and an audit note.
inline WeeklySummary sampleSummary() {
    // Two proposals replace the default one; the lines below index proposed[1] and so need the
    // second.
    auto summary = weeklySummary({hypothesis("hyp-signup", 12), hypothesis("hyp-trial", 13)});
    summary.proposed[1].title = "Longer free trial for teams";
    summary.proposed[1].metric = "trial → paid";
    summary.proposed[1].expect = "3 of the next 15";
    summary.proposed[1].window = "21 days";
    // hypothesis() sets the cost to "low"; clearing it leaves one proposal with a cost and one
    // without.
    summary.proposed[1].cost.reset();
    summary.projects[0].label = "Signups per week";
    summary.projects[1].label = "Support tickets per day";
    summary.projects[2].label = "Articles published";
    // A project with no current and no previous value, unlike the three from weeklySummary().
    summary.projects.push_back({"p4", "Docs", "Search visits", std::nullopt, std::nullopt, std::nullopt});
    auto kept = hypothesis("hyp-banner", 9, "kept");
    kept.title = "Free shipping banner";
    // Of the three results just this one has a verdict; the rolled back and the approved one have
    // a status alone.
    kept.verdict = HypothesisVerdict{HypothesisVerdictStatus::kept, "Orders rose 8%.", "2026-03-03T10:00:00Z"};
    auto rolledBack = hypothesis("hyp-popup", 10, "rolled_back");
    rolledBack.title = "Exit pop-up with a discount";
    auto waiting = hypothesis("hyp-faq", 11, "approved");
    waiting.title = "FAQ above the fold";
    summary.results = {kept, rolledBack, waiting};
    // The id and number repeat those of the "kept" hypothesis above, and must change with them for
    // the note to refer to it.
    summary.notes = {{"hyp-banner", 9, "The rise matches the holiday week; check again in March."}};
    return summary;
}

}
