// The account of a desktop run: the fake cloud takes the user calls of whoever the account service
// emulator has signed in, and lists another computer of the account so the main view shows
// without pairing this one.
#pragma once

#include "contracts/RunnerRecords.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"

namespace tessaront::test {

// emulator outlives cloud's calls.
inline void acceptEmulatorTokens(FakeCloud& cloud, const AccountEmulator& emulator)
{
    cloud.setUserTokenCheck(
        [&emulator](const std::string& token) { return emulator.rest("lookup", {{"idToken", token}}).status == 200; });
}

inline void addOtherComputer(FakeCloud& cloud)
{
    Runner desk;
    desk.id = "runner-desk";
    desk.machineName = "studio-desk";
    desk.platform = RunnerPlatform::linux;
    cloud.addComputer(desk);
}

}
