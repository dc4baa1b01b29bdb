// The behaviour every SecretStore shares, run against the memory store and the real keyring.
#include "foundation/secrets/KeychainSecretStore.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/Requirements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <unistd.h>

namespace tessaront {
namespace {

enum class Op { write, read, remove };

// One call and what it must give: for read the value (none: no item), for remove whether an item
// went away.
struct Step {
    Op op;
    std::string service;
    std::string account;
    // A write step must carry a value, since run dereferences it. A remove step ignores it, so the
    // table passes {} there to reach the last field.
    std::optional<std::string> value = std::nullopt;
    bool removed = false;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Each case expects its names to hold nothing at the start, and "s"/"a" comes back in many of
// them, so the cases work only because run removes what it used. In the case that writes twice,
// the second remove must return false: a duplicate item left by the second write would still be
// there to remove.
const Case cases[] = {
    {"reading a missing item gives none", {{Op::read, "s", "a", std::nullopt}}},
    {"a written value reads back", {{Op::write, "s", "a", "v1"}, {Op::read, "s", "a", "v1"}}},
    {"writing twice keeps one item with the second value",
     {{Op::write, "s", "a", "first"},
      {Op::write, "s", "a", "second"},
      {Op::read, "s", "a", "second"},
      {Op::remove, "s", "a", {}, true},
      {Op::read, "s", "a", std::nullopt},
      {Op::remove, "s", "a", {}, false}}},
    {"removing a missing item returns false", {{Op::remove, "s", "a", {}, false}}},
    {"a removed item is gone",
     {{Op::write, "s", "a", "v"}, {Op::remove, "s", "a", {}, true}, {Op::read, "s", "a", std::nullopt}}},
    {"unicode and control characters round trip",
     {{Op::write, "s", "a", "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x80\xAE\ttab\nline \"q\" \\"},
      {Op::read, "s", "a", "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x80\xAE\ttab\nline \"q\" \\"}}},
    {"an empty value is a value", {{Op::write, "s", "a", ""}, {Op::read, "s", "a", ""}}},
    {"a long value round trips", {{Op::write, "s", "a", std::string(20000, 'x')}, {Op::read, "s", "a", std::string(20000, 'x')}}},
    {"services are kept apart",
     {{Op::write, "s1", "a", "one"},
      {Op::write, "s2", "a", "two"},
      {Op::read, "s1", "a", "one"},
      {Op::read, "s2", "a", "two"},
      {Op::remove, "s1", "a", {}, true},
      {Op::read, "s2", "a", "two"},
      {Op::read, "s1", "a", std::nullopt}}},
    {"accounts are kept apart",
     {{Op::write, "s", "a1", "one"},
      {Op::write, "s", "a2", "two"},
      {Op::read, "s", "a1", "one"},
      {Op::remove, "s", "a2", {}, true},
      {Op::read, "s", "a1", "one"},
      {Op::read, "s", "a2", std::nullopt}}},
    {"a prefix of a name is another name",
     {{Op::write, "s", "account", "long"}, {Op::read, "s", "acc", std::nullopt}, {Op::read, "se", "account", std::nullopt}}},
    {"unicode names",
     {{Op::write, "servic\xC3\xA9", "\xF0\x9F\x98\x80", "v"},
      {Op::read, "servic\xC3\xA9", "\xF0\x9F\x98\x80", "v"},
      {Op::read, "service", "\xF0\x9F\x98\x80", std::nullopt}}},
};

// The store comes from a function, so listing the parameters constructs none; SetUp calls make
// only once the keyring requirement is met.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<SecretStore>()> make;
    bool needsKeyring;
};

class SecretStoreContract : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // Leaving here keeps m_store null. The memory kind never asks for the session bus, so its
        // run needs no keyring.
        if (GetParam().needsKeyring && !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            return test::missingRequirement("no D-Bus session; run under scripts/with-keyring.sh");
        m_store = GetParam().make();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp ended early, and then there is no store to
        // clean.
        if (!m_store)
            return;
        // If a store call throws, run is left before its own cleanup; this pass still removes the
        // names noted up to then.
        for (const auto& [service, account] : m_used)
            m_store->remove(service, account);
    }

    // Names of this run only, so a keyring shared with anything else is never touched.
    std::string service(const std::string& name) {
        // In process 4242 the name "s1" becomes one ending in ".4242.s1", so two runs at the same
        // time don't see each other's items.
        return "org.valdimor.tessaront.test." + std::to_string(getpid()) + "." + name;
    }

    void run(const Case& c) {
        for (const auto& step : c.steps) {
            auto s = service(step.service);
            // Noted before the call, so an item is still cleaned up if the call stores it and then
            // fails.
            m_used.insert({s, step.account});
            switch (step.op) {
            case Op::write:
                m_store->write(s, step.account, *step.value);
                break;
            case Op::read:
                // Both sides are optionals, so a missing item (none) and an empty value ("")
                // compare as different. EXPECT lets the later steps and the cleanup run after a
                // mismatch.
                EXPECT_EQ(m_store->read(s, step.account), step.value) << step.service << "/" << step.account;
                break;
            case Op::remove:
                EXPECT_EQ(m_store->remove(s, step.account), step.removed) << step.service << "/" << step.account;
                break;
            }
        }
        // Gives the next case an empty start. The set is not cleared, so names of earlier cases
        // are removed again, which only returns false.
        for (const auto& [s, account] : m_used)
            m_store->remove(s, account);
    }

    std::unique_ptr<SecretStore> m_store;
    std::set<std::pair<std::string, std::string>> m_used;
};

TEST_P(SecretStoreContract, FollowsTheSharedRules) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

// The last argument turns each kind's name into the test's suffix, as in ".../memory". GoogleTest
// wants these unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, SecretStoreContract,
    testing::Values(StoreKind{"memory", [] { return std::make_unique<MemorySecretStore>(); }, false},
                    StoreKind{"keyring", [] { return std::make_unique<KeychainSecretStore>(); }, true}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

}
}
