/*
 * Runs an account sheet's operation through ModelFrame and keeps the line that tells of its
 * failure. run() clears the old line and hands the work over with a stop of its own, cancel()
 * pulls that stop, and authWords() picks the words for an exception.
 */
#include "TessarontKit/account/AuthStep.h"

#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/app/Cancellation.h"

namespace tessaront {

namespace {

Failure authWords(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return Failure::quiet();
    } catch (const SignInError& failure) {
        return Failure::shown(std::string(failure.message()));
    } catch (...) {
    }
    return Failure::shown(std::string(AuthStep::couldNotSave));
}

}

std::shared_ptr<AuthStep> AuthStep::create(WorkContext context) {
    return std::shared_ptr<AuthStep>(new AuthStep(context));
}

AuthStep::AuthStep(WorkContext context) : ModelFrame(context, &authWords, {}) {}

void AuthStep::run(Operation operation, Done done) {
    update([](State& next) { next.work.error.reset(); });
    // A new source for each run: a cancelled one stays cancelled and would stop the next operation
    // at once.
    m_cancel = std::make_shared<CancellationSource>();
    Options options;
    options.lane = Lane::longWait;
    options.caller = m_cancel->token();
    perform([operation = std::move(operation)](const CancellationToken& cancel) { operation(cancel); },
            [](State&) {},
            std::move(done),
            options);
}

void AuthStep::refuse(std::string message) {
    update([&](State& next) { next.work.error = std::move(message); });
}

void AuthStep::cancel() {
    // Before the first run there is no source and nothing to stop.
    if (m_cancel)
        m_cancel->cancel();
}

}
