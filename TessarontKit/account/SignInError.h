// SignInError: a failed account operation, carrying the sentence the screen shows; and the
// account service's error codes with the texts they show as.
#pragma once

#include "foundation/Error.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

class SignInError : public Error {
public:
    explicit SignInError(std::string message) : Error(std::move(message)) {}
    std::string_view typeName() const noexcept override { return "SignInError"; }
    friend bool operator==(const SignInError& a, const SignInError& b) { return a.message() == b.message(); }
};

// The account service's error codes, as its client libraries number them.
namespace AccountErrorCode {
inline constexpr int invalidCredential = 17004;
inline constexpr int userDisabled = 17005;
inline constexpr int operationNotAllowed = 17006;
inline constexpr int emailAlreadyInUse = 17007;
inline constexpr int invalidEmail = 17008;
inline constexpr int wrongPassword = 17009;
inline constexpr int tooManyRequests = 17010;
inline constexpr int userNotFound = 17011;
inline constexpr int accountExistsWithDifferentCredential = 17012;
inline constexpr int requiresRecentLogin = 17014;
inline constexpr int providerAlreadyLinked = 17015;
inline constexpr int noSuchProvider = 17016;
inline constexpr int invalidUserToken = 17017;
inline constexpr int networkError = 17020;
inline constexpr int userTokenExpired = 17021;
inline constexpr int credentialAlreadyInUse = 17025;
inline constexpr int weakPassword = 17026;
inline constexpr int missingEmail = 17034;
}

// The code of an error string of the account service's REST answers ("INVALID_PASSWORD",
// "WEAK_PASSWORD : Password should be ..."); none for a string this table does not know.
// The one table of these strings.
std::optional<int> accountErrorCode(std::string_view serviceMessage);

// The sentence for an error code; "Could not sign in. Try again." for an unknown or no code.
std::string signInErrorMessage(std::optional<int> code);

}
