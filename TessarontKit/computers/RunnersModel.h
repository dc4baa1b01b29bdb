// RunnersModel: the account's computers for the screens, on the GUI thread. The list is absent
// until the first load and after a reset; a failed load keeps what was there. Calls run on the
// worker, and a result that started before a reset (a sign-out) is dropped, so one account's
// computers never show in the next account's model.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/Outcome.h"
#include "TessarontKit/computers/RunnerRepository.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class Worker;

class RunnersModel : public std::enable_shared_from_this<RunnersModel> {
public:
    using Runners = std::optional<std::vector<Runner>>;

    static std::shared_ptr<RunnersModel> create(RunnerRepository repository, Worker& worker,
                                                std::function<void()> onSignedOut);

    const Observable<Runners>& runners() const { return m_runners; }
    // Loaded and holding no computer (not loaded counts as not empty).
    bool isEmpty() const { return m_runners.get() && m_runners.get()->empty(); }

    // Reloads the list; done (when given) runs on the GUI thread after the answer was applied,
    // also when it failed. A signed-out answer runs the signed-out action.
    void refresh(std::function<void()> done = {});
    // Forgets the list; answers of calls made before are dropped.
    void reset();
    // A new code for this account, or the failure; a signed-out answer runs the signed-out
    // action first.
    void createPairingCode(std::function<void(Outcome<PairingCode>)> done);
    // Removes this computer's entry of an earlier pairing from the account, when a new pairing
    // replaced it and the loaded list still holds it; then reloads. done runs when all is over.
    void removeStale(std::optional<std::string> previousId, std::optional<std::string> currentId,
                     std::function<void()> done = {});

private:
    RunnersModel(RunnerRepository repository, Worker& worker, std::function<void()> onSignedOut)
        : m_repository(std::move(repository)), m_worker(worker), m_onSignedOut(std::move(onSignedOut)) {}

    // Runs onSignedOut when error is the signed-out error; true then.
    bool handleSignedOut(const std::exception_ptr& error);

    RunnerRepository m_repository;
    Worker& m_worker;
    std::function<void()> m_onSignedOut;
    Observable<Runners> m_runners;
    std::uint64_t m_generation = 0; // moves at every reset
};

}
