/*
 * Runs the reads and the removal of the account's computers as ModelFrame work and keeps the last
 * loaded list in the model's state. reload and the end of a removal both go through refresh, so
 * the list is filled in one place. A removal first outdates the reads under the same key, then
 * asks for a new one.
 */
#include "TessarontKit/computers/RunnersModel.h"

#include "TessarontKit/computers/ComputersText.h"

#include <algorithm>

namespace tessaront {

namespace {

// The account's computers: the loads read them, a removal outdates the loads under way.
constexpr ReadKey computersData = "computers";

}

std::shared_ptr<RunnersModel> RunnersModel::create(RunnerRepository repository, WorkContext context,
                                                   std::function<void()> onSignedOut) {
    // The constructor is private, which std::make_shared could not reach, so the object is made
    // with new here.
    return std::shared_ptr<RunnersModel>(new RunnersModel(std::move(repository), context, std::move(onSignedOut)));
}

RunnersModel::RunnersModel(RunnerRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &ComputersText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void RunnersModel::refresh(Done done, CancellationToken caller) {
    performRead(computersData, [repository = m_repository](const CancellationToken& cancel) { return repository.list(cancel); },
                [](State& next, std::vector<Runner>& runners) { next.runners = std::move(runners); },
                std::move(done), Options::toCaller(std::move(caller)));
}

void RunnersModel::reload(std::function<void()> done) {
    // How the load ended is dropped, since this caller only waits for the end. An empty done is
    // skipped because calling an empty std::function throws.
    refresh([done = std::move(done)](const Ended&) {
        if (done)
            done();
    });
}

void RunnersModel::reset() { ModelFrame::reset(); }

std::optional<std::vector<std::string>> RunnersModel::computerIds() const {
    // None means not loaded yet; an account without computers gives an empty vector instead.
    if (!state().runners)
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& runner : *state().runners)
        ids.push_back(runner.id);
    return ids;
}

void RunnersModel::createPairingCode(DoneWith<PairingCode> done) {
    // The caller shows the failure in its own place; only the sign-out is this model's.
    performFor([repository = m_repository](const CancellationToken& cancel) { return repository.createPairingCode(cancel); },
               std::move(done), Options::toCaller());
}

void RunnersModel::removeStale(std::optional<std::string> previousId, std::optional<std::string> currentId, Done done) {
    auto finish = [&] {
        if (done)
            done({true});
    };
    // Without an earlier id, with the same id in both, or without a loaded list there is nothing
    // to remove. An absent currentId does not stop the removal.
    if (!previousId || previousId == currentId || !state().runners) {
        finish();
        return;
    }
    const auto& listed = *state().runners;
    if (std::none_of(listed.begin(), listed.end(), [&](const Runner& runner) { return runner.id == *previousId; })) {
        finish();
        return;
    }
    // The work holds its own copies of the repository and the id, as the parameters are gone once
    // this call returns. The last step ignores how the removal ended and passes done on to the
    // reload.
    perform([repository = m_repository, id = *previousId](const CancellationToken& cancel) { repository.remove(id, cancel); },
            [this](State&) { outdate(computersData); },
            [this, done = std::move(done)](const Ended&) mutable { refresh(std::move(done)); }, Options::toCaller());
}

}
