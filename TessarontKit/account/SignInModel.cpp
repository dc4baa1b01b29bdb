/*
 * Runs the sign-in screen around a single SignInForm. start marks the form busy, gives a worker a
 * copy of it, and replaces the form with the one the worker returns. Page, texts and message are
 * worked out from the form on each call and not stored. The operation has a scope of its own,
 * m_operation, apart from the frame's work, so cancel can drop it while the model lives on.
 */
#include "TessarontKit/account/SignInModel.h"

namespace tessaront {

namespace {

// The form's operations word every failure themselves; nothing reaches the frame's words.
Failure unexpected(const std::exception_ptr&) { return Failure::shown("Could not sign in. Try again."); }

}

std::shared_ptr<SignInModel> SignInModel::create(AuthService& auth, WorkContext context) {
    return std::shared_ptr<SignInModel>(new SignInModel(auth, context));
}

SignInModel::SignInModel(AuthService& auth, WorkContext context)
    : ModelFrame(context, &unexpected, {}), m_auth(auth), m_operation(context.queue, context.pool) {}

// After a link was sent both flags are true, so resetSent has to be tested first; otherwise the
// screen would stay on the reset page.
SignInModel::Page SignInModel::page() const {
    if (state().resetSent)
        return Page::checkEmail;
    if (state().resetting)
        return Page::reset;
    return Page::signIn;
}

std::string SignInModel::title() const {
    switch (page()) {
    case Page::checkEmail: return "Check your email";
    case Page::reset: return "Reset your password";
    case Page::signIn: break;
    }
    return "Sign in to Tessaront";
}

std::string SignInModel::subtitle() const {
    switch (page()) {
    case Page::checkEmail:
        return "If an account uses this email, we sent it a link to set a new password. The link works for one hour.";
    case Page::reset: return "Enter the email you sign in with. We'll send you a link to set a new password.";
    case Page::signIn: break;
    }
    return "Your crew keeps working on your products while you sleep. Sign in to see what needs you.";
}

// Missing setup outranks the form's error, since no operation can start then.
std::optional<std::string> SignInModel::message() const {
    if (!m_auth.isConfigured())
        return std::string(notSetUpMessage);
    return state().error;
}

bool SignInModel::enabled() const { return m_auth.isConfigured() && !state().busy; }

void SignInModel::setEmail(std::string email) {
    // Returning early keeps the message when a field only reports the value it already has.
    if (email == state().email)
        return;
    auto next = state();
    next.email = std::move(email);
    next.error.reset();
    update([&](SignInForm& form) { form = std::move(next); });
}

void SignInModel::setPassword(std::string password) {
    if (password == state().password)
        return;
    auto next = state();
    next.password = std::move(password);
    next.error.reset();
    update([&](SignInForm& form) { form = std::move(next); });
}

void SignInModel::submit() { start(Operation::submit); }
void SignInModel::signInWithApple() {
    if (refuseUnset(BrowserSignIn::apple, appleNotSetUp))
        return;
    start(Operation::apple);
}

void SignInModel::signInWithGoogle() {
    if (refuseUnset(BrowserSignIn::google, googleNotSetUp))
        return;
    start(Operation::google);
}

// False does not mean that the provider is set up. It is also returned when sign-in is
// unconfigured or busy, and start then refuses for the same reasons without a message.
bool SignInModel::refuseUnset(BrowserSignIn provider, std::string_view message) {
    if (!m_auth.isConfigured() || state().busy || m_auth.canSignInWith(provider))
        return false;
    // Said at once: a browser that can never answer would otherwise hold the screen.
    update([message](SignInForm& form) { form.error = std::string(message); });
    return true;
}
void SignInModel::sendReset() { start(Operation::reset); }

void SignInModel::switchMode() { update([](SignInForm& form) { form = form.switchingMode(); }); }
void SignInModel::openReset() { update([](SignInForm& form) { form = form.openingReset(); }); }
void SignInModel::leaveReset() { update([](SignInForm& form) { form = form.leavingReset(); }); }

void SignInModel::cancel() {
    if (!state().busy)
        return;
    // The operation is called off before the form is freed, so its late result cannot overwrite
    // what the person does next.
    m_operation.callOff();
    update([](SignInForm& form) {
        form.busy = false;
        form.waitingForBrowser = false;
    });
}

// The frame's reset does not know m_operation, so it is called off here first; otherwise its
// result could fill the emptied form again. endWork follows the same order.
void SignInModel::reset() {
    m_operation.callOff();
    ModelFrame::reset();
}

void SignInModel::endWork() {
    m_operation.callOff();
    ModelFrame::endWork();
}

void SignInModel::start(Operation operation) {
    // This check and the busy flag set just below are what keep operations to one at a time.
    if (!m_auth.isConfigured() || state().busy)
        return;
    bool browser = operation == Operation::apple || operation == Operation::google;
    update([browser](SignInForm& form) {
        form.busy = true;
        form.waitingForBrowser = browser;
        form.error.reset();
    });
    // Copied after the update, so the snapshot has busy set and no error. Each form operation
    // returns it with busy false.
    auto started = state();
    started.waitingForBrowser = false; // what the operation's result carries on from

    // The worker gets this pointer and the snapshot rather than the model, so it never reads the
    // state while the GUI thread changes it.
    AuthService* auth = &m_auth;
    // A browser sign-in waits for the person for minutes: on a thread of its own.
    auto lane = operation == Operation::apple || operation == Operation::google ? Lane::longWait : Lane::brief;
    // An earlier cancel, reset or endWork may have called the scope off, so each operation begins
    // with a renewed one.
    m_operation.renew();
    m_operation.run(
        [auth, started, operation](const CancellationToken& cancel) {
            switch (operation) {
            case Operation::submit: return started.submit(*auth, cancel);
            case Operation::apple: return started.runProvider([&] { auth->signInWithApple(cancel); });
            case Operation::google: return started.runProvider([&] { auth->signInWithGoogle(cancel); });
            // Leaves the switch for the return below it, which gives the lambda a result on every
            // path.
            case Operation::reset: break;
            }
            return started.sendReset(*auth, cancel);
        },
        [this, started](Outcome<SignInForm> outcome) {
            if (outcome.succeeded()) {
                // Replaces the form whole, including email and password as they were at the start.
                // Edits made in the meantime would be lost, which is why enabled() is false while
                // busy.
                update([&](SignInForm& form) { form = std::move(outcome.get()); });
                return;
            }
            // The form's operations turn every failure into a message; this is the last guard.
            auto failure = unexpected(outcome.error());
            update([&](SignInForm& form) {
                // Falls back to the snapshot, whose waitingForBrowser is already false, so only
                // busy and the error need setting.
                form = started;
                form.busy = false;
                form.error = failure.text();
            });
        },
        lane);
}

}
