// The hypothesis and weekly summary records: hypotheses as the application shows them, as a job
// receives them and as a run drafts them, their verdicts and audits, and the weekly summary.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// The fields of a proposal the user may change when approving it: the `changes` of HypothesisAnswer.
struct HypothesisFields {
    std::string change;
    std::optional<std::string> metric;
    std::optional<std::string> expect;
    std::optional<std::string> window;
    std::optional<std::string> stopIf;

    static constexpr auto fields() {
        return std::tuple{
            field("change", &HypothesisFields::change),
            field("metric", &HypothesisFields::metric),
            field("expect", &HypothesisFields::expect),
            field("window", &HypothesisFields::window),
            field("stopIf", &HypothesisFields::stopIf)
        };
    }
};

// A hypothesis proposed by a run of the PM role, an element of the job result's `hypotheses`.
struct HypothesisDraft {
    std::string title;
    std::string evidence;
    std::string change;
    std::optional<std::string> metric;
    std::optional<std::string> expect;
    std::optional<std::string> window;
    std::optional<std::string> stopIf;
    std::optional<std::string> qualitative;
    std::optional<std::string> cost;

    static constexpr auto fields() {
        return std::tuple{
            field("title", &HypothesisDraft::title),
            field("evidence", &HypothesisDraft::evidence),
            field("change", &HypothesisDraft::change),
            field("metric", &HypothesisDraft::metric),
            field("expect", &HypothesisDraft::expect),
            field("window", &HypothesisDraft::window),
            field("stopIf", &HypothesisDraft::stopIf),
            field("qualitative", &HypothesisDraft::qualitative),
            field("cost", &HypothesisDraft::cost)
        };
    }
};

// The verdict on a hypothesis.
struct HypothesisVerdict {
    HypothesisVerdictStatus status;
    std::string note;
    std::string at;

    static constexpr auto fields() {
        return std::tuple{
            field("status", &HypothesisVerdict::status),
            field("note", &HypothesisVerdict::note),
            field("at", &HypothesisVerdict::at)
        };
    }
};

// The auditor's note on a hypothesis's verdict.
struct HypothesisAudit {
    std::string note;
    std::string at;

    static constexpr auto fields() {
        return std::tuple{
            field("note", &HypothesisAudit::note),
            field("at", &HypothesisAudit::at)
        };
    }
};

// One hypothesis as the application shows it; also the answer of a hypothesis answer.
struct Hypothesis {
    std::string id;
    std::int64_t number = 0;
    std::string projectId;
    std::string projectName;
    std::string role;
    HypothesisStatus status;
    std::string title;
    std::string evidence;
    std::string change;
    std::optional<std::string> metric;
    std::optional<std::string> expect;
    std::optional<std::string> window;
    std::optional<std::string> stopIf;
    std::optional<std::string> qualitative;
    std::optional<std::string> cost;
    std::string createdAt;
    std::optional<std::string> decidedAt;
    std::optional<bool> edited;
    std::optional<HypothesisVerdict> verdict;
    std::optional<HypothesisAudit> audit;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &Hypothesis::id),
            field("number", &Hypothesis::number),
            field("projectId", &Hypothesis::projectId),
            field("projectName", &Hypothesis::projectName),
            field("role", &Hypothesis::role),
            field("status", &Hypothesis::status),
            field("title", &Hypothesis::title),
            field("evidence", &Hypothesis::evidence),
            field("change", &Hypothesis::change),
            field("metric", &Hypothesis::metric),
            field("expect", &Hypothesis::expect),
            field("window", &Hypothesis::window),
            field("stopIf", &Hypothesis::stopIf),
            field("qualitative", &Hypothesis::qualitative),
            field("cost", &Hypothesis::cost),
            field("createdAt", &Hypothesis::createdAt),
            field("decidedAt", &Hypothesis::decidedAt),
            field("edited", &Hypothesis::edited),
            field("verdict", &Hypothesis::verdict),
            field("audit", &Hypothesis::audit)
        };
    }
};

