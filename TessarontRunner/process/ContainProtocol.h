// ContainProtocol: what the runner and the containment helper (tessaront-contain) say to each
// other over the helper's control socket. Header only, as the helper shares it.
#pragma once

#include <string_view>

namespace tessaront::ContainProtocol {

// The helper's end of the control socket.
inline constexpr int controlDescriptor = 3;

// What the runner asks, one byte each: a signal to everything the program started (the program
// included), or SIGKILL to all of it, again and again until nothing is left. The control socket's
// end asks for the kill too, so nothing outlives a runner that is gone.
inline constexpr char interrupt = 'i';
inline constexpr char terminate = 't';
inline constexpr char kill = 'k';

// What the helper tells, one line each, a word, a space and a decimal number: first "started" and
// the program's process id (also its group's), or "failed" and the errno of the failed start;
// then, when the program has ended, "exited" and its exit status or "signaled" and the signal.
inline constexpr std::string_view started = "started";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view exited = "exited";
inline constexpr std::string_view signaled = "signaled";

}
