// The connection texts by kind, status and mode, the tool groups and badges, and the forms with
// the header rule and the refusals of what cannot travel in a header or an environment.
#include "TessarontKit/connections/ConnectionForms.h"
#include "TessarontKit/connections/ConnectionText.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace ConnectionText;
using test::connector;
using test::tool;

// Checks functions that turn connection records and typed form fields into words, colours, choices
// and settings, with no network or queue involved. Most tests walk a table and put the row into
// the failure output with SCOPED_TRACE. Kinds, modes, states and statuses can hold raw values the
// program does not know, so several tables include one, such as soap or ask_twice, and pin its
// fallback. The form tests follow typed text from the raw fields through trimming to the verdict
// on whether it can be sent and to the values that are sent.
TEST(ConnectionTextTest, KindTexts) {
    struct Case {
        ConnectorKind kind;
        std::string title, chip, label, note, hint, placeholderPath;
    };
    // The last row is an unknown kind: its raw value serves as both title and chip, the label
    // becomes Source, the hint is the one REST has, and the note and placeholder stay empty.
    const Case cases[] = {
        {ConnectorKind::mcp, "MCP server", "MCP", "Server", "Tools come from the server",
         "A URL, or the command that starts it on Mira", "/mcp"},
        {ConnectorKind::rest, "REST API", "REST", "OpenAPI schema", "From an OpenAPI schema",
         "A URL, or a file path on Mira", "/openapi.json"},
        {ConnectorKind::graphql, "GraphQL API", "GraphQL", "GraphQL endpoint or schema", "From the GraphQL schema",
         "The endpoint URL, or a schema file on Mira", "/graphql"},
        {ConnectorKind("soap"), "soap", "soap", "Source", "", "A URL, or a file path on Mira", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.rawValue());
        EXPECT_EQ(kindTitle(c.kind), c.title);
        EXPECT_EQ(kindChip(c.kind), c.chip);
        EXPECT_EQ(sourceLabel(c.kind), c.label);
        EXPECT_EQ(sourceNote(c.kind), c.note);
        EXPECT_EQ(sourceHint(c.kind, "Mira"), c.hint);
        auto placeholder = sourcePlaceholder(c.kind);
        if (c.placeholderPath.empty()) {
            EXPECT_EQ(placeholder, "");
        } else {
            EXPECT_TRUE(placeholder.starts_with("https://") && placeholder.ends_with(".example.com" + c.placeholderPath))
                << placeholder;
        }
    }
}

TEST(ConnectionTextTest, ModeLabelsTonesAndChoices) {
    EXPECT_EQ(modeLabel(ToolMode::alwaysAllow), "Always allowed");
    EXPECT_EQ(modeLabel(ToolMode::needsApproval), "Needs approval");
    EXPECT_EQ(modeLabel(ToolMode::blocked), "Blocked");
    // An unknown mode reads as needing approval, in its label and in its tone below, so it is not
    // presented as allowed.
    EXPECT_EQ(modeLabel(ToolMode("ask_twice")), "Needs approval");
    EXPECT_EQ(modeTone(ToolMode::alwaysAllow), Tone::success);
    EXPECT_EQ(modeTone(ToolMode::blocked), Tone::danger);
    EXPECT_EQ(modeTone(ToolMode("ask_twice")), Tone::warning);
    // The order is part of the expectation, from the most permissive mode to the strictest.
    EXPECT_EQ(modeChoices(), (std::vector<ToolMode>{ToolMode::alwaysAllow, ToolMode::needsApproval, ToolMode::blocked}));
}

