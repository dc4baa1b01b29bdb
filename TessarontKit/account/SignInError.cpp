/*
 * Translates the account service's error strings into sentences for the screen, in two steps.
 * accountErrorCode looks a string up in the table and gives a number, and signInErrorMessage turns
 * that number into text. Several strings may share a number and several numbers a sentence, so
 * neither step can be reversed. What is unknown at either step ends as the general sentence.
 */
#include "TessarontKit/account/SignInError.h"

#include "TessarontKit/account/SignInForm.h"

#include <array>
#include <utility>

namespace tessaront {

namespace {

// Each string as the account service's REST interface answers it (the emulator's answers are
// checked against this table by the tests).
constexpr std::array<std::pair<std::string_view, int>, 22> serviceCodes{{
    {"INVALID_LOGIN_CREDENTIALS", AccountErrorCode::invalidCredential},
    {"INVALID_IDP_RESPONSE", AccountErrorCode::invalidCredential},
    {"INVALID_PASSWORD", AccountErrorCode::wrongPassword},
    {"EMAIL_NOT_FOUND", AccountErrorCode::userNotFound},
    {"USER_NOT_FOUND", AccountErrorCode::userNotFound},
    {"USER_DISABLED", AccountErrorCode::userDisabled},
    {"EMAIL_EXISTS", AccountErrorCode::emailAlreadyInUse},
    {"INVALID_EMAIL", AccountErrorCode::invalidEmail},
    {"MISSING_EMAIL", AccountErrorCode::missingEmail},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", AccountErrorCode::tooManyRequests},
    {"NEED_CONFIRMATION", AccountErrorCode::accountExistsWithDifferentCredential},
    {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", AccountErrorCode::requiresRecentLogin},
    {"PROVIDER_ALREADY_LINKED", AccountErrorCode::providerAlreadyLinked},
    {"FEDERATED_USER_ID_ALREADY_LINKED", AccountErrorCode::credentialAlreadyInUse},
    {"NO_SUCH_PROVIDER", AccountErrorCode::noSuchProvider},
    {"INVALID_ID_TOKEN", AccountErrorCode::invalidUserToken},
    {"INVALID_REFRESH_TOKEN", AccountErrorCode::invalidUserToken},
    {"TOKEN_EXPIRED", AccountErrorCode::userTokenExpired},
    {"USER_TOKEN_EXPIRED", AccountErrorCode::userTokenExpired},
    {"WEAK_PASSWORD", AccountErrorCode::weakPassword},
    {"OPERATION_NOT_ALLOWED", AccountErrorCode::operationNotAllowed},
    {"PASSWORD_LOGIN_DISABLED", AccountErrorCode::operationNotAllowed},
}};

}

// For "WEAK_PASSWORD : Password should be ..." the search stops at the space at index 13, and the
// 13 characters before it match the table and give 17026.
std::optional<int> accountErrorCode(std::string_view serviceMessage) {
    // The code is the leading run of capitals and underscores; a detail may follow.
    auto end = serviceMessage.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    // When nothing follows the code, end is npos and substr takes the whole string. An empty
    // message gives an empty code, which matches no entry.
    auto code = serviceMessage.substr(0, end);
    // The whole code must match, not a prefix. The array's declared size has to equal its number
    // of entries: a spare slot would hold an empty text with the value 0, and an empty message
    // would then match it.
    for (const auto& [text, value] : serviceCodes)
        if (text == code)
            return value;
    return std::nullopt;
}

std::string signInErrorMessage(std::optional<int> code) {
    using namespace AccountErrorCode;
    if (!code)
        return "Could not sign in. Try again.";
    switch (*code) {
    // An unknown email and a wrong password read the same, so this sentence does not tell which of
    // the two was at fault.
    case invalidCredential:
    case wrongPassword:
    case userNotFound:
        return "The email or password is wrong.";
    case userDisabled:
        return "This account is turned off.";
    case emailAlreadyInUse:
        return "This email already has an account. Sign in instead.";
    case invalidEmail:
        return "Enter an email address.";
    case tooManyRequests:
        return "Too many attempts. Wait a few minutes and try again.";
    case accountExistsWithDifferentCredential:
        return "This email signs in another way. Use the method you used before.";
    case requiresRecentLogin:
        return "For your safety, sign out, sign in again and repeat.";
    case providerAlreadyLinked:
    case credentialAlreadyInUse:
        return "This sign-in already belongs to another Tessaront account.";
    // No string in the table maps to this code, so it reaches the switch only when a caller passes
    // it directly.
    case networkError:
        return "No connection. Check the network and try again.";
    case weakPassword:
        // Takes the number from SignInForm, whose own check words the same sentence, so the two
        // stay in step.
        return "Use at least " + std::to_string(SignInForm::minimumPasswordLength) + " characters for the password.";
    // Known codes without a sentence of their own, such as operationNotAllowed or
    // userTokenExpired, end here too.
    default:
        return "Could not sign in. Try again.";
    }
}

}
