// AuthStep: the busy and error state behind one presentation of an account sheet (email, sign-in
// methods, password). It runs one operation of the account session on a worker, says the sheet
// is busy meanwhile, and turns a failure into at most one line for the sheet's footer: nothing for
// a cancelled operation, a SignInError's own sentence, "Could not save. Try again." otherwise.
// GUI thread only; every sheet presentation owns its own step.
#pragma once

#include "TessarontKit/app/ModelFrame.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

struct AuthStepState {
    WorkState work;

    bool busy() const { return work.busy(); }
    const std::optional<std::string>& error() const { return work.error; }
    friend bool operator==(const AuthStepState&, const AuthStepState&) = default;
};

class AuthStep : public ModelFrame<AuthStepState> {
public:
    using State = AuthStepState;
    using Operation = std::function<void(const CancellationToken&)>;

    static std::shared_ptr<AuthStep> create(WorkContext context);

    // Clears the line and runs operation; done hears how it ended (a failure's words are then in
    // the state). A browser sign-in can wait long, so it runs on the long lane.
    void run(Operation operation, Done done = {});
    // A problem found before any request (a check of the typed text): shown as the line.
    void refuse(std::string message);
    // Stops the operation under way (a browser sign-in the person gave up on); it ends as a
    // cancelled one, with no line.
    void cancel();

    static constexpr std::string_view couldNotSave = "Could not save. Try again.";

private:
    explicit AuthStep(WorkContext context);

    std::shared_ptr<CancellationSource> m_cancel; // the operation's own stop
};

}
