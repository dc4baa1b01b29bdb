// ProjectCalls: how every project call of a screen (projects, the project page, connections,
// the journal, the weekly summary) turns its failure into the words shown. A model runs the call
// through its ModelFrame with projectFailure as the frame's words: a signed-out answer runs the
// sign-out action, and every other failure is a message the screen shows unchanged.
#pragma once

#include "TessarontKit/app/ModelFrame.h"

#include <exception>
#include <string>
#include <string_view>

namespace tessaront::ProjectCalls {

inline constexpr std::string_view signedOut = "Signed out.";
inline constexpr std::string_view noConnection = "No connection. Check the network and try again.";
inline constexpr std::string_view checkFields = "Check the fields.";
inline constexpr std::string_view gone = "The project is gone.";
inline constexpr std::string_view notAnswering = "Tessaront is not answering. Try again.";

// The message of a failed project call: a known error code of the service's error body first
// (whatever the status), then by status, and "no connection" for what is no HTTP answer.
std::string errorText(const std::exception_ptr& error);
// The frame's words: signed out (with "Signed out." for the caller) and called off are routed,
// the rest shown as errorText.
Failure failure(const std::exception_ptr& error);

}
