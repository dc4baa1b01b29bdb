/*
 * Checks CredentialStore against an in-memory secret store, looking at it from both sides: through
 * save, load and clear, and by reading or planting the raw text under it. One JSON text holds the
 * three credentials, and text that does not fit loads as nothing without being removed. Errors
 * thrown by the secret store have to reach the caller rather than look like missing credentials.
 */
#include "TessarontRunner/loop/CredentialStore.h"

#include "foundation/json/JSON.h"
#include "foundation/secrets/KeychainSecretStore.h"
#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// These two names must match what CredentialStore uses itself, since the tests reach the same item
// directly through the secret store.
constexpr const char* service = "org.valdimor.tessaront.runner";
constexpr const char* account = "runner";

TEST(CredentialStore, SavesLoadsAndClears) {
    MemorySecretStore secrets;
    CredentialStore store(secrets);
    EXPECT_EQ(store.load(), std::nullopt);

    // The token holds a quote, a backslash, a space and a two-byte UTF-8 character, so it only
    // survives the round trip if JSON escaping is undone exactly.
    Credentials first{"https://api.example.test/", "runner-1", "tok\"en\\1 \xC3\xA9"};
    Credentials second{"http://127.0.0.1:8080", "runner-2", "token-2"};
    store.save(first);
    EXPECT_EQ(store.load(), first);
    store.save(second);
    EXPECT_EQ(store.load(), second);

    store.clear();
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(secrets.read(service, account), std::nullopt);
    // Clearing when nothing is stored must not throw.
    store.clear();
}

TEST(CredentialStore, KeepsOneJSONItemWithExactlyTheThreeKeys) {
    MemorySecretStore secrets;
    CredentialStore(secrets).save({"https://api.example.test", "r", "t"});
    auto text = secrets.read(service, account);
    ASSERT_TRUE(text);
    auto json = parseJSON(*text);
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, JSON::object({{"apiUrl", "https://api.example.test"}, {"runnerId", "r"}, {"token", "t"}}));
}

TEST(CredentialStore, TextThatIsNotCredentialsLoadsAsNoneAndStays) {
    struct Case { const char* name; std::string stored; };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "runner token"},
        {"unclosed", R"({"apiUrl":"u","runnerId":"r","token":"t")"},
        {"null", "null"},
        {"array", R"(["u","r","t"])"},
        {"empty object", "{}"},
        {"token missing", R"({"apiUrl":"u","runnerId":"r"})"},
        {"token null", R"({"apiUrl":"u","runnerId":"r","token":null})"},
        {"token a number", R"({"apiUrl":"u","runnerId":"r","token":7})"},
        {"runner id an object", R"({"apiUrl":"u","runnerId":{},"token":"t"})"},
        {"keys in other capitals", R"({"apiURL":"u","runnerId":"r","token":"t"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySecretStore secrets;
        secrets.write(service, account, c.stored);
        EXPECT_EQ(CredentialStore(secrets).load(), std::nullopt);
        // A failed load leaves the item as it was; loading never cleans up.
        EXPECT_EQ(secrets.read(service, account), c.stored);
    }
}

TEST(CredentialStore, IgnoresKeysThatNameNoField) {
    MemorySecretStore secrets;
    secrets.write(service, account, R"({"token":"t","extra":[1],"runnerId":"r","apiUrl":"u"})");
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(CredentialStore(secrets).load(), (Credentials{"u", "r", "t"}));
}

// A keyring that is there but refuses every call.
class RefusingStore : public SecretStore {
public:
    std::optional<std::string> read(std::string_view, std::string_view) override { throw error(); }
    void write(std::string_view, std::string_view, std::string_view) override { throw error(); }
    bool remove(std::string_view, std::string_view) override { throw error(); }
    bool removeAll(std::string_view) override { throw error(); }

private:
    // Built afresh for each throw, so the tests can expect this same type from load, save and
    // clear.
    static KeychainSecretStore::KeychainError error() { return KeychainSecretStore::KeychainError(2); }
};

TEST(CredentialStore, PassesKeyringFailuresOn) {
    RefusingStore secrets;
    CredentialStore store(secrets);
    EXPECT_THROW((void)store.load(), KeychainSecretStore::KeychainError);
    EXPECT_THROW(store.save({"u", "r", "t"}), KeychainSecretStore::KeychainError);
    EXPECT_THROW(store.clear(), KeychainSecretStore::KeychainError);
}

}
}
