/*
 * Sorts a caught exception by rethrowing it and catching it by type; neither function lets the
 * exception escape.
 */
#include "TessarontKit/service/ServiceFailure.h"

#include "TessarontKit/frame/Cancellation.h"
#include "TessarontKit/service/ApiError.h"

namespace tessaront::ServiceFailure {

// An ApiError of another kind leaves its handler without a return and reaches the final nullopt,
// just as an unknown exception does, so the caller words it.
std::optional<Failure> routed(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& failure) {
        if (failure.kind() == ApiError::Kind::signedOut)
            return Failure::signedOut();
    } catch (const CancelledError&) {
        return Failure::quiet();
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::int64_t> httpStatus(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& failure) {
        if (failure.kind() == ApiError::Kind::http)
            return failure.status();
    } catch (...) {
    }
    return std::nullopt;
}

}
