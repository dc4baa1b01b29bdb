// The envelopes around other records: the result of one job, the list answers, the pairing
// request and answer, and the claim answer.
#pragma once

#include "contracts/EscalationRecords.h"
#include "contracts/Enumerations.h"
#include "contracts/JobContextRecords.h"
#include "contracts/ProjectRecords.h"
#include "contracts/RecordCoding.h"
#include "contracts/RunnerRecords.h"
#include "contracts/SummaryRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// The result of one job as the runner posts it.
struct JobResult {
    JobResultStatus status;
    std::string startedAt;
    std::string finishedAt;
    std::optional<std::string> summary;
    std::optional<std::int64_t> guardRefusals;
    std::optional<std::int64_t> exitCode;
    std::optional<RunReport> report;
    std::optional<std::vector<EscalationDraft>> escalations;
    std::optional<UsedContext> used;
    std::optional<std::vector<MessageReplyDraft>> replies;
    std::optional<std::vector<HypothesisDraft>> hypotheses;
    std::optional<std::vector<HypothesisVerdictDraft>> verdicts;
    std::optional<std::vector<HypothesisAuditDraft>> audits;

    static constexpr auto fields() {
        return std::tuple{
            field("status", &JobResult::status),
            field("startedAt", &JobResult::startedAt),
            field("finishedAt", &JobResult::finishedAt),
            field("summary", &JobResult::summary),
            field("guardRefusals", &JobResult::guardRefusals),
            field("exitCode", &JobResult::exitCode),
            field("report", &JobResult::report),
            field("escalations", &JobResult::escalations),
            field("used", &JobResult::used),
            field("replies", &JobResult::replies),
            field("hypotheses", &JobResult::hypotheses),
            field("verdicts", &JobResult::verdicts),
            field("audits", &JobResult::audits)
        };
    }
};

// The account's projects.
struct ListProjectsResponse {
    std::vector<Project> projects;

    static constexpr auto fields() { return std::tuple{field("projects", &ListProjectsResponse::projects)}; }
};

// The account's escalations for the inbox.
struct ListEscalationsResponse {
    std::vector<Escalation> escalations;

    static constexpr auto fields() { return std::tuple{field("escalations", &ListEscalationsResponse::escalations)}; }
};

// The account's computers.
struct ListRunnersResponse {
    std::vector<Runner> runners;

    static constexpr auto fields() { return std::tuple{field("runners", &ListRunnersResponse::runners)}; }
};

// The body of the pairing request.
struct PairRunnerRequest {
    std::string code;
    std::string machineName;
    RunnerPlatform platform;

    static constexpr auto fields() {
        return std::tuple{
            field("code", &PairRunnerRequest::code),
            field("machineName", &PairRunnerRequest::machineName),
            field("platform", &PairRunnerRequest::platform)
        };
    }
};

// The answer to pairing: the new runner's id and its token, the bearer of later runner calls.
struct PairRunnerResponse {
    std::string runnerId;
    std::string token;

    static constexpr auto fields() {
        return std::tuple{
            field("runnerId", &PairRunnerResponse::runnerId),
            field("token", &PairRunnerResponse::token)
        };
    }
};

// The answer to a claim; no job when nothing is waiting.
struct ClaimJobResponse {
    std::optional<Job> job;

    static constexpr auto fields() { return std::tuple{field("job", &ClaimJobResponse::job)}; }
};

}
