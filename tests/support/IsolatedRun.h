// Running a test again inside a fresh network namespace holding nothing but loopback, as the
// unprivileged user nobody with a throw-away home: how the tests run real programs that might
// otherwise reach the internet (the agent tools). The re-run is the first process of a PID
// namespace of its own, so nothing it started outlives it.
#pragma once

#include <filesystem>
#include <string>

namespace tessaront::test {

// True inside the re-run.
bool inIsolatedNetwork();
// The re-run's throw-away home (owned by nobody); empty outside it.
std::filesystem::path isolatedHome();
// Makes the re-run's home this process's: HOME, TMPDIR (its tmp/), XDG_CONFIG_HOME, and PATH with
// the pinned node first (the agent tools are node scripts). Returns the home.
std::filesystem::path enterIsolatedHome();
// Runs the current test again in the namespace and checks that it ran there and passed; skips
// (fails under CI=true) without root, unshare, setpriv or ip. homePrefix names the home folder.
void runIsolated(const std::string& homePrefix);
// Checks that nothing but loopback can be reached and that the test runs without privileges.
void expectIsolation();

}
