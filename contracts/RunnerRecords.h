// The runner's records: the account's computers, the pairing code, the heartbeat, and the job a
// runner claims with its connections, tool policies, approved calls and report.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/JobContextRecords.h"
#include "contracts/RecordCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// One computer of the account with its runner; online while its last heartbeat is under 300 seconds old.
struct Runner {
    std::string id;
    std::string machineName;
    RunnerPlatform platform;
    std::string pairedAt;
    std::optional<std::string> lastSeenAt;
    std::optional<std::string> runnerVersion;
    std::optional<std::vector<ExecutorStatus>> executors;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &Runner::id),
            field("machineName", &Runner::machineName),
            field("platform", &Runner::platform),
            field("pairedAt", &Runner::pairedAt),
            field("lastSeenAt", &Runner::lastSeenAt),
            field("runnerVersion", &Runner::runnerVersion),
            field("executors", &Runner::executors)
        };
    }
};

// A count returned by a service-side tick; this application neither sends nor reads it.
struct TickResult {
    std::int64_t silentRunners = 0;

    static constexpr auto fields() { return std::tuple{field("silentRunners", &TickResult::silentRunners)}; }
};

// A one-time pairing code, six letters and digits, handed to the runner's pairing.
struct PairingCode {
    std::string code;
    std::string expiresAt;
    PairingCodeStatus status;
    std::optional<std::string> runnerId;

    static constexpr auto fields() {
        return std::tuple{
            field("code", &PairingCode::code),
            field("expiresAt", &PairingCode::expiresAt),
            field("status", &PairingCode::status),
            field("runnerId", &PairingCode::runnerId)
        };
    }
};

// The body the runner posts at the start of every tick.
struct Heartbeat {
    std::string runnerVersion;
    RunnerPlatform platform;
    bool busy = false;
    std::optional<std::vector<ExecutorStatus>> executors;

    static constexpr auto fields() {
        return std::tuple{
            field("runnerVersion", &Heartbeat::runnerVersion),
            field("platform", &Heartbeat::platform),
            field("busy", &Heartbeat::busy),
            field("executors", &Heartbeat::executors)
        };
    }
};

// The modes of the two tool groups of a job connection, under the keys "read_only" and "write".
struct JobConnectorGroups {
    ToolMode readOnly;
    ToolMode write;

    static constexpr auto fields() {
        return std::tuple{
            field("read_only", &JobConnectorGroups::readOnly),
            field("write", &JobConnectorGroups::write)
        };
    }
};

// The policy of one tool of a job connection; no `dailyLimit` means no limit.
struct JobToolPolicy {
    std::string name;
    std::optional<ToolMode> mode;
    std::optional<std::string> confirmedFingerprint;
    std::optional<std::int64_t> dailyLimit;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &JobToolPolicy::name),
            field("mode", &JobToolPolicy::mode),
            field("confirmedFingerprint", &JobToolPolicy::confirmedFingerprint),
            field("dailyLimit", &JobToolPolicy::dailyLimit)
        };
    }
};

// One connection of the project as a job receives it; the tool guard opens it as an upstream.
struct JobConnector {
    std::string id;
    std::string name;
    ConnectorKind kind;
    std::string source;
    JobConnectorGroups groups;
    std::vector<JobToolPolicy> tools;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &JobConnector::id),
            field("name", &JobConnector::name),
            field("kind", &JobConnector::kind),
            field("source", &JobConnector::source),
            field("groups", &JobConnector::groups),
            field("tools", &JobConnector::tools)
        };
    }
};

// A held tool call the person approved; the guard allows exactly one call matching all three fields.
struct ApprovedToolCall {
    std::string connectorId;
    std::string tool;
    std::string argumentsHash;

    static constexpr auto fields() {
        return std::tuple{
            field("connectorId", &ApprovedToolCall::connectorId),
            field("tool", &ApprovedToolCall::tool),
            field("argumentsHash", &ApprovedToolCall::argumentsHash)
        };
    }
};

// One claimed job, the input of the job executor. Absent limits mean 40 turns and 30 minutes.
struct Job {
    std::string id;
    std::string projectId;
    std::string repositoryPath;
    std::string role;
    JobTrigger trigger;
    Executor executor;
    std::optional<std::int64_t> maxTurns;
    std::optional<std::int64_t> timeoutMinutes;
    std::optional<JSONValue::Object> payload;
    std::optional<JobContext> context;
    std::optional<std::vector<JobConnector>> connectors;
    std::optional<std::vector<ApprovedToolCall>> approvedCalls;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &Job::id),
            field("projectId", &Job::projectId),
            field("repositoryPath", &Job::repositoryPath),
            field("role", &Job::role),
            field("trigger", &Job::trigger),
            field("executor", &Job::executor),
            field("maxTurns", &Job::maxTurns),
            field("timeoutMinutes", &Job::timeoutMinutes),
            field("payload", &Job::payload),
            field("context", &Job::context),
            field("connectors", &Job::connectors),
            field("approvedCalls", &Job::approvedCalls)
        };
    }
};

// One measured number of a run.
struct RunMetric {
    std::string name;
    double value = 0;
    std::optional<std::string> unit;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &RunMetric::name),
            field("value", &RunMetric::value),
            field("unit", &RunMetric::unit)
        };
    }
};

// One piece of evidence of a run.
struct Evidence {
    std::string label;
    std::optional<std::string> url;

    static constexpr auto fields() {
        return std::tuple{
            field("label", &Evidence::label),
            field("url", &Evidence::url)
        };
    }
};

// The agent's final report, as the job result carries it.
struct RunReport {
    std::string title;
    std::optional<std::string> findings;
    std::optional<std::string> expected;
    std::optional<std::string> next;
    std::vector<RunMetric> metrics;
    std::vector<Evidence> evidence;

    static constexpr auto fields() {
        return std::tuple{
            field("title", &RunReport::title),
            field("findings", &RunReport::findings),
            field("expected", &RunReport::expected),
            field("next", &RunReport::next),
            field("metrics", &RunReport::metrics),
            field("evidence", &RunReport::evidence)
        };
    }
};

}
