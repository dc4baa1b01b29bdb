// The escalation records: questions a run puts to the person, as the service keeps them and as a
// run drafts them, the held tool call they may carry, and the person's answer.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// One option of an escalation or of a draft, with what taking it means.
struct EscalationOption {
    std::string label;
    std::string consequences;
    bool reversible = false;
    std::optional<std::string> cost;

    static constexpr auto fields() {
        return std::tuple{
            field("label", &EscalationOption::label),
            field("consequences", &EscalationOption::consequences),
            field("reversible", &EscalationOption::reversible),
            field("cost", &EscalationOption::cost)
        };
    }
};

// The held tool call an escalation asks to allow; the arguments travel as JSON text.
struct ToolCallRequest {
    std::string connectorId;
    std::string connectorName;
    std::string tool;
    std::string arguments;
    std::string argumentsHash;

    static constexpr auto fields() {
        return std::tuple{
            field("connectorId", &ToolCallRequest::connectorId),
            field("connectorName", &ToolCallRequest::connectorName),
            field("tool", &ToolCallRequest::tool),
            field("arguments", &ToolCallRequest::arguments),
            field("argumentsHash", &ToolCallRequest::argumentsHash)
        };
    }
};

// The person's answer; `option` is an index into the escalation's options, from 0.
struct EscalationAnswer {
    EscalationAnswerKind kind;
    std::optional<std::string> text;
    std::optional<std::int64_t> option;

    static constexpr auto fields() {
        return std::tuple{
            field("kind", &EscalationAnswer::kind),
            field("text", &EscalationAnswer::text),
            field("option", &EscalationAnswer::option)
        };
    }
};

// One escalation as the service keeps it.
struct Escalation {
    std::string id;
    std::string projectId;
    std::string role;
    std::string verdict;
    std::optional<std::string> whatWasDone;
    std::string question;
    std::vector<EscalationOption> options;
    std::optional<std::string> recommendation;
    std::optional<std::string> ifNoAnswer;
    std::optional<std::vector<std::string>> evidence;
    EscalationStatus status;
    bool urgent = false;
    std::string createdAt;
    std::optional<EscalationAnswer> answer;
    std::optional<std::string> answeredAt;
    std::optional<ToolCallRequest> toolCall;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &Escalation::id),
            field("projectId", &Escalation::projectId),
            field("role", &Escalation::role),
            field("verdict", &Escalation::verdict),
            field("whatWasDone", &Escalation::whatWasDone),
            field("question", &Escalation::question),
            field("options", &Escalation::options),
            field("recommendation", &Escalation::recommendation),
            field("ifNoAnswer", &Escalation::ifNoAnswer),
            field("evidence", &Escalation::evidence),
            field("status", &Escalation::status),
            field("urgent", &Escalation::urgent),
            field("createdAt", &Escalation::createdAt),
            field("answer", &Escalation::answer),
            field("answeredAt", &Escalation::answeredAt),
            field("toolCall", &Escalation::toolCall)
        };
    }
};

// An escalation as a run reports it in its job result.
struct EscalationDraft {
    std::string verdict;
    std::optional<std::string> whatWasDone;
    std::string question;
    std::vector<EscalationOption> options;
    std::optional<std::string> recommendation;
    std::optional<std::string> ifNoAnswer;
    std::optional<std::vector<std::string>> evidence;
    std::optional<bool> urgent;
    std::optional<ToolCallRequest> toolCall;

    static constexpr auto fields() {
        return std::tuple{
            field("verdict", &EscalationDraft::verdict),
            field("whatWasDone", &EscalationDraft::whatWasDone),
            field("question", &EscalationDraft::question),
            field("options", &EscalationDraft::options),
            field("recommendation", &EscalationDraft::recommendation),
            field("ifNoAnswer", &EscalationDraft::ifNoAnswer),
            field("evidence", &EscalationDraft::evidence),
            field("urgent", &EscalationDraft::urgent),
            field("toolCall", &EscalationDraft::toolCall)
        };
    }
};

}
