// ServiceFailure: what every screen family's words have in common when a call of the cloud service
// fails: a signed-out answer goes to the sign-out action, a call that was called off shows nothing,
// and the rest is an HTTP status or no answer at all. Each family's table words the last two.
#pragma once

#include "TessarontKit/frame/ModelFrame.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace tessaront::ServiceFailure {

// The route of a signed-out or called-off failure; none for the others.
std::optional<Failure> routed(const std::exception_ptr& error);
// The status of the service's HTTP answer; none when the failure is no HTTP answer.
std::optional<std::int64_t> httpStatus(const std::exception_ptr& error);

}
