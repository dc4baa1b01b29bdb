// What a test needs of the machine beyond the build (a D-Bus session with the keyring, a
// network namespace, an unprivileged user): a missing requirement skips the test on a
// developer's machine and fails it under CI=true, where every test must really run.
#pragma once

#include <string>

namespace tessaront::test {

// Whether a missing requirement fails instead of skipping (the environment holds CI=true).
bool requirementsEnforced();

// Skips the current test for want of what, or fails it under CI=true. Return right after it
// ("return test::missingRequirement(...);"); called in SetUp, the test's body does not run.
void missingRequirement(const std::string& what);

// Runs the current test again as the unprivileged user nobody (uid and gid 65534, no
// supplementary groups), with a temporary and home folder of its own, and checks that it ran
// there and passed. For a test that root would defeat (root reads every file); call it as root.
void rerunAsUnprivilegedUser();

}
