#include "TessarontKit/account/SignInModel.h"

#include "TessarontKit/app/Worker.h"

namespace tessaront {

std::shared_ptr<SignInModel> SignInModel::create(AuthService& auth, Worker& worker) {
    return std::shared_ptr<SignInModel>(new SignInModel(auth, worker));
}

SignInModel::Page SignInModel::page() const {
    if (m_form.get().resetSent)
        return Page::checkEmail;
    if (m_form.get().resetting)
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

std::optional<std::string> SignInModel::message() const {
    if (!m_auth.isConfigured())
        return std::string(notSetUpMessage);
    return m_form.get().error;
}

bool SignInModel::enabled() const { return m_auth.isConfigured() && !m_form.get().busy; }

void SignInModel::setEmail(std::string email) {
    if (email == m_form.get().email)
        return;
    auto next = m_form.get();
    next.email = std::move(email);
    next.error.reset();
    m_form.set(std::move(next));
}

void SignInModel::setPassword(std::string password) {
    if (password == m_form.get().password)
        return;
    auto next = m_form.get();
    next.password = std::move(password);
    next.error.reset();
    m_form.set(std::move(next));
}

void SignInModel::submit() { start(Operation::submit); }
void SignInModel::signInWithApple() { start(Operation::apple); }
void SignInModel::signInWithGoogle() { start(Operation::google); }
void SignInModel::sendReset() { start(Operation::reset); }

void SignInModel::switchMode() { m_form.set(m_form.get().switchingMode()); }
void SignInModel::openReset() { m_form.set(m_form.get().openingReset()); }
void SignInModel::leaveReset() { m_form.set(m_form.get().leavingReset()); }

void SignInModel::start(Operation operation) {
    if (!m_auth.isConfigured() || m_form.get().busy)
        return;
    auto started = m_form.get();
    started.busy = true;
    started.error.reset();
    m_form.set(started);

    AuthService* auth = &m_auth;
    m_worker.run(
        weak_from_this(),
        [auth, started, operation](const CancellationToken& cancel) {
            switch (operation) {
            case Operation::submit: return started.submit(*auth, cancel);
            case Operation::apple: return started.runProvider([&] { auth->signInWithApple(cancel); });
            case Operation::google: return started.runProvider([&] { auth->signInWithGoogle(cancel); });
            case Operation::reset: break;
            }
            return started.sendReset(*auth, cancel);
        },
        [started](SignInModel& model, Outcome<SignInForm> outcome) {
            if (outcome.succeeded()) {
                model.m_form.set(std::move(outcome.get()));
                return;
            }
            // The form's operations turn every failure into a message; this is the last guard.
            auto failed = started;
            failed.busy = false;
            failed.error = "Could not sign in. Try again.";
            model.m_form.set(std::move(failed));
        });
}

}
