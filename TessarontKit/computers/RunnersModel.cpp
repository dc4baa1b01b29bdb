#include "TessarontKit/computers/RunnersModel.h"

#include "TessarontKit/computers/ComputersText.h"
#include "TessarontKit/service/ServiceFailure.h"

#include <algorithm>

namespace tessaront {

namespace {

const ModelFrame<RunnersState>::Options toCaller{Lane::brief, FailureShown::toCaller};

}

std::shared_ptr<RunnersModel> RunnersModel::create(RunnerRepository repository, WorkContext context,
                                                   std::function<void()> onSignedOut) {
    return std::shared_ptr<RunnersModel>(new RunnersModel(std::move(repository), context, std::move(onSignedOut)));
}

RunnersModel::RunnersModel(RunnerRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &ComputersText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void RunnersModel::refresh(std::function<void()> done, CancellationToken caller) {
    auto options = toCaller;
    options.caller = std::move(caller);
    perform([repository = m_repository](const CancellationToken& cancel) { return repository.list(cancel); },
            [](State& next, std::vector<Runner>& runners) { next.runners = std::move(runners); },
            [done = std::move(done)](const Ended&) {
                if (done)
                    done();
            },
            options);
}

void RunnersModel::reset() { ModelFrame::reset(); }

std::optional<std::vector<std::string>> RunnersModel::computerIds() const {
    if (!state().runners)
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& runner : *state().runners)
        ids.push_back(runner.id);
    return ids;
}

void RunnersModel::createPairingCode(std::function<void(Outcome<PairingCode>)> done) {
    // The caller words the failure in its own place; only the sign-out is this model's.
    scope().run([repository = m_repository](const CancellationToken& cancel) { return repository.createPairingCode(cancel); },
                [this, done = std::move(done)](Outcome<PairingCode> outcome) {
                    if (!outcome.succeeded()) {
                        auto routed = ServiceFailure::routed(outcome.error());
                        if (routed && routed->route() == Failure::Route::signedOut && onSignedOut())
                            onSignedOut()();
                    }
                    done(std::move(outcome));
                });
}

void RunnersModel::removeStale(std::optional<std::string> previousId, std::optional<std::string> currentId,
                               std::function<void()> done) {
    auto finish = [&] {
        if (done)
            done();
    };
    if (!previousId || previousId == currentId || !state().runners) {
        finish();
        return;
    }
    const auto& listed = *state().runners;
    if (std::none_of(listed.begin(), listed.end(), [&](const Runner& runner) { return runner.id == *previousId; })) {
        finish();
        return;
    }
    perform([repository = m_repository, id = *previousId](const CancellationToken& cancel) { repository.remove(id, cancel); },
            [](State&) {},
            [this, done = std::move(done)](const Ended&) mutable { refresh(std::move(done)); }, toCaller);
}

}
