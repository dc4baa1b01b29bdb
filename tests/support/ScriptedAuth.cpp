/*
 * Each operation turns into one line of text and goes through record(), which logs it, waits while
 * calls are held and then runs the outcome. The test's thread steers this through the other
 * methods. Both sides share one mutex and one condition variable.
 */
#include "tests/support/ScriptedAuth.h"

namespace tessaront::test {

void ScriptedAuth::setOutcome(std::function<void()> outcome) {
    std::lock_guard lock(m_mutex);
    m_outcome = std::move(outcome);
}

void ScriptedAuth::hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void ScriptedAuth::release() {
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    // Both held calls and waitForCalls() sleep on this condition variable, so all are woken and
    // each tests its own condition.
    m_changed.notify_all();
}

std::vector<std::string> ScriptedAuth::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool ScriptedAuth::waitForCalls(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, std::chrono::steady_clock::now() + limit, [&] { return m_calls.size() >= count; });
}

void ScriptedAuth::record(std::string call) {
    std::function<void()> outcome;
    {
        std::unique_lock lock(m_mutex);
        m_calls.push_back(std::move(call));
        // Announced before the wait, so waitForCalls() can see a call that is still held.
        m_changed.notify_all();
        // A held call waits for the test; the bound keeps a broken test from hanging.
        m_changed.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(30), [&] { return !m_held; });
        // Copied after the wait, so an outcome set during a hold applies to the held call.
        outcome = m_outcome;
    }
    // Run without the lock, so an outcome may use this object, and what it throws reaches the
    // caller of the operation.
    outcome();
}

void ScriptedAuth::signIn(const std::string& email, const std::string& password, const CancellationToken&) {
    record("signIn " + email + " " + password);
}
void ScriptedAuth::createAccount(const std::string& email, const std::string& password, const CancellationToken&) {
    record("createAccount " + email + " " + password);
}
void ScriptedAuth::sendPasswordReset(const std::string& email, const CancellationToken&) { record("reset " + email); }
void ScriptedAuth::signInWithGoogle(const CancellationToken&) { record("google"); }
void ScriptedAuth::signInWithApple(const CancellationToken&) { record("apple"); }

}
