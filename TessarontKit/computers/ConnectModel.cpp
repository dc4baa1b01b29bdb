/*
 * Drives the connection of this computer and mirrors what the host and the computers model report.
 * follow() copies their values into the state whenever either changes, so the screen needs to
 * observe only this model. connect() runs four steps in order: make a code, pair with it, start
 * the runner and reload the list, then remove the stale entry. A single final handler receives the
 * outcome, and either fail() or the success callbacks end the busy state. reset() drops a running
 * attempt by renewing the scope it runs in.
 */
#include "TessarontKit/computers/ConnectModel.h"

#include "TessarontKit/app/Chain.h"
#include "TessarontKit/computers/LoginItem.h"
#include "foundation/Error.h"
#include "foundation/ErrorText.h"

#include <algorithm>

namespace tessaront {

namespace {

// No pairing code was made: the computers model's words say why.
class CodeRefused : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "CodeRefused"; }
};

}

// The constructor is private, so make_shared cannot be used here. The model must be owned by a
// shared_ptr, because connect() calls shared_from_this().
std::shared_ptr<ConnectModel> ConnectModel::create(WorkContext context, std::shared_ptr<RunnerHost> host,
                                                   std::shared_ptr<RunnersModel> runners, LoginItem& item,
                                                   std::function<void()> onConnected) {
    return std::shared_ptr<ConnectModel>(
        new ConnectModel(context, std::move(host), std::move(runners), item, std::move(onConnected)));
}

ConnectModel::ConnectModel(WorkContext context, std::shared_ptr<RunnerHost> host, std::shared_ptr<RunnersModel> runners,
                           LoginItem& item, std::function<void()> onConnected)
    : ModelFrame(context, &ComputersText::failure, {}), m_host(std::move(host)), m_runners(std::move(runners)),
      m_item(item), m_onConnected(std::move(onConnected)) {
    // The observers capture a plain this; their subscriptions are kept as members so that they
    // last no longer than the model.
    m_subscriptions.push_back(m_host->status().observe([this] { follow(); }));
    m_subscriptions.push_back(m_host->keyringProblem().observe([this] { follow(); }));
    m_subscriptions.push_back(m_runners->observe([this] { follow(); }));
    update([&](State& next) { next.openAtLogin = item.enabled(); });
    follow();
}

void ConnectModel::follow() {
    update([this](State& next) {
        next.status = m_host->status().get();
        next.keyringProblem = m_host->keyringProblem().get();
        const auto& listed = m_runners->state().runners;
        const auto& current = next.status;
        // The tests run left to right and guard the dereferences after them. Any missing piece
        // gives false: paired as r2 while the loaded list holds only r1 is not connected until a
        // reload brings r2.
        next.connected = current && current->paired && current->runnerId && listed &&
                         std::any_of(listed->begin(), listed->end(),
                                     [&](const Runner& runner) { return runner.id == *current->runnerId; });
    });
}

std::string ConnectModel::buttonLabel() const {
    if (isConnected())
        return std::string(ComputersText::connected);
    if (state().busy)
        return std::string(ComputersText::connecting);
    return std::string(ComputersText::connect);
}

// connect() tests this as well, so a second press during an attempt starts nothing.
bool ConnectModel::buttonEnabled() const { return !state().busy && !isConnected(); }

std::string ConnectModel::message() const {
    if (state().error)
        return *state().error;
    // A keyring that cannot be read would leave the runner stopped without a word.
    if (state().keyringProblem)
        return ComputersText::keyringProblem(*state().keyringProblem);
    return std::string(ComputersText::note);
}

// Must match the first two cases of message(), or the plain note would be shown as an error.
bool ConnectModel::messageIsError() const { return state().error || state().keyringProblem; }

void ConnectModel::reset() {
    // The attempt's steps run in the model's scope: a new scope leaves them unfinished.
    scope().renew();
    // A default state also clears busy and the last error. The login switch is read again because
    // it belongs to the computer and not to the account, and follow() then refills the host's and
    // the list's part.
    State fresh;
    fresh.openAtLogin = m_item.enabled();
    // The base must be named here; an unqualified call would come back to this override.
    ModelFrame::reset(std::move(fresh));
    follow();
}

void ConnectModel::appeared(WorkScope& showing) { m_host->refreshStatus(showing.token()); }

// Clears busy on every failure, but puts up words only for one routed as shown; any other route
// leaves error as it is.
void ConnectModel::fail(const std::exception_ptr& error) {
    auto failure = ComputersText::failure(error);
    update([&](State& next) {
        next.busy = false;
        if (failure.route() == Failure::Route::shown)
            next.error = failure.text();
    });
}

void ConnectModel::connect(std::function<void()> connected) {
    if (!buttonEnabled())
        return;
    update([](State& next) {
        next.busy = true;
        next.error.reset();
    });
    // Copied before pairing, since the status may carry a new runner id by the time the last step
    // compares the two.
    auto previous = status() ? status()->runnerId : std::nullopt;
    // Shared by two steps that run at different times: the first fills it, the second redeems it.
    auto code = std::make_shared<std::string>();
    // The steps run in the model's own scope, not the showing's, and hold the model: the attempt
    // finishes even if the screen goes away meanwhile.
    auto self = shared_from_this();
    Chain::run(
        scope(),
        {
            [self, code](Chain::Next next) {
                self->m_runners->createPairingCode([code, next](const EndedWith<PairingCode>& made) {
                    // Without a code, the computers model's message becomes the error; without a
                    // message either, the attempt ends as cancelled.
                    if (!made.value)
                        return next(made.message ? std::make_exception_ptr(CodeRefused(*made.message))
                                                 : std::make_exception_ptr(CancelledError()));
                    *code = made.value->code;
                    next(nullptr);
                });
            },
            [self, code](Chain::Next next) {
                self->m_host->pair(*code, [next](Outcome<void> paired) { next(paired.succeeded() ? nullptr : paired.error()); });
            },
            [self](Chain::Next next) {
                self->m_host->start();
                // How the reload ended is not passed on: the computer is already paired, so a
                // failed reload must not turn the attempt into a failure. The same holds for the
                // removal in the next step.
                self->m_runners->refresh([next](const Ended&) { next(nullptr); });
            },
            [self, previous](Chain::Next next) {
                auto current = self->status() ? self->status()->runnerId : std::nullopt;
                self->m_runners->removeStale(previous, current, [next](const Ended&) { next(nullptr); });
            },
        },
        [self, connected = std::move(connected)](std::exception_ptr failure) {
            if (failure) {
                self->fail(failure);
                return;
            }
            // Runs while busy is still set, so the button stays disabled until this callback has
            // returned; the caller's own callback comes after busy is cleared.
            if (self->m_onConnected)
                self->m_onConnected();
            self->update([](State& next) { next.busy = false; });
            if (connected)
                connected();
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
        // The text has to be taken inside the handler, because current_exception() is null once it
        // is left.
        failure = errorText(std::current_exception());
    }
    // The item is asked again instead of trusting the request: if enabling fails and the entry is
    // still absent, the switch goes back to off.
    bool enabled = m_item.enabled();
    update([&](State& next) {
        if (failure)
            next.error = failure;
        next.openAtLogin = enabled;
    });
}

}
