/*
 * Builds the three kinds of service failure, each with a fixed message and only the payload that
 * belongs to its kind; the other fields keep their defaults.
 */
#include "TessarontKit/service/ApiError.h"

namespace tessaront {

ApiError ApiError::http(std::int64_t status, std::string body) {
    // The body stays out of the message: it is the service's, and may be long.
    ApiError error(Kind::http, "The service answered HTTP " + std::to_string(status) + ".");
    error.m_status = status;
    error.m_body = std::move(body);
    return error;
}

ApiError ApiError::badPath(std::string path) {
    ApiError error(Kind::badPath, "The address of the call is not valid.");
    error.m_path = std::move(path);
    return error;
}

ApiError ApiError::signedOut() { return ApiError(Kind::signedOut, "Signed out."); }

// Compares only the payload of the shared kind, so two http errors with status 404 and different
// bodies are unequal, while any two signedOut errors are equal.
bool operator==(const ApiError& a, const ApiError& b) {
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case ApiError::Kind::http:
        return a.m_status == b.m_status && a.m_body == b.m_body;
    case ApiError::Kind::badPath:
        return a.m_path == b.m_path;
    case ApiError::Kind::signedOut:
        return true;
    }
    return false;
}

}
