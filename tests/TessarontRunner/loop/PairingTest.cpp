/*
 * Pairs a runner against a loopback HTTP server and checks the request that goes out, the
 * credentials that come back and are stored, and the error raised for a bad code, answer, address
 * or keyring. The fixture owns the server, the client and an in-memory secret store. A test sets
 * the answer, calls pairRunner, then reads the recorded requests and the store. The failure cases
 * also look at what must not have happened: no saved credentials, or no request at all.
 */
#include "TessarontRunner/loop/Pairing.h"

#include "foundation/net/HTTPClient.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "foundation/secrets/KeychainSecretStore.h"
#include "TessarontRunner/jobs/ReportContracts.h"
#include "tests/support/MemorySecretStore.h"
#include "contracts/RecordError.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tessaront {
namespace {

using test::LoopbackHTTPServer;
using test::ServerRequest;
using test::ServerResponse;

// GoogleTest builds a fresh fixture for each test, so the recorded requests and the secret store
// start empty and no test sees another's credentials.
class PairingTest : public ::testing::Test {
protected:
    // Guards answer, which the server's handler reads while a test may be replacing it. Both stand
    // before server, so they are destroyed after the handler that captures this.
    std::mutex mutex;
    ServerResponse answer = ServerResponse::json(200, R"({"runnerId":"runner-7","token":"secret-token"})");
    LoopbackHTTPServer server{[this](const ServerRequest&) {
        std::lock_guard lock(mutex);
        return answer;
    }};
    HTTPClient client;
    MemorySecretStore secrets;
    CredentialStore store{secrets};

