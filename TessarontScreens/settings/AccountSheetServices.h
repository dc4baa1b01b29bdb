// AccountSheetServices: what the account sheets of the settings page (email, sign-in methods,
// password) use of the session: the published user and the operations, and the sheet's own step
// (a fresh one for each sheet shown).
#pragma once

#include "TessarontKit/account/AuthStep.h"
#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/frame/Observable.h"

#include <memory>
#include <optional>

namespace tessaront {

class AccountAuth;

struct AccountSheetServices {
    const Observable<std::optional<SignedInUser>>& user;
    AccountAuth& auth;
    std::shared_ptr<AuthStep> step;
};

}
