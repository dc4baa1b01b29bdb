// RunnersModel: the account's computers for the screens, on the GUI thread. The list is absent
// until the first load and after a reset; a failed load keeps what was there and shows nothing.
// A result that started before a reset (a sign-out) is dropped, so one account's computers never
// show in the next account's model.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/computers/RunnerRepository.h"
#include "TessarontKit/hosting/RunnerHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

struct RunnersState {
    std::optional<std::vector<Runner>> runners;
    WorkState work;

    // Loaded and holding no computer (not loaded counts as not empty).
    bool isEmpty() const { return runners && runners->empty(); }
    friend bool operator==(const RunnersState&, const RunnersState&) = default;
};

class RunnersModel : public ModelFrame<RunnersState>, public AccountComputers {
public:
    using State = RunnersState;

    static std::shared_ptr<RunnersModel> create(RunnerRepository repository, WorkContext context,
                                                std::function<void()> onSignedOut);

    bool isEmpty() const { return state().isEmpty(); }

    // Reloads the list; done (when given) hears how it ended once the answer was applied. A
    // signed-out answer runs the signed-out action. caller (one showing of a view) calls the load
    // off when that showing ends first. Only the latest load applies.
    void refresh(Done done = {}, CancellationToken caller = {});
    void reload(std::function<void()> done) override;
    std::optional<std::vector<std::string>> computerIds() const override;
    // Forgets the list; answers of calls made before are dropped.
    void reset() override;
    // A new code for this account, or the failure's words (none for a sign-out, whose action
    // runs first).
    void createPairingCode(DoneWith<PairingCode> done);
    // Removes this computer's entry of an earlier pairing from the account, when a new pairing
    // replaced it and the loaded list still holds it; then reloads. done hears the reload's end,
    // or a success at once when there is nothing to remove.
    void removeStale(std::optional<std::string> previousId, std::optional<std::string> currentId, Done done = {});

private:
    RunnersModel(RunnerRepository repository, WorkContext context, std::function<void()> onSignedOut);

    RunnerRepository m_repository;
};

}
