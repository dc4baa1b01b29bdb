// Escapees: the processes a run leaves behind after its child has ended. The runner becomes the
// reaper of its children's orphans, so a process that left the child's group (with setsid, say)
// comes back to the runner when its parent ends instead of running on unseen.
#pragma once

#include "foundation/time/MonotonicClock.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>

namespace tessaront::Escapees {

// Makes this process the reaper of the orphans its children leave; once per process, from the
// first run on. Does nothing where the system refuses.
void adoptOrphans();

// Ends the orphans this process inherited that belong to one run: those of the run's process
// group (ended already, waiting to be reaped) and those still running in the run's folder or
// one below it (a folder since removed included; a run without a folder has only its group). SIGTERM, then SIGKILL to what still runs after
// killDelay; every one of them is reaped.
void endOrphansOfRun(pid_t group, const std::filesystem::path& folder, std::chrono::milliseconds killDelay,
                     MonotonicClock& clock);

}
