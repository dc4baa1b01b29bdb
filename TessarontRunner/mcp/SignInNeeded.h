// SignInNeeded: an MCP server wants the user to sign in on this computer before it lists tools.
#pragma once

#include "foundation/Error.h"

#include <string_view>

namespace tessaront {

// Raised where a connection's sign-in is missing, expired or no longer valid; discovery turns it
// into the connection's sign-in report.
class SignInNeeded : public Error {
public:
    SignInNeeded() : Error("The MCP server asks for a sign-in on this computer.") {}

    std::string_view typeName() const noexcept override { return "SignInNeeded"; }
};

}