TEST(ConnectionTextTest, StatusTextSummaryAndColourByKindAndStatus) {
    // Two lists of different length bring out singular and plural: one tool gives "1 tool", and
    // two on a REST connection give "2 operations".
    auto two = std::vector{tool("a", ToolGroup::readOnly), tool("b", ToolGroup::write)};
    auto one = std::vector{tool("a", ToolGroup::readOnly)};
    struct Case {
        ConnectorKind kind;
        ConnectorStatus status;
        std::vector<ConnectorToolPolicy> tools;
        // Without a value the summary of a ready connection ends after the kind, with no refresh
        // time.
        std::optional<std::string> refreshedAt;
        // Names the computer that a pending connection waits for; without it the text says "your
        // computer".
        std::optional<std::string> computer;
        std::string status_, summary;
        Tone tone;
    };
    // Pending, sign-in and failed each have their own text, and a failed connection shows it even
    // though it still has two tools. The unknown status "later" reads like ready. MCP connections
    // count tools, the other kinds count operations.
    const Case cases[] = {
        {ConnectorKind::mcp, ConnectorStatus::pending, {}, {}, "Mira", "Reading tools\u2026",
         "MCP server \u00B7 waiting for Mira to read the tools", Tone::warning},
        {ConnectorKind::rest, ConnectorStatus::pending, {}, {}, {}, "Reading tools\u2026",
         "REST API \u00B7 waiting for your computer to read the schema", Tone::warning},
        {ConnectorKind("soap"), ConnectorStatus::pending, {}, {}, {}, "Reading tools\u2026",
         "soap \u00B7 waiting for your computer to read the schema", Tone::warning},
        {ConnectorKind::mcp, ConnectorStatus::signIn, {}, {}, {}, "Sign in needed",
         "MCP server \u00B7 waiting for you to sign in", Tone::warning},
        {ConnectorKind::graphql, ConnectorStatus::failed, two, {}, {}, "Could not read tools",
         "GraphQL API \u00B7 could not read the tools", Tone::danger},
        {ConnectorKind::mcp, ConnectorStatus::ready, {}, {}, {}, "0 tools", "MCP server", Tone::success},
        // As long ago as the other times of the page; the date only when it reads as no time.
        {ConnectorKind::mcp, ConnectorStatus::ready, one, "2026-03-04T05:06:07Z", {}, "1 tool",
         "MCP server \u00B7 tools refreshed 1 min ago", Tone::success},
        {ConnectorKind::mcp, ConnectorStatus::ready, one, "2026-02-20T05:06:07Z", {}, "1 tool",
         "MCP server \u00B7 tools refreshed 20 Feb", Tone::success},
        {ConnectorKind::rest, ConnectorStatus::ready, two, "2026", {}, "2 operations",
         "REST API \u00B7 tools refreshed 2026", Tone::success},
        {ConnectorKind::graphql, ConnectorStatus("later"), one, {}, {}, "1 operation", "GraphQL API", Tone::success},
        {ConnectorKind("soap"), ConnectorStatus::ready, {}, {}, {}, "0 operations", "soap", Tone::success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.rawValue() + " " + c.status.rawValue());
        auto made = connector("c", c.kind, "https://x", c.status, c.tools);
        made.refreshedAt = c.refreshedAt;
        EXPECT_EQ(statusText(made), c.status_);
        // A fixed present and zone keep the wording free of the machine's clock. From 05:06:07 to
        // 05:07:30 is 83 seconds, hence "1 min ago"; 20 February is far enough back to show as a
        // date; "2026" is no full timestamp and is printed as it stands.
        EXPECT_EQ(summary(made, c.computer, *parseTimestamp("2026-03-04T05:07:30Z"), *date::locate_zone("UTC")), c.summary);
        EXPECT_EQ(statusTone(made), c.tone);
    }
}

