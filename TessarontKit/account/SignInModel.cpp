#include "TessarontKit/account/SignInModel.h"

namespace tessaront {

std::shared_ptr<SignInModel> SignInModel::create(AuthService& auth, Worker& worker) {
    return std::shared_ptr<SignInModel>(new SignInModel(auth, worker));
}

void SignInModel::setEmail(std::string email) {
    auto next = m_form.get();
    next.email = std::move(email);
    m_form.set(std::move(next));
}

void SignInModel::setPassword(std::string password) {
    auto next = m_form.get();
    next.password = std::move(password);
    m_form.set(std::move(next));
}

void SignInModel::run(std::function<SignInForm(const SignInForm&, AuthService&, const CancellationToken&)> operation) {
    if (m_form->busy)
        return;
    auto started = m_form.get();
    started.busy = true;
    m_form.set(started);
    AuthService* auth = &m_auth;
    m_worker.run(weak_from_this(),
                 [operation = std::move(operation), started, auth](const CancellationToken& cancel) {
                     return operation(started, *auth, cancel); // never throws: failures land in the form
                 },
                 [](SignInModel& model, Outcome<SignInForm> outcome) { model.m_form.set(std::move(outcome.get())); });
}

void SignInModel::submit() {
    run([](const SignInForm& form, AuthService& auth, const CancellationToken& cancel) { return form.submit(auth, cancel); });
}

void SignInModel::signInWithGoogle() {
    run([](const SignInForm& form, AuthService& auth, const CancellationToken& cancel) {
        return form.runProvider([&] { auth.signInWithGoogle(cancel); });
    });
}

void SignInModel::signInWithApple() {
    run([](const SignInForm& form, AuthService& auth, const CancellationToken& cancel) {
        return form.runProvider([&] { auth.signInWithApple(cancel); });
    });
}

void SignInModel::sendReset() {
    run([](const SignInForm& form, AuthService& auth, const CancellationToken& cancel) { return form.sendReset(auth, cancel); });
}

}
