#include "TessarontKit/computers/ConnectModel.h"

#include "TessarontKit/computers/LoginItem.h"
#include "contracts/Enumerations.h"
#include "foundation/Error.h"

#include <algorithm>

namespace tessaront {

namespace {

// The words of a failure as the message box shows them.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        return std::string(failure.message());
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Something went wrong. Try again.";
    }
}

}

std::shared_ptr<ConnectModel> ConnectModel::create(std::shared_ptr<RunnerHost> host, std::shared_ptr<RunnersModel> runners,
                                                   LoginItem& item, std::function<void()> onConnected) {
    return std::shared_ptr<ConnectModel>(new ConnectModel(std::move(host), std::move(runners), item, std::move(onConnected)));
}

ConnectModel::ConnectModel(std::shared_ptr<RunnerHost> host, std::shared_ptr<RunnersModel> runners, LoginItem& item,
                           std::function<void()> onConnected)
    : m_host(std::move(host)), m_runners(std::move(runners)), m_item(item), m_onConnected(std::move(onConnected)),
      m_state(State{false, std::nullopt, item.enabled()}) {}

Subscription ConnectModel::observe(std::function<void()> callback) {
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    auto own = m_state.observe([shared] { (*shared)(); });
    auto status = m_host->status().observe([shared] { (*shared)(); });
    auto listed = m_runners->runners().observe([shared] { (*shared)(); });
    auto keyring = m_host->keyringProblem().observe([shared] { (*shared)(); });
    auto all = std::make_shared<std::tuple<Subscription, Subscription, Subscription, Subscription>>(
        std::move(own), std::move(status), std::move(listed), std::move(keyring));
    return Subscription([all] { *all = {}; });
}

void ConnectModel::update(const std::function<void(State&)>& change) {
    auto next = state();
    change(next);
    m_state.set(std::move(next));
}

bool ConnectModel::isConnected() const {
    const auto& current = status();
    const auto& listed = m_runners->runners().get();
    if (!current || !current->paired || !current->runnerId || !listed)
        return false;
    return std::any_of(listed->begin(), listed->end(), [&](const Runner& runner) { return runner.id == *current->runnerId; });
}

std::string ConnectModel::buttonLabel() const {
    if (isConnected())
        return "Connected";
    if (state().busy)
        return "Connecting…";
    return "Connect this computer";
}

bool ConnectModel::buttonEnabled() const { return !state().busy && !isConnected(); }

std::string ConnectModel::message() const {
    if (state().error)
        return *state().error;
    // A keyring that cannot be read would leave the runner stopped without a word.
    if (const auto& problem = m_host->keyringProblem().get())
        return "The keyring could not be read: " + *problem;
    return std::string(note);
}

bool ConnectModel::messageIsError() const { return state().error || m_host->keyringProblem().get(); }

ConnectModel::ExecutorRow ConnectModel::executorRow(const ExecutorStatus& status) {
    bool codex = status.executor == Executor::codex;
    std::string title = codex ? "Codex" : "Claude Code";
    std::string command = codex ? "codex login" : "claude auth login";
    if (status.signedIn)
        return {title, "Installed and signed in", "Ready", ExecutorRow::Tone::success};
    if (status.installed)
        return {title, "Not signed in. Run " + command + " in a terminal.", "Not signed in", ExecutorRow::Tone::warning};
    return {title, "Not installed. Agents can use it once you install it.", "Not found", ExecutorRow::Tone::secondary};
}

void ConnectModel::appeared() { m_host->refreshStatus(); }

void ConnectModel::fail(const std::exception_ptr& error) {
    update([&](State& next) {
        next.busy = false;
        next.error = describe(error);
    });
}

void ConnectModel::connect() {
    if (!buttonEnabled())
        return;
    update([](State& next) {
        next.busy = true;
        next.error.reset();
    });
    auto previous = status() ? status()->runnerId : std::nullopt;
    // The steps hold the model strongly: the attempt finishes even if the screen goes away.
    auto self = shared_from_this();
    m_runners->createPairingCode([self, previous](Outcome<PairingCode> code) {
        if (!code.succeeded()) {
            self->fail(code.error());
            return;
        }
        self->m_host->pair(code.get().code, [self, previous](Outcome<void> paired) {
            if (!paired.succeeded()) {
                self->fail(paired.error());
                return;
            }
            self->m_host->start();
            self->m_runners->refresh([self, previous] {
                auto current = self->status() ? self->status()->runnerId : std::nullopt;
                self->m_runners->removeStale(previous, current, [self] {
                    if (self->m_onConnected)
                        self->m_onConnected();
                    self->update([](State& next) { next.busy = false; });
                });
            });
        });
    });
}

void ConnectModel::setOpenAtLogin(bool on) {
    std::optional<std::string> failure;
    try {
        if (on)
            m_item.enable();
        else
            m_item.disable();
    } catch (const std::exception&) {
        failure = describe(std::current_exception());
    }
    bool enabled = m_item.enabled();
    update([&](State& next) {
        if (failure)
            next.error = failure;
        next.openAtLogin = enabled;
    });
}

}
