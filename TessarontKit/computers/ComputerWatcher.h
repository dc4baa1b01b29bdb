// ComputerWatcher: the state behind the connect-a-computer screen shown on another device. It
// looks at the account's computers every 3 seconds: the first successful look records which
// computers exist, and a computer listed later that was not there then means connected (which
// stays). A failed look says so until the next one succeeds; a signed-out answer signs out.
// GUI thread only; the looks stop with the watcher.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/computers/RunnerRepository.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tessaront {

class RunnersModel;

struct WatcherState {
    bool connected = false;
    std::optional<std::set<std::string>> known;
    WorkState work; // work.error: the last failed look, cleared by a successful one

    friend bool operator==(const WatcherState&, const WatcherState&) = default;
};

class ComputerWatcher : public ModelFrame<WatcherState> {
public:
    using State = WatcherState;
    static constexpr std::chrono::seconds period{3};
    // How long "connected" shows before the screen moves on.
    static constexpr std::chrono::milliseconds settleBeforeConnected{1500};
    static constexpr std::string_view notAnswering = "Tessaront is not answering. Trying again…";
    static constexpr std::string_view noConnection = "No connection. Trying again…";

    static std::shared_ptr<ComputerWatcher> create(RunnerRepository repository, WorkContext context,
                                                   std::function<void()> onSignedOut);

    // One look; done hears how it ended (state().connected says what it found).
    void check(Done done = {});
    // Looks until a new computer is listed, the watcher goes or showing is called off; then, once
    // connected has shown for settleBeforeConnected (and showing still runs), onConnected once.
    void watch(CancellationToken showing, std::function<void()> onConnected);

private:
    ComputerWatcher(RunnerRepository repository, WorkContext context, std::function<void()> onSignedOut);

    RunnerRepository m_repository;
};

}
