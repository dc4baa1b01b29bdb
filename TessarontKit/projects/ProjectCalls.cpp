/*
 * Maps the exception of a failed project call to one fixed sentence or to the service's own
 * message. failure() sorts out the routed cases and passes the rest to errorText(), which rethrows
 * the exception to learn its type and leaves HTTP answers to httpText().
 */
#include "TessarontKit/projects/ProjectCalls.h"

#include "TessarontKit/service/ApiError.h"
#include "TessarontKit/service/ServiceFailure.h"
#include "contracts/RecordCoding.h"
#include "contracts/ServiceRecords.h"

#include <array>
#include <utility>

namespace tessaront::ProjectCalls {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> knownCodes{{
    {"paused", "The project is paused."},
    {"no_repository", "Set the repository first: Edit goals."},
    {"no_roles", "Add a role first."},
    {"too_many_connectors", "A project has at most 20 connections."},
    {"already_answered", "Already answered in another app."},
}};

// A body that does not decode counts as no body, so httpText() falls back to the status.
std::optional<ErrorBody> errorBody(const std::string& body) {
    try {
        return decode<ErrorBody>(body);
    } catch (...) {
        return std::nullopt;
    }
}

std::string httpText(const ApiError& failure) {
    auto body = errorBody(failure.body());
    if (body) {
        for (const auto& [code, text] : knownCodes)
            if (body->error == code)
                return std::string(text);
    }
    // An unlisted code on a 400 shows the service's message when there is one, else checkFields;
    // on a 500 that message is ignored.
    if (failure.status() == 400)
        return body && body->message ? *body->message : std::string(checkFields);
    if (failure.status() == 404)
        return std::string(gone);
    return std::string(notAnswering);
}

}

// The pointer must hold an exception: rethrowing a null one is undefined.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& failure) {
        switch (failure.kind()) {
        case ApiError::Kind::http:
            return httpText(failure);
        case ApiError::Kind::signedOut:
            return std::string(signedOut);
        // A bad path leaves the switch and ends at noConnection, as do exceptions of other types.
        case ApiError::Kind::badPath:
            break;
        }
    } catch (...) {
    }
    return std::string(noConnection);
}

Failure failure(const std::exception_ptr& error) {
    // Sign-out is rebuilt to carry its text; other routed failures pass unchanged.
    if (auto routed = ServiceFailure::routed(error))
        return routed->route() == Failure::Route::signedOut ? Failure::signedOut(std::string(signedOut)) : *routed;
    return Failure::shown(errorText(error));
}

}
