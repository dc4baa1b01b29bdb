// ScreenModel: what the service graph does to every screen model alike, whatever its state: a
// sign-out empties it and the quit ends its work. The graph keeps one list of them, so neither
// can forget a model.
#pragma once

namespace tessaront {

class ScreenModel {
public:
    virtual ~ScreenModel() = default;

    // Back to what a fresh model shows: nothing of the account that was signed in stays. Work
    // still under way ends without touching the new state.
    virtual void reset() = 0;
    // Calls off every operation of the model for good: nothing more starts or applies (the quit).
    virtual void endWork() = 0;

protected:
    ScreenModel() = default;
    ScreenModel(const ScreenModel&) = delete;
    ScreenModel& operator=(const ScreenModel&) = delete;
};

}
