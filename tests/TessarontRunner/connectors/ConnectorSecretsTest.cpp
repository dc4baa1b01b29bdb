// Connection secret records: their stored form, new keys, allowed commands, damaged items, and
// two writers of one connection at once (in memory and in the real keyring).
#include "TessarontRunner/connectors/ConnectorSecrets.h"

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/secrets/KeychainSecretStore.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/Requirements.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// The tests use this name to look at and plant raw items behind the back of ConnectorSecrets, so
// it must equal the service name that class stores under; the account is the connection's id.
constexpr std::string_view service = "org.valdimor.tessaront.connector";

// Without names the key goes into the Authorization header with "Bearer " in front; a header given
// by name gets the key unchanged.
TEST(ConnectorSecret, ANewKeyGoesWhereItsNamesSayAndKeepsOnlyTheAllowedCommand)
{
    // Filled with an origin and tokens as well, so that the last row shows them being dropped
    // while the allowed command is carried over.
    ConnectorSecret previous;
    previous.allowedCommand = "abc";
    previous.origin = "https://api.example.com";
    previous.oauth = OAuthTokens{"https://mcp.example.com", std::nullopt, "https://auth.example.com/token", "client", std::nullopt,
                                 "access", "refresh", 1.7e12};
    struct Case {
        const char* name;
        std::optional<std::string> header;
        std::optional<std::string> env;
        std::optional<ConnectorSecret> previous;
        // The exact stored text, which also pins the order of the members and the omission of
        // absent fields.
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"no names", std::nullopt, std::nullopt, std::nullopt, R"({"header":"Authorization","value":"Bearer k-1"})"},
        {"a header", "X-Api-Key", std::nullopt, std::nullopt, R"({"header":"X-Api-Key","value":"k-1"})"},
        {"an environment variable", std::nullopt, "API_KEY", std::nullopt, R"({"env":"API_KEY","value":"k-1"})"},
        {"both names: the variable wins", "X-Api-Key", "API_KEY", std::nullopt, R"({"env":"API_KEY","value":"k-1"})"},
        {"after an allowed command with an origin and a sign-in", std::nullopt, std::nullopt, previous,
         R"({"header":"Authorization","value":"Bearer k-1","allowedCommand":"abc"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(ConnectorSecret::fromKey("k-1", c.header, c.env, c.previous)), c.stored);
    }
}

TEST(ConnectorSecrets, StoresOneCompactItemPerConnectionAndReadsItBack)
{
    MemorySecretStore store;
    ConnectorSecrets secrets(store);
    EXPECT_FALSE(secrets.read("c1"));

    ConnectorSecret secret = ConnectorSecret::fromKey("k", "X-Key", std::nullopt, std::nullopt);
    secret.origin = "https://api.example.com";
    // Some optional token fields are set and one is absent, and the number has a fraction, so the
    // equality check after reading back also covers these forms.
    secret.oauth = OAuthTokens{"https://mcp.example.com", "https://mcp.example.com/mcp", "https://auth.example.com/token",
                               "client-1", "shh", "access-1", std::nullopt, 1700000000123.5};
    secrets.write("c1", secret);
    EXPECT_EQ(secrets.read("c1"), secret);
    EXPECT_FALSE(secrets.read("c2"));
    auto stored = store.read(service, "c1");
    ASSERT_TRUE(stored);
    // None of the values written above contains a space or the word "null", so a match here could
    // only come from formatting or from an absent field written out.
    EXPECT_EQ(stored->find(' '), std::string::npos);
    EXPECT_EQ(stored->find("null"), std::string::npos);
}

// The record holds the SHA-256 of the trimmed command, not its text, so a check has to trim and
// hash the candidate in the same way.
TEST(ConnectorSecrets, AllowingACommandHashesItTrimmedAndKeepsTheOtherFields)
{
    MemorySecretStore store;
    ConnectorSecrets secrets(store);
    // A connection without a record gets a new one that holds nothing but the hash.
    secrets.allowCommand("fresh", "npx -y server");
    EXPECT_EQ(*store.read(service, "fresh"), R"({"allowedCommand":")" + sha256Hex("npx -y server") + "\"}");

    secrets.write("keyed", ConnectorSecret::fromKey("k", std::nullopt, "KEY", std::nullopt));
    secrets.allowCommand("keyed", "  npx -y server\n");
    auto keyed = secrets.read("keyed");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->env, "KEY");
    EXPECT_EQ(keyed->value, "k");
    EXPECT_EQ(keyed->allowedCommand, sha256Hex("npx -y server"));

    // Whitespace around the command makes no difference, but the two spaces inside "npx  -y
    // server" give another hash and the command is refused.
    const std::vector<std::pair<const char*, bool>> checks = {
        {"npx -y server", true}, {"\tnpx -y server  \n", true}, {"npx  -y server", false}, {"npx -y other", false}};
    for (const auto& [command, allowed] : checks) {
        SCOPED_TRACE(command);
        EXPECT_EQ(ConnectorSecrets::isAllowedCommand(keyed, command), allowed);
    }
    // Without a record no command counts as allowed.
    EXPECT_FALSE(ConnectorSecrets::isAllowedCommand(std::nullopt, "npx -y server"));
}