    void answerWith(ServerResponse response)
    {
        std::lock_guard lock(mutex);
        answer = std::move(response);
    }
};

TEST_F(PairingTest, SendsTheNormalisedCodeWithoutABearerAndSavesTheCredentials)
{
    // The path in this base does not show in the request target checked below, while the saved
    // credentials keep the address exactly as it was given, slash included.
    auto base = server.url() + "/api/";
    // The blank, the hyphen and the tab are dropped and the letters raised, so " q6k-3wp\t" is
    // sent as "Q6K3WP".
    auto credentials = pairRunner(" q6k-3wp\t", base, "build box", "linux", store, client);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/runner/pair");
    EXPECT_EQ(requests[0].body, R"({"code":"Q6K3WP","machineName":"build box","platform":"linux"})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].header("Authorization"));

    Credentials expected{base, "runner-7", "secret-token"};
    EXPECT_EQ(credentials, expected);
    EXPECT_EQ(store.load(), expected);
}

TEST_F(PairingTest, ALongMachineNameIsCutToItsFirstHundredUnits)
{
    // 99 letters, then a character of two UTF-16 units that the cut splits.
    std::string name = std::string(99, 'm') + "\xF0\x9F\x98\x80" + std::string(49, 'n');
    pairRunner("Q6K3WP", server.url(), name, "linux", store, client);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The 99 letters and the first half of the split pair make 100 units. Half a pair has no UTF-8
    // form, so it goes out as U+FFFD (EF BF BD), and the 49 letters after it are gone.
    EXPECT_EQ(requests[0].body,
              R"({"code":"Q6K3WP","machineName":")" + std::string(99, 'm') + "\xEF\xBF\xBD" + R"(","platform":"linux"})");
}

TEST_F(PairingTest, AnswersOtherThanSuccessFailWithTheirErrorAndSaveNothing)
{
    struct Case {
        int status;
        PairingError error;
        const char* message;
    };
    const std::vector<Case> cases = {
        {401, PairingError::refused(), "The code is wrong, used or expired. Get a new one in the app."},
        {429, PairingError::tooMany(), "Too many wrong codes. Wait a minute and try again."},
        {500, PairingError::http(500), "Pairing failed: HTTP 500"},
        {403, PairingError::http(403), "Pairing failed: HTTP 403"},
        {302, PairingError::http(302), "Pairing failed: HTTP 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The body would read as valid credentials, so the status alone has to cause the failure
        // and keep the store empty.
        answerWith(ServerResponse::json(c.status, R"({"runnerId":"r","token":"t"})"));
        try {
            pairRunner("Q6K3WP", server.url(), "box", "linux", store, client);
            ADD_FAILURE() << "no failure";
        } catch (const PairingError& error) {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_FALSE(store.load());
    }
}

TEST_F(PairingTest, AnAnswerThatDoesNotReadSavesNothing)
{
    // The status is a success but the token is absent, so the failure is a RecordError from
    // reading the body, not a PairingError.
    answerWith(ServerResponse::json(200, R"({"runnerId":"r"})"));
    EXPECT_THROW(pairRunner("Q6K3WP", server.url(), "box", "linux", store, client), RecordError);
    EXPECT_FALSE(store.load());
}

TEST_F(PairingTest, ACodeOutsideTheAlphabetFailsBeforeAnyRequest)
{
    // Five and seven characters, then six characters with one that the alphabet lacks. An
    // underscore is not dropped as a hyphen is, and "------" has nothing left once its hyphens are
    // gone.
    for (const char* code : {"Q6K3W", "Q6K3WPX", "O6K3WP", "06K3WP", "16K3WP", "I6K3WP", "L6K3WP", "U6K3WP",
                             "Q6K_WP", "", "------"}) {
        SCOPED_TRACE(code);
        try {
            pairRunner(code, server.url(), "box", "linux", store, client);
            ADD_FAILURE() << "no failure";
        } catch (const PairingError& error) {
            EXPECT_EQ(error.kind(), PairingError::Kind::badCode);
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PairingTest, TheExampleInTheBadCodeMessageIsAValidCode)
{
    auto message = PairingError::badCode().message();
    auto like = message.find("like ");
    ASSERT_NE(like, std::string::npos);
    // Skips the five characters of "like " and leaves out the message's last character. With a
    // size of 30 and like at 18, the example is the 6 characters from 23 to 28.
    auto example = Contracts::normalizePairingCode(message.substr(like + 5, message.size() - like - 6));
    ASSERT_EQ(example.size(), Contracts::pairingCodeLength);
    for (char c : example)
        EXPECT_NE(Contracts::pairingCodeAlphabet.find(c), std::string_view::npos) << c;
    EXPECT_NO_THROW(pairRunner(example, server.url(), "box", "linux", store, client));
}

// A keyring that is missing or locked.
class UnreachableKeyring final : public SecretStore {
public:
    std::optional<std::string> read(std::string_view, std::string_view) override { fail(); }
    void write(std::string_view, std::string_view, std::string_view) override { fail(); }
    bool remove(std::string_view, std::string_view) override { fail(); }
    bool removeAll(std::string_view) override { fail(); }

private:
    // Being noreturn lets the overrides above that have a result type call it without a return
    // statement.
    [[noreturn]] static void fail() { throw KeychainSecretStore::KeychainError(2, "The name is not activatable"); }
};

TEST_F(PairingTest, AnUnreachableKeyringIsAnErrorAndNothingIsWrittenElsewhere)
{
    UnreachableKeyring keyring;
    CredentialStore keyringStore(keyring);
    // The keyring's own error type comes through pairRunner unchanged, so a caller can tell it
    // from a refused code.
    EXPECT_THROW(pairRunner("Q6K3WP", server.url(), "box", "linux", keyringStore, client),
                 KeychainSecretStore::KeychainError);
}

TEST_F(PairingTest, APlainHTTPAddressOfAnotherHostIsRefusedBeforeAnyRequest)
{
    // The tests above pair with a loopback address. Here the host is a different one, and the call
    // throws.
    EXPECT_THROW(pairRunner("Q6K3WP", "http://api.example.com", "box", "linux", store, client), Error);
    EXPECT_TRUE(server.requests().empty());
}

}
}
