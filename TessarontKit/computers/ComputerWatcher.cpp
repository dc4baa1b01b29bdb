/*
 * Watches an account's computer list for a newcomer by polling. check() makes one listing call and
 * folds the answer into the state: the first successful answer sets the baseline, and later ones
 * are compared with it. watch() chains those looks through timers on the model's scope, so at most
 * one look of a given watch is under way. The showing token is tested again at each stage, because
 * the screen may have gone while a call or a timer was pending.
 */
#include "TessarontKit/computers/ComputerWatcher.h"

#include "TessarontKit/service/ServiceFailure.h"

namespace tessaront {

namespace {

Failure watcherWords(const std::exception_ptr& error) {
    if (auto routed = ServiceFailure::routed(error))
        return *routed;
    if (ServiceFailure::httpStatus(error))
        return Failure::shown(std::string(ComputerWatcher::notAnswering));
    return Failure::shown(std::string(ComputerWatcher::noConnection));
}

}

std::shared_ptr<ComputerWatcher> ComputerWatcher::create(RunnerRepository repository, WorkContext context,
                                                         std::function<void()> onSignedOut) {
    return std::shared_ptr<ComputerWatcher>(new ComputerWatcher(std::move(repository), context, std::move(onSignedOut)));
}

ComputerWatcher::ComputerWatcher(RunnerRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &watcherWords, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void ComputerWatcher::check(Done done) {
    // The call captures a copy of the repository instead of this, so it does not reach into the
    // watcher while it runs.
    perform([repository = m_repository](const CancellationToken& cancel) { return repository.list(cancel); },
            [](State& next, std::vector<Runner>& runners) {
                std::set<std::string> ids;
                for (const auto& runner : runners)
                    ids.insert(runner.id);
                // An empty baseline still counts as known: after a first answer of no computers,
                // any id listed later means connected. The baseline is not replaced afterwards, so
                // with {a, b} known, an answer of {b, c} connects because of c, while the missing
                // a changes nothing.
                if (!next.known) {
                    next.known = std::move(ids);
                    return;
                }
                for (const auto& id : ids)
                    if (!next.known->contains(id))
                        next.connected = true;
            },
            std::move(done));
}

void ComputerWatcher::watch(CancellationToken showing, std::function<void()> onConnected) {
    if (showing.isCancelled())
        return;
    // The ending is ignored on purpose: a failed look leaves connected as it was and so leads to
    // another look.
    check([this, showing, onConnected = std::move(onConnected)](const Ended&) mutable {
        if (showing.isCancelled())
            return;
        if (state().connected) {
            scope().after(settleBeforeConnected, [showing, onConnected = std::move(onConnected)] {
                // Asked again because showing may have been called off during the 1.5 s wait.
                if (!showing.isCancelled() && onConnected)
                    onConnected();
            });
            return;
        }
        // The wait starts when a look has ended, so a slow call delays the next look and does not
        // overlap it.
        scope().after(std::chrono::duration_cast<std::chrono::milliseconds>(period),
                      [this, showing, onConnected = std::move(onConnected)]() mutable { watch(showing, std::move(onConnected)); });
    });
}

}
