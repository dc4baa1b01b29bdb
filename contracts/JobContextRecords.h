// The records of agent tool states, the heartbeat's pause answer, project and role instructions,
// team messages, and the context a job receives with what the run reports back about it.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"
#include "contracts/SummaryRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// The state of one agent command-line tool on a computer that runs a runner.
struct ExecutorStatus {
    Executor executor;
    bool installed = false;
    bool signedIn = false;

    static constexpr auto fields() {
        return std::tuple{
            field("executor", &ExecutorStatus::executor),
            field("installed", &ExecutorStatus::installed),
            field("signedIn", &ExecutorStatus::signedIn)
        };
    }
};

// The answer of the heartbeat: while paused, the runner claims no jobs.
struct PauseState {
    bool paused = false;

    static constexpr auto fields() { return std::tuple{field("paused", &PauseState::paused)}; }
};

// One version of one instruction scope of a project; scope "project" is read by every role.
struct Instruction {
    std::string scope;
    std::string text;
    std::int64_t version = 0;
    std::string updatedAt;

    static constexpr auto fields() {
        return std::tuple{
            field("scope", &Instruction::scope),
            field("text", &Instruction::text),
            field("version", &Instruction::version),
            field("updatedAt", &Instruction::updatedAt)
        };
    }
};

// The body that saves a new version of one instruction scope.
struct InstructionInput {
    std::string text;

    static constexpr auto fields() { return std::tuple{field("text", &InstructionInput::text)}; }
};

// The current instructions of a project, or the versions of one scope.
struct InstructionList {
    std::vector<Instruction> instructions;

    static constexpr auto fields() { return std::tuple{field("instructions", &InstructionList::instructions)}; }
};

// The body that sends a one-time message to the team (`to` absent) or to one role.
struct TeamMessageInput {
    std::optional<std::string> to;
    std::string text;
    std::optional<std::string> until;

    static constexpr auto fields() {
        return std::tuple{
            field("to", &TeamMessageInput::to),
            field("text", &TeamMessageInput::text),
            field("until", &TeamMessageInput::until)
        };
    }
};

// A role's reply to a team message, as the service stores it.
struct MessageReply {
    std::string role;
    std::string text;
    std::string at;

    static constexpr auto fields() {
        return std::tuple{
            field("role", &MessageReply::role),
            field("text", &MessageReply::text),
            field("at", &MessageReply::at)
        };
    }
};

// One team message with its replies.
struct TeamMessage {
    std::string id;
    std::optional<std::string> to;
    std::string text;
    std::string until;
    bool active = false;
    std::string createdAt;
    std::vector<MessageReply> replies;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &TeamMessage::id),
            field("to", &TeamMessage::to),
            field("text", &TeamMessage::text),
            field("until", &TeamMessage::until),
            field("active", &TeamMessage::active),
            field("createdAt", &TeamMessage::createdAt),
            field("replies", &TeamMessage::replies)
        };
    }
};

// The messages of a project.
struct TeamMessageList {
    std::vector<TeamMessage> messages;

    static constexpr auto fields() { return std::tuple{field("messages", &TeamMessageList::messages)}; }
};

// A team message handed to one job.
struct JobMessage {
    std::string id;
    std::string text;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &JobMessage::id),
            field("text", &JobMessage::text)
        };
    }
};

// What the service hands one job beside its task: instructions, team messages and hypotheses.
struct JobContext {
    std::vector<Instruction> instructions;
    std::vector<JobMessage> messages;
    std::optional<std::vector<JobHypothesis>> hypotheses;

    static constexpr auto fields() {
        return std::tuple{
            field("instructions", &JobContext::instructions),
            field("messages", &JobContext::messages),
            field("hypotheses", &JobContext::hypotheses)
        };
    }
};

// One instruction a run was given, by scope and version.
struct UsedContextInstructions {
    std::string scope;
    std::int64_t version = 0;

    static constexpr auto fields() {
        return std::tuple{
            field("scope", &UsedContextInstructions::scope),
            field("version", &UsedContextInstructions::version)
        };
    }
};

// Which instructions and messages a run was given: the `used` of the job result.
struct UsedContext {
    std::vector<UsedContextInstructions> instructions;
    std::vector<std::string> messages;

    static constexpr auto fields() {
        return std::tuple{
            field("instructions", &UsedContext::instructions),
            field("messages", &UsedContext::messages)
        };
    }
};

// A run's reply to one team message, an element of the job result's `replies`.
struct MessageReplyDraft {
    std::string messageId;
    std::string text;

    static constexpr auto fields() {
        return std::tuple{
            field("messageId", &MessageReplyDraft::messageId),
            field("text", &MessageReplyDraft::text)
        };
    }
};

}
