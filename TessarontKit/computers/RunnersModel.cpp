#include "TessarontKit/computers/RunnersModel.h"

#include "TessarontKit/app/Worker.h"
#include "TessarontKit/service/ApiError.h"

#include <algorithm>

namespace tessaront {

std::shared_ptr<RunnersModel> RunnersModel::create(RunnerRepository repository, Worker& worker,
                                                   std::function<void()> onSignedOut) {
    return std::shared_ptr<RunnersModel>(new RunnersModel(std::move(repository), worker, std::move(onSignedOut)));
}

bool RunnersModel::handleSignedOut(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& failure) {
        if (failure.kind() == ApiError::Kind::signedOut) {
            if (m_onSignedOut)
                m_onSignedOut();
            return true;
        }
    } catch (...) {
    }
    return false;
}

void RunnersModel::refresh(std::function<void()> done) {
    auto repository = m_repository;
    auto generation = m_generation;
    m_worker.run(
        weak_from_this(), [repository](const CancellationToken& cancel) { return repository.list(cancel); },
        [generation, done = std::move(done)](RunnersModel& model, Outcome<std::vector<Runner>> outcome) {
            if (generation == model.m_generation) {
                if (outcome.succeeded())
                    model.m_runners.set(std::move(outcome.get()));
                else
                    model.handleSignedOut(outcome.error());
            }
            if (done)
                done();
        });
}

void RunnersModel::reset() {
    ++m_generation;
    m_runners.set(std::nullopt);
}

void RunnersModel::createPairingCode(std::function<void(Outcome<PairingCode>)> done) {
    auto repository = m_repository;
    m_worker.run(
        weak_from_this(), [repository](const CancellationToken& cancel) { return repository.createPairingCode(cancel); },
        [done = std::move(done)](RunnersModel& model, Outcome<PairingCode> outcome) {
            if (!outcome.succeeded())
                model.handleSignedOut(outcome.error());
            done(std::move(outcome));
        });
}

void RunnersModel::removeStale(std::optional<std::string> previousId, std::optional<std::string> currentId,
                               std::function<void()> done) {
    auto finish = [&] {
        if (done)
            done();
    };
    if (!previousId || previousId == currentId || !m_runners.get()) {
        finish();
        return;
    }
    const auto& listed = *m_runners.get();
    if (std::none_of(listed.begin(), listed.end(), [&](const Runner& runner) { return runner.id == *previousId; })) {
        finish();
        return;
    }
    auto repository = m_repository;
    m_worker.run(
        weak_from_this(),
        [repository, id = *previousId](const CancellationToken& cancel) { repository.remove(id, cancel); },
        [done = std::move(done)](RunnersModel& model, Outcome<void> outcome) mutable {
            if (!outcome.succeeded())
                model.handleSignedOut(outcome.error());
            model.refresh(std::move(done));
        });
}

}
