// The runner card: its five blocks and their words over kind, status, this computer's keys and
// sign-in and what they hold; the card's own state through a sign-in, an allowed command and a
// saved key (a saved key drops the shown sign-in); and the command made visible before allowing.
#include "TessarontKit/connections/RunnerCard.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"
#include "tests/TessarontKit/connections/FakeConnectorKeys.h"
#include "tests/support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::connector;

// Checks the card in two layers: first the plain functions that choose the block, the words and
// the visible form of a command, then RunnerCardModel on top of fake keys. The model's work runs
// through the harness, so a test starts an action, calls settle() and only then reads the outcome;
// what it reads before settle() is what the action changed at once. The refresh callback adds the
// connector's id to a list, which shows when the page was asked to reload and when it was not.
const std::string commandSource = "npx -y @acme/mcp";
const std::string urlSource = "https://mcp.acme.test/mcp";

TEST(RunnerCardTest, BlocksAndTheirWords) {
    using B = RunnerCardBlock;
    struct Case {
        std::string name;
        ConnectorKind kind;
        std::string source;
        ConnectorStatus status;
        RunnerCardFacts facts;
        B block;
        std::string header;
        bool commandRows, keyForm, envField;
        std::optional<std::string> elsewhereTitle;
    };
    // These two differ only in their first two flags, and the rows named "elsewhere" use the
    // second. The remaining flags start out false in both.
    RunnerCardFacts here{true, true, false, false, false};
    RunnerCardFacts away{false, false, false, false, false};
    // Takes the facts by value, so each row gets its own copy and the two bases stay as they are.
    auto with = [](RunnerCardFacts f, bool allowed, bool hasKey, bool signedIn) {
        f.allowed = allowed;
        f.hasKey = hasKey;
        f.signedIn = signedIn;
        return f;
    };
    // The rows fix which condition wins. The signIn status comes before the facts: a connection
    // with a key and a sign-in still gets signInHere. A sign-in gives the signedIn block while
    // pending, but after a failure the card falls back to statusAndKeys with the key form. A
    // pending address without a key is connecting; with a key it is statusAndKeys. A status
    // outside the known list, such as "paused", is treated like pending.
    const Case cases[] = {
        {"sign in here", ConnectorKind::mcp, urlSource, ConnectorStatus::signIn, with(here, false, true, true), B::signInHere,
         "Sign in to Billing", false, false, false, {}},
        {"sign in elsewhere", ConnectorKind::mcp, urlSource, ConnectorStatus::signIn, away, B::signInElsewhere,
         "Sign in on Mira", false, false, false, {}},
        {"signed in, pending", ConnectorKind::mcp, urlSource, ConnectorStatus::pending, with(here, false, false, true),
         B::signedIn, "Mira reads the tools", false, false, false, {}},
        {"signed in but failed", ConnectorKind::mcp, urlSource, ConnectorStatus::failed, with(here, false, false, true),
         B::statusAndKeys, "", false, true, false, {}},
        {"url server connecting", ConnectorKind::mcp, urlSource, ConnectorStatus::pending, here, B::connecting,
         "Mira reads the tools", false, false, false, {}},
        {"url server with a key", ConnectorKind::mcp, urlSource, ConnectorStatus::pending, with(here, false, true, false),
         B::statusAndKeys, "Mira reads the tools", false, true, false, {}},
        {"capital scheme is an address", ConnectorKind::mcp, "HTTPS://x/mcp", ConnectorStatus::pending, here,
         B::connecting, "Mira reads the tools", false, false, false, {}},
        {"rest pending here", ConnectorKind::rest, "https://api/openapi.json", ConnectorStatus::pending, here,
         B::statusAndKeys, "Mira reads the schema", false, true, false, {}},
        {"command here", ConnectorKind::mcp, commandSource, ConnectorStatus::pending, here, B::statusAndKeys,
         "Mira starts this server", true, true, true, {}},
        {"command elsewhere", ConnectorKind::mcp, commandSource, ConnectorStatus::pending, away, B::statusAndKeys,
         "Mira reads the tools", false, false, false, "Allow the command"},
        {"rest elsewhere", ConnectorKind::graphql, "schema.graphql", ConnectorStatus::pending, away, B::statusAndKeys,
         "Mira reads the schema", false, false, false, "If the API needs a key"},
        {"unlisted status, url", ConnectorKind::mcp, urlSource, ConnectorStatus("paused"), here, B::connecting,
         "Mira reads the tools", false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = connector("c1", c.kind, c.source, c.status);
        EXPECT_EQ(runnerCardBlock(made, c.facts), c.block);
        auto text = runnerCardText(made, "Mira", c.facts, false);
        EXPECT_EQ(text.header, c.header);
        EXPECT_EQ(text.commandRows, c.commandRows);
        EXPECT_EQ(text.keyForm, c.keyForm);
        EXPECT_EQ(text.envField, c.envField);
        EXPECT_EQ(text.elsewhereTitle, c.elsewhereTitle);
        // The search is a case-sensitive substring match, so a line containing "Machine" would
        // fail too.
        for (const auto& line : text.lines)
            EXPECT_EQ(line.text.find("Mac"), std::string::npos) << line.text;
    }

    // A failed connector without a message still gets a first line, in the danger tone; once a
    // message is set, it takes the place of that stock sentence.
    auto failed = connector("c1", ConnectorKind::rest, "https://a", ConnectorStatus::failed);
    auto text = runnerCardText(failed, "Mira", here, false);
    EXPECT_EQ(text.failureTitle, "The runner could not read the tools");
    // Stops the test here if the count is wrong, because the next checks index into the lines.
    ASSERT_EQ(text.lines.size(), 2u);
    EXPECT_EQ(text.lines[0].text, "No reason was given.");
    EXPECT_EQ(text.lines[0].tone, RunnerCardText::Tone::danger);
    failed.message = "HTTP 500";
    EXPECT_EQ(runnerCardText(failed, "Mira", here, false).lines[0].text, "HTTP 500");

    auto waiting = connector("c1", ConnectorKind::mcp, urlSource, ConnectorStatus::signIn);
    // The last argument says that a sign-in is running, and it alone switches the button's words.
    EXPECT_EQ(runnerCardText(waiting, "Mira", here, true).signInButton, "Waiting for the browser\u2026");
    EXPECT_EQ(runnerCardText(waiting, "Mira", here, false).signInButton, "Sign in to Billing");
}

TEST(RunnerCardTest, TheCommandIsShownWithWhatWouldHideMadeVisible) {
    struct Case {
        std::string command, shown;
    };
    const Case cases[] = {
        {"npx -y server", "npx -y server"},
        {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {"rm \x1b[2K -rf", "rm \\x1B[2K -rf"},
        {"echo safe \u202Egnp.exe", "echo safe \\u{202E}gnp.exe"},
        {"a\u200Bb\u2066c\u2069", "a\\u{200B}b\\u{2066}c\\u{2069}"},
        {"caf\u00E9 \\ back", "caf\u00E9 \\\\ back"},
        {std::string("bad \xff byte"), "bad \\xFF byte"},
        {"\u00ADsoft", "\\u{00AD}soft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(visibleCommand(c.command), c.shown);
    }
}

// Gives each test a model wired to fake keys and a list of refreshed ids. Both are members of this
// class and are destroyed before the harness base, so work that uses them has to be settled before
// a test ends.
class RunnerCardModelTest : public ::testing::Test, protected test::ModelHarness {
protected:
    // The same fake serves as the key store and as the sign-in. For a card shown on another
    // computer both pointers are null, and the model has to manage without them.
    std::shared_ptr<RunnerCardModel> card(Connector shown, bool thisComputer = true) {
        return RunnerCardModel::make({queue, pool}, std::move(shown), thisComputer ? &keys : nullptr,
                                     thisComputer ? &keys : nullptr,
                                     [this](const Connector& c) { refreshed.push_back(c.id); });
    }
    test::FakeConnectorKeys keys;
    std::vector<std::string> refreshed;
};

TEST_F(RunnerCardModelTest, ReadsOnceThenChangesOnlyByItsOwnActions) {
    keys.allowed.insert("c1");
    keys.keys.insert("c1");
    auto model = card(connector("c1", ConnectorKind::mcp, commandSource, ConnectorStatus::pending));
    model->load();
    // load() only starts the reading; the answers reach the state during settle().
    EXPECT_FALSE(model->state().loaded);
    settle();
    EXPECT_TRUE(model->state().loaded);
    EXPECT_TRUE(model->state().allowed);
    EXPECT_TRUE(model->state().hasKey);
    // The store is emptied behind the model's back. The state keeps the answer from its first
    // read, so hasKey stays true.
    keys.keys.clear();
    settle();
    EXPECT_TRUE(model->state().hasKey) << "no second read";

    // The fake still allows "c1", but this card was given no keys, so it loads without seeing
    // that.
    auto away = card(connector("c1", ConnectorKind::mcp, commandSource), false);
    away->load();
    settle();
    EXPECT_FALSE(away->state().allowed);
    EXPECT_FALSE(away->facts().keys);
}

TEST_F(RunnerCardModelTest, SavingAKeyClearsTheKeyShowsSavedAndDropsTheShownSignIn) {
    keys.signedIn.insert("c1");
    auto model = card(connector("c1", ConnectorKind::mcp, urlSource, ConnectorStatus::failed));
    model->load();
    settle();
    EXPECT_TRUE(model->state().signedIn);
    model->editForm({"sk-1", "X-Api-Key", ""});
    model->saveKey();
    settle();
    ASSERT_EQ(keys.saved.size(), 1u);
    EXPECT_EQ(keys.saved[0].second.header, "X-Api-Key");
    // Only the secret is cleared after saving; the header stays in the form.
    EXPECT_EQ(model->state().form.key, "");
    EXPECT_EQ(model->state().form.header, "X-Api-Key");
    EXPECT_TRUE(model->state().hasKey);
    EXPECT_FALSE(model->state().signedIn);
    EXPECT_EQ(model->state().saved, std::string(RunnerCardWords::saved));
    EXPECT_EQ(refreshed, std::vector<std::string>{"c1"});
    // Back to pending, the card no longer claims a sign-in: block E with the key saved.
    model->setConnector(connector("c1", ConnectorKind::mcp, urlSource, ConnectorStatus::pending));
    EXPECT_EQ(runnerCardBlock(model->connector(), model->facts()), RunnerCardBlock::statusAndKeys);

    // After a failed save the typed key stays in the form for another try, the earlier saved text
    // remains beside the error, and no refresh is requested.
    keys.failNext = "The keyring is locked.";
    model->editForm({"sk-2", "X-Api-Key", ""});
    model->saveKey();
    settle();
    EXPECT_EQ(model->state().error, "The keyring is locked.");
    EXPECT_EQ(model->state().form.key, "sk-2");
    EXPECT_EQ(model->state().saved, std::string(RunnerCardWords::saved));
    EXPECT_EQ(refreshed.size(), 1u);

    // The space makes the header name invalid. failNext was used up by the save before, so a call
    // reaching the fake would have been recorded; the count staying at one shows the model refused
    // the form itself.
    model->editForm({"sk-3", "Bad Header", ""});
    model->saveKey();
    settle();
    EXPECT_EQ(keys.saved.size(), 1u) << "a refused form is not sent";
}

TEST_F(RunnerCardModelTest, AllowingKeepsAnEarlierErrorAndSignInRefreshesOnSuccessOnly) {
    auto model = card(connector("c1", ConnectorKind::mcp, commandSource, ConnectorStatus::pending));
    keys.failNext = "No keyring.";
    // Works without a load() beforehand.
    model->allowCommand();
    settle();
    EXPECT_EQ(model->state().error, "No keyring.");
    EXPECT_FALSE(model->state().allowed);
    model->allowCommand();
    settle();
    EXPECT_TRUE(model->state().allowed);
    // The second attempt succeeds, but allowing a command does not clear an error already shown.
    // signIn behaves differently, as checked further down.
    EXPECT_EQ(model->state().error, "No keyring.");
    // The fake throws before recording, so only the successful attempt is listed, and only that
    // one caused a refresh.
    EXPECT_EQ(keys.allowedCommands, std::vector<std::string>{commandSource});
    EXPECT_EQ(refreshed, std::vector<std::string>{"c1"});

    auto signing = card(connector("c2", ConnectorKind::mcp, urlSource, ConnectorStatus::signIn));
    keys.failNext = "The sign-in was cancelled.";
    signing->signIn();
    EXPECT_TRUE(signing->state().signingIn);
    // signingIn is set as soon as signIn() is called, before any work has run, and that makes this
    // second call do nothing.
    signing->signIn();
    settle();
    EXPECT_EQ(keys.signIns.size(), 1u) << "one sign-in at a time";
    EXPECT_FALSE(signing->state().signingIn);
    EXPECT_EQ(signing->state().error, "The sign-in was cancelled.");
    signing->signIn();
    // Checked before settle(): a new sign-in clears the old error when it starts, not when it
    // succeeds.
    EXPECT_FALSE(signing->state().error);
    settle();
    EXPECT_TRUE(signing->state().signedIn);
    // "c2" appears once although two sign-ins ran for it, because the failed one asked for no
    // refresh.
    EXPECT_EQ(refreshed, (std::vector<std::string>{"c1", "c2"}));

    // A sign-in that ends after its card went away still asks the page to refresh.
    auto gone = card(connector("c3", ConnectorKind::mcp, urlSource, ConnectorStatus::signIn));
    gone->signIn();
    // Drops the test's only reference while the sign-in is still under way, so the refresh cannot
    // depend on the card being held.
    gone.reset();
    settle();
    EXPECT_EQ(refreshed.back(), "c3");
}

}
}
