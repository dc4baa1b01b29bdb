// The inbox state's queries (counts, titles, tabs, lookups, source lines, replacing an answered
// escalation) and the inbox's texts (recommended option, answered line, card line, evidence links
// and labels over every scheme, role labels, the check of an answer, the words of each failure,
// and what a notification says).
#include "TessarontKit/frame/Cancellation.h"
#include "TessarontKit/inbox/InboxState.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/RecordError.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/InboxSamples.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::escalation;

// Reduces a list to its ids and keeps order and duplicates, so one comparison checks which records
// came back and in which sequence, and a failure prints short ids.
std::vector<std::string> ids(const std::vector<Escalation>& list) {
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e.id);
    return out;
}

// The id is the position in the list: {"answered", "open"} becomes e0 and e1, so the expected
// lists in the table can be read off by index. No projects are passed, so this helper suits
// queries that need no project name.
InboxState stateOf(std::vector<const char*> statuses) {
    std::vector<Escalation> list;
    for (std::size_t i = 0; i < statuses.size(); ++i)
        list.push_back(escalation("e" + std::to_string(i), statuses[i]));
    return InboxState(std::move(list), {});
}

// In each row the three id lists are what the three tabs must show, in the original order. For
// {"answered", "open", "answered"} the open one is e1, the answered tab keeps e0 and e2, and the
// title switches to the singular "1 decision needs you".
TEST(InboxState, CountsTitlesAndTabs) {
    struct Case {
        const char* name;
        std::vector<const char*> statuses;
        std::int64_t open;
        const char* title;
        std::vector<std::string> needsYou, answered, all;
    } cases[] = {
        {"empty", {}, 0, "Nothing needs you", {}, {}, {}},
        {"one open, two answered", {"answered", "open", "answered"}, 1, "1 decision needs you", {"e1"}, {"e0", "e2"},
         {"e0", "e1", "e2"}},
        {"another status is listed only under all", {"open", "expired", "open", "later"}, 2, "2 decisions need you",
         {"e0", "e2"}, {}, {"e0", "e1", "e2", "e3"}},
        {"statuses compare case-sensitively", {"Open", "ANSWERED"}, 0, "Nothing needs you", {}, {}, {"e0", "e1"}},
        {"twelve", std::vector<const char*>(12, "open"), 12, "12 decisions need you",
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10", "e11"}, {},
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10", "e11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not const, because the loop below changes the filter on this one object.
        auto state = stateOf(c.statuses);
        EXPECT_EQ(state.openCount(), c.open);
        EXPECT_EQ(state.needsYouTitle(), c.title);
        EXPECT_EQ(ids(state.openEscalations()), c.needsYou);
        // The pairs carry pointers to the row's lists, so nothing is copied, and all three tabs
        // are tried on the same state. A filter that left something behind would show up on the
        // next tab.
        for (auto [filter, expected] : {std::pair{InboxFilter::needsYou, &c.needsYou},
                                        std::pair{InboxFilter::answered, &c.answered},
                                        std::pair{InboxFilter::all, &c.all}}) {
            // The filter is a plain field that filtered() consults when it is called, so no
            // refresh is needed after setting it.
            state.filter = filter;
            EXPECT_EQ(ids(state.filtered()), *expected) << InboxFilters::title(filter);
            // The open ones whatever the tab.
            EXPECT_EQ(ids(state.openEscalations()), c.needsYou);
        }
    }
}

// A new state must already be usable: the first tab is chosen, nothing is loading or being sent,
// and there is no error.
TEST(InboxState, TheEmptyStateAndFilters) {
    InboxState empty;
    EXPECT_EQ(empty.filter, InboxFilter::needsYou);
    EXPECT_FALSE(empty.loading());
    EXPECT_EQ(empty.error(), std::nullopt);
    EXPECT_TRUE(empty.sending.empty());
    // Building from two empty lists must equal the default state, so the constructor may not set
    // anything that makes the two compare unequal.
    EXPECT_EQ(empty, InboxState({}, {}));

    std::vector<std::string_view> titles;
    // Collecting the titles in the order all() gives them pins both the wording and the order of
    // the tabs.
    for (auto filter : InboxFilters::all())
        titles.push_back(InboxFilters::title(filter));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Needs you", "Answered", "All"}));
    // Turning a title back into a filter needs the exact text: another case or a trailing blank
    // gives no filter, and there is no fallback to a default tab.
    EXPECT_EQ(InboxFilters::fromTitle("Answered"), InboxFilter::answered);
    EXPECT_EQ(InboxFilters::fromTitle("answered"), std::nullopt);
    EXPECT_EQ(InboxFilters::fromTitle("All "), std::nullopt);
}

// The sample is awkward on purpose: the id "a" occurs in two projects, p1 is listed twice under
// different names, and p9 has an escalation but no project entry.
TEST(InboxState, LookupsSourcesAndProjectCounts) {
    InboxState state({escalation("a", "open", "p1", "code-review_bot"), escalation("b", "answered", "p1"),
                      escalation("a", "answered", "p2"), escalation("c", "open", "p9", ""),
                      escalation("d", "expired", "p1"), escalation("e", "open", "p2")},
                     {test::project("p1", "Shop"), test::project("p2", "Blog"), test::project("p1", "Shop again")});
    // An assertion that ends the test, since the next line dereferences the optional.
    ASSERT_TRUE(state.escalation("a"));
    EXPECT_EQ(state.escalation("a")->projectId, "p1"); // the first with the id
    EXPECT_EQ(state.escalation("b")->status, EscalationStatus::answered);
    EXPECT_EQ(state.escalation("zzz"), std::nullopt);

    struct Case {
        const char* id;
        const char* source;
    } cases[] = {
        {"a", "Code review bot \u00b7 Shop"}, // of two projects with one id, the first's name
        {"c", " \u00b7 p9"},                  // an unlisted project shows its id
        {"e", "Reviewer \u00b7 Blog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The line joins the role label and the project name with a middle dot. For "a" the lookup
        // returns the record in p1, "code-review_bot" reads as "Code review bot", and the first p1
        // entry supplies "Shop". An empty role leaves its half empty but keeps the dot, as "c"
        // shows.
        EXPECT_EQ(state.source(*state.escalation(c.id)), c.source);
    }
    // For a repeated project id the first name stays, so "Shop again" does not overwrite "Shop".
    // p9 is absent because the map comes from the listed projects, not from the escalations.
    EXPECT_EQ(state.projectNames(), (std::map<std::string, std::string>{{"p1", "Shop"}, {"p2", "Blog"}}));
    // p1 holds a (open), b (answered) and d (expired), which leaves one.
    EXPECT_EQ(state.projectOpenCount("p1"), 1); // neither answered nor expired ones count
    EXPECT_EQ(state.projectOpenCount("p2"), 1);
    // The count goes by the project id stored in the escalation, so a project missing from the
    // project list is counted all the same.
    EXPECT_EQ(state.projectOpenCount("p9"), 1);
    EXPECT_EQ(state.projectOpenCount("nope"), 0);
}

// replace() does two things at once: it swaps the given record in wherever its id is listed, and
// it takes that id out of the set of answers being sent. Position and neighbours stay as they
// were.
TEST(InboxState, ReplacePutsTheAnswerInPlaceAndEndsTheSend) {
    InboxState state({escalation("a"), escalation("b"), escalation("a", "open", "p2")}, {});
    // "x" is marked as being sent although no such escalation is listed, which sets up the second
    // half of the test.
    state.sending = {"a", "b", "x"};
    auto answered = escalation("a", "answered");
    answered.answer = test::answerOf("approve");
    state.replace(answered);
    // Whole records are compared, so the answer must arrive along with the new status.
    EXPECT_EQ(state.escalations[0], answered);
    EXPECT_EQ(state.escalations[1].id, "b");
    EXPECT_EQ(state.escalations[2], answered); // every one with the id
    EXPECT_EQ(state.sending, (std::set<std::string>{"b", "x"}));

    // A copy, because replace() changes the list in place and there would be nothing left to
    // compare with.
    auto before = state.escalations;
    state.replace(escalation("x", "answered")); // not listed: nothing added
    EXPECT_EQ(state.escalations, before);
    // The mark on "x" ends even though the list had nothing to replace; otherwise an escalation
    // that dropped out of the list during a send would stay marked as being sent.
    EXPECT_EQ(state.sending, (std::set<std::string>{"b"}));
}

// Matching ignores case and surrounding blanks and works in two steps: first a label equal to the
// recommendation, then the first label that the recommendation begins with. "  APPROVE IT\t"
// equals label 1, so 1 wins although label 0 is a prefix. "approve it now" equals neither, both
// are prefixes, and the earlier one gives 0.
TEST(InboxText, RecommendedIndex) {
    struct Case {
        const char* name;
        // Blank labels must be skipped explicitly: an empty text is a prefix of everything, so
        // {"", "Merge"} with "merge now" would otherwise give 0 instead of 1.
        std::vector<const char*> labels;
        std::optional<std::string> recommendation;
        std::optional<std::size_t> index;
    } cases[] = {
        {"an exact match beats a prefix", {"Approve", "Approve it"}, "  APPROVE IT\t", 1},
        {"the first prefix in order", {"Approve", "Approve it"}, "approve it now", 0},
        {"no recommendation", {"Merge"}, std::nullopt, std::nullopt},
        {"a recommendation of blanks only", {"Merge", ""}, " \t ", std::nullopt},
        {"a blank label never matches", {"", "Merge"}, "merge now", 1},
        {"only a blank label", {"  ", "\t"}, "anything at all", std::nullopt},
        {"a longer label is no prefix", {"Merge it"}, "merge", std::nullopt},
        {"labels are trimmed of blanks", {"  Ship \t"}, "ship", 0},
        {"line ends are not blanks", {"Ship"}, "ship\n", 0}, // a prefix all the same
        {"unicode case", {"\u00c9TAPE"}, "\u00e9tape", 0},
        {"nothing matches", {"Merge", "Wait"}, "close it", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = escalation("e");
        // The label is the part of an option that varies here; the remaining fields are the same
        // for every row.
        for (const char* label : c.labels)
            e.options.push_back({label, "", true, std::nullopt});
        e.recommendation = c.recommendation;
        EXPECT_EQ(InboxText::recommendedIndex(e), c.index);
        // The option is checked next to the index, so the two functions cannot drift apart on what
        // is recommended or on when nothing is.
        auto option = InboxText::recommendedOption(e);
        EXPECT_EQ(option.has_value(), c.index.has_value());
        if (option) {
            EXPECT_EQ(option->label, c.labels[*c.index]);
        }
    }
}

// The line is put together from the kind, then the option's label after a middle dot, then the
// text after a dash, and a part that does not exist is left out with its separator. An empty text
// still counts as existing, so "respond" with "" ends in a dash and a blank.
TEST(InboxText, AnsweredAndSummaryLines) {
    struct Case {
        const char* name;
        // Without an answer the line is "Closed" even though the status is "answered": the words
        // depend on the stored answer, not on the status.
        std::optional<EscalationAnswer> answer;
        const char* line;
    } cases[] = {
        {"no answer", std::nullopt, "Closed"},
        {"approve", test::answerOf("approve"), "Answered: Approve"},
        {"with an option", test::answerOf("approve", std::nullopt, 1), "Answered: Approve \u00b7 Wait"},
        {"an option out of range", test::answerOf("edit", std::nullopt, 2), "Answered: Edit"},
        {"a negative option", test::answerOf("edit", std::nullopt, -1), "Answered: Edit"},
        {"an empty text", test::answerOf("respond", ""), "Answered: Respond \u2014 "},
        {"option and text", test::answerOf("edit", "rename it", 0), "Answered: Edit \u00b7 Merge \u2014 rename it"},
        {"a kind not known here", test::answerOf("defer"), "Answered: Defer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two options make 0 (Merge) and 1 (Wait) the valid indexes. The rows with 2 and -1 check
        // both ends: the option is dropped from the line and the rest is still shown.
        auto e = test::withOptions(escalation("e", "answered"), {"Merge", "Wait"});
        e.answer = c.answer;
        EXPECT_EQ(InboxText::answeredLine(e), c.line);
    }

    // The summary prefers what was done and falls back to the question, "Merge e?", when that is
    // absent or holds nothing but spaces and tabs. The blank check decides which text is used but
    // does not alter it, so surrounding spaces survive.
    struct Summary {
        std::optional<std::string> whatWasDone;
        std::string line;
    } summaries[] = {
        {std::nullopt, "Merge e?"},
        {" \t ", "Merge e?"},
        {"", "Merge e?"},
        {"  Fixed the build ", "  Fixed the build "}, // untrimmed
        {"\n", "\n"},                                 // a line end is no blank
    };
    for (const auto& c : summaries) {
        SCOPED_TRACE(c.whatWasDone.value_or("(none)"));
        auto e = escalation("e");
        e.whatWasDone = c.whatWasDone;
        EXPECT_EQ(InboxText::summaryLine(e), c.line);
    }
}

// A link is made from the first piece of evidence, and only if it is an http or https URL without
// user information. In the row with user information "github.com:pw" stands before the @, so the
// host is really evil.example, however familiar the start looks.
TEST(InboxText, EvidenceLinksOpenOnlyHttpAndHttps) {
    struct Case {
        const char* name;
        // Evidence can be absent or an empty list; both must lead to no link.
        std::optional<std::vector<std::string>> evidence;
        std::optional<EvidenceLink> link;
    } cases[] = {
        {"no evidence", std::nullopt, std::nullopt},
        {"an empty list", std::vector<std::string>{}, std::nullopt},
        {"a pull request", std::vector<std::string>{"https://github.com/o/r/pull/42"},
         EvidenceLink{"Open PR", "https://github.com/o/r/pull/42"}},
        {"a merge request", std::vector<std::string>{"http://git.example/g/p/-/merge_requests/7"},
         EvidenceLink{"Open PR", "http://git.example/g/p/-/merge_requests/7"}},
        {"another page", std::vector<std::string>{"https://ci.example/runs/9"}, EvidenceLink{"Open link", "https://ci.example/runs/9"}},
        {"the scheme in capitals", std::vector<std::string>{"HTTPS://ci.example/x"}, EvidenceLink{"Open link", "HTTPS://ci.example/x"}},
        {"only the first entry counts", std::vector<std::string>{"see the log", "https://ci.example/x"}, std::nullopt},
        {"file", std::vector<std::string>{"file:///etc/passwd"}, std::nullopt},
        {"file with a host", std::vector<std::string>{"file://localhost/home/u/run.sh"}, std::nullopt},
        {"javascript", std::vector<std::string>{"javascript:alert(1)"}, std::nullopt},
        {"the application's own scheme", std::vector<std::string>{"tessaront://escalation/1"}, std::nullopt},
        {"another program's scheme", std::vector<std::string>{"vscode://file/home/u/x"}, std::nullopt},
        {"user information", std::vector<std::string>{"https://github.com:pw@evil.example/o/r/pull/1"}, std::nullopt},
        {"ftp", std::vector<std::string>{"ftp://files.example/pull/1"}, std::nullopt},
        {"smb", std::vector<std::string>{"smb://server/share"}, std::nullopt},
        {"no URL", std::vector<std::string>{"the build is red"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = escalation("e");
        e.evidence = c.evidence;
        EXPECT_EQ(InboxText::evidenceLink(e), c.link);
    }
}

// The label is found in three steps: the number after a "pull" or "merge_requests" path segment,
// else the host without its port, else the text itself. Segments must match whole, so "pulls/3"
// falls through to the host.
TEST(InboxText, EvidenceLabels) {
    struct Case {
        const char* text;
        const char* label;
    } cases[] = {
        {"https://github.com/o/r/pull/42", "PR #42"},
        {"https://github.com/o/r/pull/42/files", "PR #42"},
        {"https://gitlab.example/g/p/-/merge_requests/7", "PR #7"},
        {"https://github.com/o/r/pull", "github.com"}, // nothing after it
        {"https://github.com/o/r/pulls/3", "github.com"},
        {"https://ci.example:8443/runs/9", "ci.example"},
        {"https://%D0%B0pple.com/account", "xn--pple-43d.com"}, // a Cyrillic a: not the familiar name
        {"https://M%C3%BCnchen.example/x", "xn--mnchen-3ya.example"},
        {"file:///home/u/notes.txt", "file:///home/u/notes.txt"}, // no host
        {"Tests fail on main", "Tests fail on main"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Hosts appear in their ASCII form. "M%C3%BCnchen.example" is percent-decoded, lowercased
        // and then encoded as "xn--mnchen-3ya.example", so a letter that merely looks like a Latin
        // one becomes visible in the label.
        EXPECT_EQ(InboxText::evidenceLabel(c.text), c.label);
    }
}

// A role key is first looked up among the library's roles; any other key is read as words, with
// "-" and "_" turned into spaces and the first character capitalised. Later letters keep their
// case, so "dev-OPS" gives "Dev OPS", and "-x" gives " x" because its first character is then the
// space.
TEST(InboxText, RoleLabelsAndAnswerProblems) {
    struct Role {
        const char* key;
        const char* label;
    } roles[] = {
        {"code-reviewer", "Code reviewer"}, {"qa_lead", "Qa lead"}, {"dev-OPS", "Dev OPS"},
        {"", ""}, {"\u00e9clair", "\u00c9clair"}, {"-x", " x"},
        // The library's roles by the library's names, not their keys read as words.
        {"pm", "PM"}, {"user-voice", "User voice"}, {"content-seo", "Content and SEO"}, {"developer", "Developer"},
        {"PM", "PM"},
    };
    for (const auto& c : roles) {
        SCOPED_TRACE(c.key);
        // "pm" shows why the lookup comes first: read as words it would be "Pm". Likewise
        // "content-seo" would lose its "and".
        EXPECT_EQ(InboxText::roleLabel(c.key), c.label);
    }

    // Text is required for "edit" and "respond" alone. Line ends count as empty here, unlike in
    // the trimming of recommendations and summaries, so " \n\t\r\n " is a problem. Approve, reject
    // and kinds not known here pass without text.
    struct Problem {
        const char* name;
        EscalationAnswer answer;
        bool problem;
    } problems[] = {
        {"edit without text", test::answerOf("edit"), true},
        {"respond with blanks and line ends", test::answerOf("respond", " \n\t\r\n "), true},
        {"respond with text", test::answerOf("respond", " use the other branch "), false},
        {"edit with text", test::answerOf("edit", "rename it"), false},
        {"approve without text", test::answerOf("approve"), false},
        {"reject with an empty text", test::answerOf("reject", ""), false},
        {"a kind not known here", test::answerOf("defer"), false},
    };
    for (const auto& c : problems) {
        SCOPED_TRACE(c.name);
        auto problem = InboxText::answerProblem(c.answer);
        // The result is the sentence to show, or nothing when the answer may be sent.
        EXPECT_EQ(problem, c.problem ? std::optional<std::string>("Write what the agent should do.") : std::nullopt);
    }
}

// Two questions are answered about each error: which words describe it, and whether those words
// are to be shown at all. The statuses 409 and 404 have words of their own, other HTTP statuses
// share one sentence, and everything else falls back to "No connection".
TEST(InboxText, TheWordsOfEachFailure) {
    struct Case {
        const char* name;
        // An exception pointer lets errors of unrelated types share one column without being
        // thrown in the test.
        std::exception_ptr error;
        Failure::Route route;
        const char* text;
    } cases[] = {
        {"409", std::make_exception_ptr(ApiError::http(409, "{}")), Failure::Route::shown,
         "This was already answered differently."},
        {"404", std::make_exception_ptr(ApiError::http(404, "")), Failure::Route::shown, "This escalation is gone."},
        {"500", std::make_exception_ptr(ApiError::http(500, "")), Failure::Route::shown, "Tessaront is not answering. Try again."},
        {"400", std::make_exception_ptr(ApiError::http(400, "")), Failure::Route::shown, "Tessaront is not answering. Try again."},
        {"a bad path", std::make_exception_ptr(ApiError::badPath("/v1/x")), Failure::Route::shown,
         "No connection. Check the network and try again."},
        {"no network", std::make_exception_ptr(HTTPError(HTTPError::Kind::transport, "refused")), Failure::Route::shown,
         "No connection. Check the network and try again."},
        {"an answer that does not decode", std::make_exception_ptr(RecordError("bad", "escalations[0]")),
         Failure::Route::shown, "No connection. Check the network and try again."},
        {"signed out", std::make_exception_ptr(ApiError::signedOut()), Failure::Route::signedOut,
         "No connection. Check the network and try again."},
        {"called off", std::make_exception_ptr(CancelledError()), Failure::Route::quiet,
         "No connection. Check the network and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto failure = InboxText::failure(c.error);
        EXPECT_EQ(failure.route(), c.route);
        // The text is asked for on the shown route only; for the signed-out and quiet routes the
        // route is all that is checked.
        if (c.route == Failure::Route::shown) {
            EXPECT_EQ(failure.text(), c.text);
        }
        // errorText() takes no notice of the route, so a call that was called off still yields the
        // general sentence. A caller that must stay quiet has to look at the route.
        EXPECT_EQ(InboxText::errorText(c.error), c.text);
    }
}

// The title is the source line as passed in. The body is the question, followed on a new line by
// the held tool call if there is one, so whoever approves from the notification sees what that
// sets off.
TEST(InboxText, ANotificationNamesTheHeldToolCallItWouldApprove) {
    auto question = escalation("e1");
    question.question = "Ship the release?";
    EXPECT_EQ(InboxText::notification(question, "Reviewer \u00b7 Shop"),
              (NotificationText{"Reviewer \u00b7 Shop", "Ship the release?"}));

    // A copy that differs from the first record by the tool call alone, so the extra line can come
    // from nothing else.
    auto held = question;
    held.toolCall = ToolCallRequest{"c1", "GitHub", "create_issue", "{}", "h"};
    auto text = InboxText::notification(held, "Reviewer \u00b7 Shop");
    EXPECT_EQ(text.body, "Ship the release?\nApprove lets the agent call create_issue on GitHub.");
    // With no connector name the sentence falls back to the connector's id, here "c1", so it never
    // ends in an empty name.
    held.toolCall->connectorName = "";
    EXPECT_NE(InboxText::notification(held, "x").body.find("create_issue on c1"), std::string::npos);
}

// The hint belongs to an open escalation, while the arguments can be read in any case where there
// is a tool call. The two functions therefore differ when there is nothing to say: no value for
// the hint, an empty string for the arguments.
TEST(InboxText, AHeldCallsHintLeavesOnceAnsweredAndItsArgumentsReadIndented) {
    auto held = test::escalation("e1");
    held.toolCall = ToolCallRequest{"c1", "Newsletter", "schedule_send", "{}", "h"};
    EXPECT_EQ(InboxText::toolCallLine(held), "Approve lets the agent call schedule_send on Newsletter.");
    for (const char* status : {"answered", "expired"}) {
        SCOPED_TRACE(status);
        // Closing a copy keeps held open and unchanged for the table below.
        auto closed = held;
        closed.status = EscalationStatus(status);
        EXPECT_EQ(InboxText::toolCallLine(closed), std::nullopt) << "no Approve is offered any more";
    }

    // The arguments arrive as JSON text and are written out again with two spaces per level. Empty
    // arrays and objects stay on one line, and strings are escaped again, so \" and \n remain
    // visible as escapes and cannot break the layout.
    struct Case {
        const char* name;
        const char* arguments;
        const char* shown;
    } cases[] = {
        {"an object of scalars", R"({"audience":"newsletter","count":3,"dry":false,"note":null})",
         "{\n  \"audience\": \"newsletter\",\n  \"count\": 3,\n  \"dry\": false,\n  \"note\": null\n}"},
        {"nested", R"({"to":["a@x","b@x"],"when":{"day":"Sat"}})",
         "{\n  \"to\": [\n    \"a@x\",\n    \"b@x\"\n  ],\n  \"when\": {\n    \"day\": \"Sat\"\n  }\n}"},
        {"empty ones stay on their line", R"({"a":[],"b":{}})", "{\n  \"a\": [],\n  \"b\": {}\n}"},
        {"no arguments", "{}", "{}"},
        {"a string keeps its escapes", R"({"q":"say \"hi\"\n"})", "{\n  \"q\": \"say \\\"hi\\\"\\n\"\n}"},
        {"a text cut short is shown as it came", "{\"subject\":\"Free deliv\u2026", "{\"subject\":\"Free deliv\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same record is used for all rows and only its arguments change. The row that was cut
        // short is not valid JSON and must come back unchanged instead of empty or as an error.
        held.toolCall->arguments = c.arguments;
        EXPECT_EQ(InboxText::toolCallArguments(held), c.shown);
    }
    EXPECT_EQ(InboxText::toolCallArguments(test::escalation("plain")), "");
}

}
}
