// SignedInUser: the signed-in account as the screens see it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaront {

struct SignedInUser {
    std::string uid;
    std::optional<std::string> email;
    // The ids of the account's sign-in methods, each once, in the service's order, never the
    // service's own "firebase".
    std::vector<std::string> providers;

    friend bool operator==(const SignedInUser&, const SignedInUser&) = default;
};

}