// The two groups are interleaved on purpose, so the lists show that filtering keeps the
// connection's order. Tool x belongs to neither list, since its group is admin. A tool counts as
// unconfirmed in any state other than confirmed, which is why w3 with the unknown state "moved" is
// listed.
TEST(ConnectionTextTest, GroupsKeepTheConnectionsOrderAndPendingToolsAreTheUnconfirmed) {
    auto made = connector("c", ConnectorKind::mcp, "https://x", ConnectorStatus::ready,
                          {tool("w1", ToolGroup::write, ToolState::new_), tool("r1", ToolGroup::readOnly),
                           tool("w2", ToolGroup::write), tool("x", ToolGroup("admin"), ToolState::new_),
                           tool("w3", ToolGroup::write, ToolState("moved")), tool("r2", ToolGroup::readOnly, ToolState::changed)});
    // Two different modes, so that a mix-up of the groups would show. The unknown group admin gets
    // the write group's mode.
    made.groups = {ToolMode::blocked, ToolMode::alwaysAllow};
    auto names = [](const std::vector<ConnectorToolPolicy>& tools) {
        std::vector<std::string> out;
        for (const auto& each : tools)
            out.push_back(each.name);
        return out;
    };
    EXPECT_EQ(names(groupTools(made, ToolGroup::readOnly)), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(names(groupTools(made, ToolGroup::write)), (std::vector<std::string>{"w1", "w2", "w3"}));
    EXPECT_EQ(names(groupToolsToConfirm(made, ToolGroup::readOnly)), (std::vector<std::string>{"r2"}));
    EXPECT_EQ(names(groupToolsToConfirm(made, ToolGroup::write)), (std::vector<std::string>{"w1", "w3"}));
    EXPECT_EQ(groupMode(made, ToolGroup::readOnly), ToolMode::blocked);
    EXPECT_EQ(groupMode(made, ToolGroup::write), ToolMode::alwaysAllow);
    EXPECT_EQ(groupMode(made, ToolGroup("admin")), ToolMode::alwaysAllow);
}

// A new or changed tool shows its confirm badge even when it also carries a risk. The risk badge
// appears only when the tool's effective mode is always allow; with needs approval the same risk
// shows none. The unknown state "odd" has to be confirmed but has no badge text of its own, so its
// risk shows instead.
TEST(ConnectionTextTest, BadgesAndConfirmation) {
    struct Case {
        ToolState state;
        bool risk;
        ToolMode effective;
        std::optional<std::string> badge;
        bool needsConfirm;
    };
    const Case cases[] = {
        {ToolState::new_, true, ToolMode::alwaysAllow, "New \u00B7 confirm", true},
        {ToolState::changed, false, ToolMode::blocked, "Changed \u00B7 confirm", true},
        {ToolState::confirmed, true, ToolMode::alwaysAllow, "Risk check", false},
        {ToolState::confirmed, true, ToolMode::needsApproval, std::nullopt, false},
        {ToolState::confirmed, false, ToolMode::alwaysAllow, std::nullopt, false},
        {ToolState("odd"), true, ToolMode::alwaysAllow, "Risk check", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.rawValue());
        auto made = tool("t", ToolGroup::write, c.state, c.effective);
        // The risk is optional and stays unset in rows without one.
        if (c.risk)
            made.risk = ConnectorToolPolicyRisk::payment;
        EXPECT_EQ(badge(made), c.badge);
        EXPECT_EQ(needsConfirm(made), c.needsConfirm);
    }
}

// The first number is the total and the second is how many wait. Each picks its own singular or
// plural, and a second number of zero drops that half of the line.
TEST(ConnectionTextTest, ToolsLineAndSignInElsewhere) {
    EXPECT_EQ(toolsLine(1, 1), "1 tool \u00B7 1 waits for you to confirm it");
    EXPECT_EQ(toolsLine(5, 2), "5 tools \u00B7 2 wait for you to confirm them");
    EXPECT_EQ(toolsLine(3, 0), "3 tools");
    EXPECT_EQ(toolsLine(0, 0), "0 tools");
    auto made = connector("c", ConnectorKind::mcp, "https://x", ConnectorStatus::signIn);
    // With no computer name both the title and the text speak of "your computer".
    auto elsewhere = signInElsewhereText(made, std::nullopt);
    EXPECT_EQ(elsewhere.title, "Sign in on your computer");
    EXPECT_EQ(elsewhere.text, "Open Tessaront on your computer and choose Sign in to Billing there. The sign-in stays "
                              "on that computer: the cloud never sees it.");
    EXPECT_EQ(signInElsewhereText(made, "Mira").title, "Sign in on Mira");
}

// The card and the runner tell a command from an address by one rule: an address is an http or
// https URL with a host, in any case of its scheme.
TEST(ConnectionTextTest, CommandOrAddressIsTheRunnersRule) {
    struct Case {
        ConnectorKind kind;
        std::string source;
        bool command;
    };
    // "http:/x" has no host, and the address with a leading blank does not begin with a scheme, so
    // both count as commands; the source is judged untrimmed. Only an MCP source can be a command:
    // "./openapi.json" on a REST connection is a file to read.
    const Case cases[] = {
        {ConnectorKind::mcp, "npx -y @modelcontextprotocol/server-everything", true},
        {ConnectorKind::mcp, "https://mcp.example.com/mcp", false},
        {ConnectorKind::mcp, "http://127.0.0.1:8080/mcp", false},
        {ConnectorKind::mcp, "HTTPS://x/mcp", false},
        {ConnectorKind::mcp, "http:/x", true},
        {ConnectorKind::mcp, " https://x/mcp", true},
        {ConnectorKind::rest, "./openapi.json", false},
        {ConnectorKind::graphql, "schema.graphql", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto made = connector("c", c.kind, c.source);
        EXPECT_EQ(runsCommand(made), c.command);
        // For an MCP connection this is the exact opposite of running a command; for the other
        // kinds both answers are false.
        EXPECT_EQ(isURLServer(made), c.kind == ConnectorKind::mcp && !c.command);
    }
}

// Connecting needs a name and a source that are not blank. A form made from a prefix suggestion
// also needs something typed after the prefix.
TEST(ConnectionFormsTest, AddFormCanConnect) {
    ConnectionForm fresh;
    EXPECT_EQ(fresh.kind, ConnectorKind::rest);
    EXPECT_FALSE(fresh.canConnect());

    // Ends in a blank, ready for the missing argument. Both sides are compared trimmed, so "npx -y
    // server" and " npx -y server\t" still equal the bare prefix, while "npx -y server repo" goes
    // beyond it.
    auto prefix = test::suggestion("gh", ConnectorKind::mcp, "npx -y server ", true);
    struct Case {
        std::string name, source;
        bool prefixSuggestion;
        bool can;
    };
    // The third row holds a no-break space, so blank here means more than the ASCII blanks.
    const Case cases[] = {
        {"Billing", "https://api", false, true},
        {" \t", "https://api", false, false},
        {"Billing", "\u00A0 ", false, false},
        {"Name gh", "npx -y server", true, false},
        {"Name gh", " npx -y server\t", true, false},
        {"Name gh", "npx -y server repo", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.source);
        // The suggestion has to be applied before the row's name and source, because it fills
        // those two fields itself.
        ConnectionForm form;
        if (c.prefixSuggestion)
            form = ConnectionForm::fromSuggestion(prefix);
        form.name = c.name;
        form.source = c.source;
        EXPECT_EQ(form.canConnect(), c.can);
    }
    // This suggestion is complete, so the form can connect without any typing.
    auto filled = ConnectionForm::fromSuggestion(test::suggestion("stripe", ConnectorKind::rest, "https://s/openapi.json"));
    EXPECT_TRUE(filled.canConnect());
    EXPECT_EQ(filled.kind, ConnectorKind::rest);
    EXPECT_EQ(filled.name, "Name stripe");
    filled.name = "  Stripe \t";
    filled.source = " https://s/o.json ";
    // The typed blanks are trimmed in the values handed over for sending.
    auto input = filled.input();
    EXPECT_EQ(input.name, "Stripe");
    EXPECT_EQ(input.source, "https://s/o.json");
    auto other = filled;
    // Equality reaches into the suggestion: a different icon address alone makes two forms
    // unequal.
    other.suggestion->iconUrl = "https://other";
    EXPECT_FALSE(other == filled);
    EXPECT_TRUE(ConnectionForm(filled) == filled);
}

// Settings hold only the fields that differ from the connection, so an untouched form encodes to
// an empty object and cannot be saved.
TEST(ConnectionFormsTest, EditFormSendsOnlyWhatChanged) {
    auto made = connector("c1", ConnectorKind::mcp, "https://a/mcp");
    auto form = EditConnectionForm::fromConnector(made);
    EXPECT_EQ(form.originalName, "Billing");
    EXPECT_FALSE(form.canSave());
    EXPECT_EQ(encode(form.settings(), KeyOrder::sorted), "{}");

    form.source = " https://b/mcp ";
    EXPECT_TRUE(form.canSave());
    EXPECT_TRUE(form.sourceChanged());
    EXPECT_EQ(encode(form.settings(), KeyOrder::sorted), R"({"source":"https://b/mcp"})");

    // The source is put back first, so that the checks below judge the name alone. Blanks around
    // the old name are no change.
    form.source = made.source;
    form.name = " Billing\t";
    EXPECT_FALSE(form.canSave());
    // An emptied name differs from the old one, yet it still may not be saved.
    form.name = "";
    EXPECT_FALSE(form.canSave());
    form.name = "Books";
    EXPECT_EQ(encode(form.settings(), KeyOrder::sorted), R"({"name":"Books"})");

    // The trimmed field is compared with the stored name as it is. "Billing" differs from the
    // stored "Billing ", so this form can be saved before anything is typed.
    made.name = "Billing ";
    auto spaced = EditConnectionForm::fromConnector(made);
    EXPECT_TRUE(spaced.canSave());
}

// The text is split at its first colon and both halves are trimmed, so "X-Key: a: b" gives the
// name X-Key and the prefix "a: b". Blank text and "Authorization: Bearer", in any case and with
// blanks around it, give neither. That match is on the text as written: "Authorization:Bearer",
// without the blank, is split like any other header.
TEST(ConnectionFormsTest, TheHeaderRule) {
    struct Case {
        std::string header;
        std::optional<std::string> name, prefix;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"   ", {}, {}},
        {"Authorization: Bearer", {}, {}},
        {"aUTHORIZATION: bEARER", {}, {}},
        {"  Authorization: Bearer \t", {}, {}},
        {"X-Api-Key", "X-Api-Key", {}},
        {"Authorization: Token", "Authorization", "Token"},
        {"Authorization:Bearer", "Authorization", "Bearer"},
        {"Authorization : Bearer", "Authorization", "Bearer"},
        {"X-Key: a: b", "X-Key", "a: b"},
        {"X-Key:", "X-Key", {}},
        {"X-Key:   ", "X-Key", {}},
        // A colon with no name before it names no header (it is refused, below).
        {": Bearer", {}, {}},
        {":Bearer", {}, {}},
        {":", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.header + "]");
        // The fields are the key, the header text and the environment variable, in that order.
        ConnectorKeyForm form{"k", c.header, ""};
        EXPECT_EQ(form.headerName(), c.name);
        EXPECT_EQ(form.headerPrefix(), c.prefix);
    }
}

// Two answers are kept apart: canSave() is false for anything missing or wrong, while refusal()
// has words only for something typed that cannot be sent. A blank key merely blocks saving; a key
// with a tab inside is refused as well.
TEST(ConnectionFormsTest, KeyFormCanSaveAndRefusesWhatCannotTravel) {
    struct Case {
        std::string name;
        ConnectorKeyForm form;
        // True for a connection that runs a command, where the key is handed over in an
        // environment variable and so needs a name for it.
        bool needsEnv;
        bool can;
        bool refused;
    };
    // Line breaks around a key are trimmed, but one inside it is refused, since it would end the
    // header and begin another. PATH, LD_PRELOAD, LD_LIBRARY_PATH and NODE_OPTIONS are well-formed
    // names, refused because they change how a started program is found or loaded. In the last row
    // a filled variable name makes the bad header irrelevant, even though none was required.
    const Case cases[] = {
        {"plain key", {"sk-1", "Authorization: Bearer", ""}, false, true, false},
        {"blank key", {" \n\t ", "Authorization: Bearer", ""}, false, false, false},
        {"empty header is fine", {"sk-1", "", ""}, false, true, false},
        {"command needs env", {"sk-1", "Authorization: Bearer", "  "}, true, false, false},
        {"command with env", {"sk-1", "", "ACME_API_KEY"}, true, true, false},
        {"key trimmed of line breaks", {"\nsk-1\r\n", "", ""}, false, true, false},
        {"line break inside the key", {"sk-1\r\nX-Evil: 1", "", ""}, false, false, true},
        {"tab inside the key", {"sk\t1", "", ""}, false, false, true},
        {"header with a space", {"sk-1", "X Api Key", ""}, false, false, true},
        {"header with a slash", {"sk-1", "X/Key: a", ""}, false, false, true},
        {"non-ascii header", {"sk-1", "X-Cl\u00E9", ""}, false, false, true},
        {"colon first, then Bearer", {"sk-1", ":Bearer", ""}, false, false, true},
        {"colon and blank before Bearer", {"sk-1", " \t: Bearer", ""}, false, false, true},
        {"colon alone", {"sk-1", ":", ""}, false, false, true},
        {"prefix with a control", {"sk-1", "Authorization: Token\x01", ""}, false, false, true},
        {"env PATH", {"sk-1", "", "PATH"}, true, false, true},
        {"env LD_PRELOAD", {"sk-1", "", "LD_PRELOAD"}, true, false, true},
        {"env LD_LIBRARY_PATH", {"sk-1", "", "LD_LIBRARY_PATH"}, true, false, true},
        {"env NODE_OPTIONS", {"sk-1", "", "NODE_OPTIONS"}, true, false, true},
        {"env starting with a digit", {"sk-1", "", "1KEY"}, true, false, true},
        {"env with a dash", {"sk-1", "", "API-KEY"}, true, false, true},
        {"env with an equals sign", {"sk-1", "", "A=B"}, true, false, true},
        {"env lower case", {"sk-1", "", "_api_key2"}, true, true, false},
        {"env wins over a bad header", {"sk-1", "X Bad", "ACME_KEY"}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.form.canSave(c.needsEnv), c.can);
        auto refusal = c.form.refusal(c.needsEnv);
        EXPECT_EQ(refusal.has_value(), c.refused);
        // The wording is left open; a refusal only has to say something.
        if (refusal) {
            EXPECT_FALSE(refusal->empty());
        }
    }
    // A variable name made of blanks counts as none, and blanks around a real one are dropped.
    EXPECT_EQ(ConnectorKeyForm({"k", "", "  "}).envName(), std::nullopt);
    EXPECT_EQ(ConnectorKeyForm({"k", "", " ACME "}).envName(), "ACME");
}

}
}
