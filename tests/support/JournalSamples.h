// JournalSamples: journal entries (runs and decisions with their facts) and weekly summaries
// (metrics, hypotheses open, answered and with results) for the journal's and the summary's
// tests, the fake cloud and the gallery.
#pragma once

#include "contracts/JournalRecords.h"
#include "contracts/SummaryRecords.h"

#include <string>
#include <vector>

namespace tessaront::test {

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

inline JournalEntry runEntry(std::string id, std::string at, std::string status = "done",
                             std::string projectId = "p1", std::string role = "developer") {
    JournalEntry entry;
    entry.id = std::move(id);
    entry.kind = JournalEntryKind::run;
    entry.projectId = std::move(projectId);
    entry.projectName = entry.projectId == "p1" ? "Shop" : "Atlas";
    entry.role = std::move(role);
    entry.at = std::move(at);
    entry.status = JournalStatus(std::move(status));
    entry.title = "Run " + entry.id;
    entry.run = sampleRun();
    return entry;
}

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
    entry.decision = std::move(decision);
    return entry;
}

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

inline ProjectMetric metric(std::string projectId, std::string name, std::optional<double> value,
                            std::optional<double> previous) {
    return {std::move(projectId), std::move(name), "Signups per week", value, std::nullopt, previous};
}

inline WeeklySummary weeklySummary(std::vector<Hypothesis> proposed = {hypothesis("h1", 12)}) {
    WeeklySummary summary;
    summary.from = "2026-03-02T00:00:00Z";
    summary.to = "2026-03-09T00:00:00Z";
    summary.runs = 5;
    summary.answered = 1;
    summary.projects = {metric("p1", "Shop", 120, 100), metric("p2", "Atlas", 3, 4.5), metric("p3", "Blog", 7, 7)};
    summary.proposed = std::move(proposed);
    return summary;
}

}
