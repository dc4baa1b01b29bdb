// The application's computer calls and the runner's pairing against the loopback fake cloud, over
// real HTTP: the code the application asks for pairs this computer, which the account then lists,
// seen by its heartbeats; removing it refuses its runner from then on.
#include "TessarontKit/computers/ComputerRepository.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "TessarontRunner/loop/Pairing.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::FakeCloud;

class ComputersCloudTest : public ::testing::Test {
protected:
    // The fake cloud takes just this one text as a user's token. The runner calls with a different
    // token, the one its pairing returns.
    ComputersCloudTest() {
        cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
    }

    // Each call builds a new client and transport, so successive calls share nothing but the
    // cloud. The lambda copies the token because it outlives the parameter, and it gives the same
    // text even when asked for a refresh, so a refused token stays refused.
    ComputerRepository repository(std::string token = "user-token") {
        return ComputerRepository(ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                          [token](TokenRefresh, const CancellationToken&) { return std::optional<std::string>(token); }));
    }

    FakeCloud cloud;
    HTTPClient client;
    MemorySecretStore secrets;
};

TEST_F(ComputersCloudTest, ThePairedComputerIsListedAndSeenUntilRemoved) {
    Runner other;
    // The space and the slash would break a path if sent as they are, which gives the removal
    // below something to prove.
    other.id = "desk 2/b";
    other.machineName = "Office desk";
    other.platform = RunnerPlatform::macos;
    other.pairedAt = "2026-01-01T00:00:00Z";
    cloud.addComputer(other);

    auto code = repository().createPairingCode();
    EXPECT_EQ(code.status, PairingCodeStatus::waiting);
    CredentialStore store(secrets);
    auto credentials = pairRunner(code.code, cloud.url(), "laptop", "linux", store, client, {});

    HTTPRunnerAPI runner(cloud.url(), credentials.token, client);
    runner.heartbeat(Heartbeat{"1.2.3", RunnerPlatform::linux, false,
                               std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}}},
                     {});
    auto listed = repository().list();
    ASSERT_EQ(listed.size(), 2u);
    // The order of the list is not relied on: with exactly two entries, the paired one is the
    // second whenever it is not the first. The size check before this keeps both indexes valid.
    auto& mine = listed[0].id == credentials.runnerId ? listed[0] : listed[1];
    EXPECT_EQ(mine.machineName, "laptop");
    EXPECT_EQ(mine.platform, RunnerPlatform::linux);
    EXPECT_TRUE(mine.lastSeenAt.has_value());
    EXPECT_EQ(mine.runnerVersion, "1.2.3");
    ASSERT_TRUE(mine.executors.has_value());
    EXPECT_EQ(mine.executors->size(), 1u);
    EXPECT_EQ(cloud.snapshot().heartbeats.at(credentials.runnerId), 1u);

    // A code pairs once.
    MemorySecretStore again;
    // A separate empty store keeps the first pairing's saved credentials out of it, so the refusal
    // comes from the used code.
    CredentialStore secondStore(again);
    EXPECT_THROW(pairRunner(code.code, cloud.url(), "laptop", "linux", secondStore, client, {}), PairingError);

    repository().remove(other.id); // sent as one encoded segment
    repository().remove(credentials.runnerId);
    EXPECT_TRUE(repository().list().empty());
    // The runner object still holds the token from its pairing; removing the entry is what makes
    // the cloud refuse it.
    EXPECT_THROW(runner.heartbeat(Heartbeat{"1.2.3", RunnerPlatform::linux, false, std::nullopt}, {}),
                 RunnerAPIError);
    EXPECT_TRUE(cloud.snapshot().refusals.size() == 2) << "the second pairing and the removed runner's heartbeat";
}

TEST_F(ComputersCloudTest, ComputerCallsNeedTheUsersToken) {
    EXPECT_THROW(repository("someone else").list(), ApiError);
    EXPECT_THROW(repository("someone else").createPairingCode(), ApiError);
    // A refused call must also leave nothing behind: no code was made for the wrong token.
    EXPECT_TRUE(cloud.snapshot().pairingCodes.empty());
}

}
}
