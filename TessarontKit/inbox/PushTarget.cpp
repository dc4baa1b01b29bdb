/*
 * Turns a payload into the place it points to, and an escalation id into the smallest payload that
 * from() reads back as that escalation.
 */
#include "TessarontKit/inbox/PushTarget.h"

namespace tessaront {

namespace {

const std::string* text(const PushPayload& payload, const char* key) {
    auto found = payload.find(key);
    return found == payload.end() ? nullptr : found->second.stringValue();
}

}

std::optional<PushTarget> PushTarget::from(const PushPayload& payload) {
    const auto* type = text(payload, PushKeys::type);
    if (type && *type == PushKeys::runnerSilent) {
        const auto* runner = text(payload, PushKeys::runnerId);
        // Decided before escalationId is looked at: a runner_silent payload without a runner id
        // points nowhere, even when it also names an escalation.
        if (!runner || runner->empty())
            return std::nullopt;
        return PushTarget{Kind::runners, *runner};
    }
    const auto* escalation = text(payload, PushKeys::escalationId);
    if (!escalation || escalation->empty())
        return std::nullopt;
    return PushTarget{Kind::escalation, *escalation};
}

PushPayload PushTarget::escalationPayload(const std::string& escalationId) {
    return PushPayload{{PushKeys::escalationId, JSONValue(escalationId)}};
}

}