// The user's answer to a proposed hypothesis, with the edited fields of an approval from the edit form.
struct HypothesisAnswer {
    HypothesisAnswerKind kind;
    std::optional<HypothesisFields> changes;

    static constexpr auto fields() {
        return std::tuple{
            field("kind", &HypothesisAnswer::kind),
            field("changes", &HypothesisAnswer::changes)
        };
    }
};

// A verdict proposed by a run of the analyst role, an element of the job result's `verdicts`.
struct HypothesisVerdictDraft {
    std::string hypothesisId;
    HypothesisVerdictDraftStatus status;
    std::string note;

    static constexpr auto fields() {
        return std::tuple{
            field("hypothesisId", &HypothesisVerdictDraft::hypothesisId),
            field("status", &HypothesisVerdictDraft::status),
            field("note", &HypothesisVerdictDraft::note)
        };
    }
};

// An audit note proposed by a run of the auditor role, an element of the job result's `audits`.
struct HypothesisAuditDraft {
    std::string hypothesisId;
    std::string note;

    static constexpr auto fields() {
        return std::tuple{
            field("hypothesisId", &HypothesisAuditDraft::hypothesisId),
            field("note", &HypothesisAuditDraft::note)
        };
    }
};

// A hypothesis as a job receives it in its context; fewer fields than Hypothesis.
struct JobHypothesis {
    std::string id;
    std::int64_t number = 0;
    HypothesisStatus status;
    std::string title;
    std::string change;
    std::optional<std::string> metric;
    std::optional<std::string> expect;
    std::optional<std::string> window;
    std::optional<std::string> stopIf;
    std::optional<std::string> qualitative;
    std::optional<HypothesisVerdict> verdict;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &JobHypothesis::id),
            field("number", &JobHypothesis::number),
            field("status", &JobHypothesis::status),
            field("title", &JobHypothesis::title),
            field("change", &JobHypothesis::change),
            field("metric", &JobHypothesis::metric),
            field("expect", &JobHypothesis::expect),
            field("window", &JobHypothesis::window),
            field("stopIf", &JobHypothesis::stopIf),
            field("qualitative", &JobHypothesis::qualitative),
            field("verdict", &JobHypothesis::verdict)
        };
    }
};

// One metric of one project in the weekly summary; the change is shown from `previous` to `value`.
struct ProjectMetric {
    std::string projectId;
    std::string projectName;
    std::string label;
    std::optional<double> value;
    std::optional<std::string> unit;
    std::optional<double> previous;

    static constexpr auto fields() {
        return std::tuple{
            field("projectId", &ProjectMetric::projectId),
            field("projectName", &ProjectMetric::projectName),
            field("label", &ProjectMetric::label),
            field("value", &ProjectMetric::value),
            field("unit", &ProjectMetric::unit),
            field("previous", &ProjectMetric::previous)
        };
    }
};

// An auditor's note of the week.
struct AuditNote {
    std::string hypothesisId;
    std::int64_t number = 0;
    std::string note;

    static constexpr auto fields() {
        return std::tuple{
            field("hypothesisId", &AuditNote::hypothesisId),
            field("number", &AuditNote::number),
            field("note", &AuditNote::note)
        };
    }
};

// The weekly summary of one week, asked for by its bounds.
struct WeeklySummary {
    std::string from;
    std::string to;
    std::int64_t runs = 0;
    std::int64_t answered = 0;
    std::vector<ProjectMetric> projects;
    std::vector<Hypothesis> proposed;
    std::vector<Hypothesis> results;
    std::vector<AuditNote> notes;

    static constexpr auto fields() {
        return std::tuple{
            field("from", &WeeklySummary::from),
            field("to", &WeeklySummary::to),
            field("runs", &WeeklySummary::runs),
            field("answered", &WeeklySummary::answered),
            field("projects", &WeeklySummary::projects),
            field("proposed", &WeeklySummary::proposed),
            field("results", &WeeklySummary::results),
            field("notes", &WeeklySummary::notes)
        };
    }
};

}
