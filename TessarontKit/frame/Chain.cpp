/*
 * Runs asynchronous steps in sequence: each continuation starts the step at the next index. The
 * continuations share one Run, which keeps the steps, done and the scope's token alive between
 * steps.
 */
#include "TessarontKit/frame/Chain.h"

namespace tessaront::Chain {

namespace {

struct Run {
    std::vector<Step> steps;
    std::function<void(std::exception_ptr)> done;
    CancellationToken scope;
};

void runFrom(const std::shared_ptr<Run>& run, std::size_t index) {
    // Checked before the end test, so a chain cancelled during its last step does not call done
    // either.
    if (run->scope.isCancelled())
        return;
    // An empty list gets here at index 0 and calls done at once.
    if (index == run->steps.size()) {
        if (run->done)
            run->done(nullptr);
        return;
    }
    // Each continuation counts once: a step that calls it twice cannot run the rest twice.
    auto called = std::make_shared<bool>(false);
    run->steps[index]([run, index, called](std::exception_ptr failure) {
        if (std::exchange(*called, true))
            return;
        if (failure) {
            if (!run->scope.isCancelled() && run->done)
                run->done(failure);
            return;
        }
        runFrom(run, index + 1);
    });
}

}

void run(WorkScope& scope, std::vector<Step> steps, std::function<void(std::exception_ptr)> done) {
    runFrom(std::make_shared<Run>(Run{std::move(steps), std::move(done), scope.token()}), 0);
}

}
