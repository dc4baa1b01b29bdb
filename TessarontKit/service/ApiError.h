// ApiError: how a call of the cloud service failed, in three cases and no words of its own; each
// screen family turns it into its own message.
#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <string>

namespace tessaront {

class ApiError : public Error {
public:
    enum class Kind {
        http,      // the final answer's status was outside 200 to 299
        badPath,   // the base URL joined with the path is no URL
        signedOut, // no token, or 401 again after a forced refresh
    };

    static ApiError http(std::int64_t status, std::string body);
    static ApiError badPath(std::string path);
    static ApiError signedOut();

    Kind kind() const noexcept { return m_kind; }
    // For http: the status and the answer's body as received.
    std::int64_t status() const noexcept { return m_status; }
    const std::string& body() const noexcept { return m_body; }
    // For badPath: the caller's path.
    const std::string& path() const noexcept { return m_path; }

    std::string_view typeName() const noexcept override { return "ApiError"; }

    // Same case with equal payloads (bodies byte for byte).
    friend bool operator==(const ApiError& a, const ApiError& b);

private:
    ApiError(Kind kind, std::string message) : Error(std::move(message)), m_kind(kind) {}

    Kind m_kind;
    std::int64_t m_status = 0;
    std::string m_body;
    std::string m_path;
};

}