// A damaged item must not block its connection: it reads as absent, and the next change starts
// from an empty record.
TEST(ConnectorSecrets, AnItemThatIsNoRecordReadsAsNothingAndIsReplacedOnWrite)
{
    const std::vector<std::pair<const char*, const char*>> damaged = {
        {"not JSON", "secret text"},
        {"an array", R"(["header"])"},
        {"a field of the wrong type", R"({"header":7})"},
        {"tokens without an access token", R"({"oauth":{"resource":"r","tokenEndpoint":"t","clientId":"c"}})"},
    };
    for (const auto& [name, text] : damaged) {
        SCOPED_TRACE(name);
        MemorySecretStore store;
        store.write(service, "c", text);
        ConnectorSecrets secrets(store);
        EXPECT_FALSE(secrets.read("c"));
        secrets.allowCommand("c", "run");
        // Comparing the whole text shows that nothing of the damaged item is carried into the new
        // one.
        EXPECT_EQ(*store.read(service, "c"), R"({"allowedCommand":")" + sha256Hex("run") + "\"}");
    }

    MemorySecretStore store;
    // An unknown member and a null field don't count as damage: the first is ignored, the second
    // reads as absent, and the value is still found.
    store.write(service, "c", R"({"value":"v","future":{"x":1},"origin":null})");
    auto read = ConnectorSecrets(store).read("c");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value, "v");
    EXPECT_FALSE(read->origin);
}

// Holds the first read of a record until a second read has started, or a short while has
// passed: without the connection's lock both writers read the same old record.
class OverlappingReads final : public SecretStore {
public:
    // Keeps only a reference, so the wrapped store must outlive this object.
    explicit OverlappingReads(SecretStore& inner) : m_inner(inner) {}

    std::optional<std::string> read(std::string_view service, std::string_view account) override
    {
        {
            // Guards the counter only and is released before the inner store is read, so the two
            // reads can really overlap.
            std::unique_lock lock(m_mutex);
            ++m_reads;
            m_changed.notify_all();
            // Only the first reader waits. When the writers exclude each other, the second read
            // can't begin until the first writer is done, so the time limit is what lets the test
            // go on; without it the first reader would wait forever.
            if (m_reads == 1)
                m_changed.wait_until(lock, std::chrono::steady_clock::now() + 300ms, [&] { return m_reads > 1; });
        }
        return m_inner.read(service, account);
    }
    void write(std::string_view service, std::string_view account, std::string_view value) override
    {
        m_inner.write(service, account, value);
    }
    bool remove(std::string_view service, std::string_view account) override { return m_inner.remove(service, account); }
    bool removeAll(std::string_view service) override { return m_inner.removeAll(service); }

private:
    SecretStore& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reads = 0;
};

// Two writers change different fields of one record. If both started from the same old record, the
// later write would erase the other's field, and one of the checks at the end would fail.
void expectNoLostChange(SecretStore& store, const std::string& connection)
{
    OverlappingReads overlapping(store);
    ConnectorSecrets secrets(overlapping);
    {
        // Both threads are joined at the end of this scope, before the record is read.
        std::jthread binding([&] { secrets.update(connection, [](ConnectorSecret& s) { s.origin = "https://api.example.com"; }); });
        std::jthread allowing([&] { secrets.allowCommand(connection, "run server"); });
    }
    // Reads from the store itself, past the wrapper, to see what was finally stored.
    auto record = ConnectorSecrets(store).read(connection);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->origin, "https://api.example.com");
    EXPECT_EQ(record->allowedCommand, sha256Hex("run server"));
}

TEST(ConnectorSecrets, TwoWritersOfOneConnectionKeepBothChanges)
{
    MemorySecretStore store;
    expectNoLostChange(store, "c1");
}

TEST(ConnectorSecrets, TwoWritersKeepBothChangesInTheKeyring)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return test::missingRequirement("no D-Bus session; run under scripts/with-keyring.sh");
    KeychainSecretStore keyring;
    // The process id keeps test processes running at the same time from sharing one keyring item.
    const std::string connection = "connector-secrets-test-" + std::to_string(::getpid());
    // Clears an item that an earlier process with the same id may have left; usually there is
    // none, so the result is not checked.
    keyring.remove(service, connection);
    expectNoLostChange(keyring, connection);
    // Cleans up the real keyring and confirms that an item was there. A failed ASSERT in the
    // helper returns only from the helper, so this line is still reached.
    EXPECT_TRUE(keyring.remove(service, connection));
}

}
}
