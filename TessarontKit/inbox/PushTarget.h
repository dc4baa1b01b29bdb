// PushTarget: what a push message points to, read from its payload: an escalation, or the
// computers list for a computer whose runner went silent.
#pragma once

#include "contracts/JSONValue.h"

#include <optional>
#include <string>

namespace tessaront {

// A push message's payload: its keys and their values as the push service delivered them.
using PushPayload = JSONValue::Object;

namespace PushKeys {
inline constexpr const char* type = "type";
inline constexpr const char* runnerSilent = "runner_silent";
inline constexpr const char* runnerId = "runnerId";
inline constexpr const char* escalationId = "escalationId";
}

struct PushTarget {
    enum class Kind { escalation, runners };
    Kind kind = Kind::escalation;
    std::string id; // the escalation's, or the silent runner's

    // A "type" of "runner_silent" points to the computers when it names a runner, and to nothing
    // otherwise; any other payload points to the escalation it names. Empty ids name nothing.
    static std::optional<PushTarget> from(const PushPayload& payload);
    // The payload of a message about one escalation.
    static PushPayload escalationPayload(const std::string& escalationId);

    friend bool operator==(const PushTarget&, const PushTarget&) = default;
};

}
