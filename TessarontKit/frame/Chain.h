// Chain: calls that run one after another, each step on the GUI thread starting its own work
// and calling its continuation once when it has ended. The first failure skips the rest and
// reaches done; a chain whose scope was called off stops quietly between steps.
#pragma once

#include "TessarontKit/frame/WorkScope.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tessaront::Chain {

// A step's continuation: no failure to go on, a failure to stop.
using Next = std::function<void(std::exception_ptr failure)>;
using Step = std::function<void(Next next)>;

// Runs steps in order within scope; done(failure) after the last step, or after the first that
// failed (none when every step succeeded).
void run(WorkScope& scope, std::vector<Step> steps, std::function<void(std::exception_ptr)> done);

}
