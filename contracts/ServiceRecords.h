// The records of the service's basic calls: password reset, error bodies, health, the waiting
// list, product events and the consent flow of outside MCP clients.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// The body of the password-reset request, sent without a bearer token.
struct PasswordResetRequest {
    std::string email;

    static constexpr auto fields() { return std::tuple{field("email", &PasswordResetRequest::email)}; }
};

// The JSON body the service returns with a failed call; `error` is its snake_case code.
struct ErrorBody {
    std::string error;
    std::optional<std::string> message;

    static constexpr auto fields() {
        return std::tuple{field("error", &ErrorBody::error), field("message", &ErrorBody::message)};
    }
};

// An outside MCP client's pending request to connect to the account.
struct ConnectRequest {
    std::string id;
    std::string clientName;
    std::string clientHost;
    std::vector<McpScope> scopes;
    std::string expiresAt;

    static constexpr auto fields() {
        return std::tuple{field("id", &ConnectRequest::id), field("clientName", &ConnectRequest::clientName),
                          field("clientHost", &ConnectRequest::clientHost), field("scopes", &ConnectRequest::scopes),
                          field("expiresAt", &ConnectRequest::expiresAt)};
    }
};

// The person's approval of a ConnectRequest.
struct ConnectApproval {
    std::optional<std::vector<McpScope>> scopes;

    static constexpr auto fields() { return std::tuple{field("scopes", &ConnectApproval::scopes)}; }
};

// The answer to an approval: where the outside client goes next.
struct ConnectRedirect {
    std::string redirectUrl;

    static constexpr auto fields() { return std::tuple{field("redirectUrl", &ConnectRedirect::redirectUrl)}; }
};

// A sign-up for the waiting list.
struct WaitlistRequest {
    std::string email;
    std::string product;

    static constexpr auto fields() {
        return std::tuple{field("email", &WaitlistRequest::email), field("product", &WaitlistRequest::product)};
    }
};

// The service's health answer.
struct Health {
    std::string status;
    std::string version;

    static constexpr auto fields() {
        return std::tuple{field("status", &Health::status), field("version", &Health::version)};
    }
};

// One product event with free-form data.
struct ProductEvent {
    std::string type;
    std::optional<std::string> occurredAt;
    std::optional<JSONValue::Object> data;

    static constexpr auto fields() {
        return std::tuple{field("type", &ProductEvent::type), field("occurredAt", &ProductEvent::occurredAt),
                          field("data", &ProductEvent::data)};
    }
};

// The receipt of an accepted product event.
struct Accepted {
    std::string eventId;

    static constexpr auto fields() { return std::tuple{field("eventId", &Accepted::eventId)}; }
};

}
