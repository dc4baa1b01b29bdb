// The activity texts of computer cards, project rows and role rows, and the activity call.
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/activity/ActivityText.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono;

// Feeds ActivityText with hand-built roles, runs, projects and computers and compares the exact
// strings. The moment and the time zone are arguments, so the tests fix noon UTC as now and get
// the same ages and clock texts on every machine. Small builders fill in a valid object, and a row
// then changes the fields it is about. The last test takes the longer path: a loopback server
// answers the activity request, InboxRepository reads the JSON, and the same line function turns
// it into text.
const date::time_zone& utc() { return *date::locate_zone("UTC"); }
// 2026-03-04 is a Wednesday.
const Instant now = *parseTimestamp("2026-03-04T12:00:00Z");

// Turns an age into the timestamp text the API uses, in whole seconds: ago(5min) is
// "2026-03-04T11:55:00Z". The cast is needed because Instant may count in coarser units than
// nanoseconds.
std::string ago(nanoseconds age) {
    return date::format("%FT%TZ", floor<seconds>(now - duration_cast<Instant::duration>(age)));
}

// The state is given as text, so it takes the same names as the JSON. The default project "p1" is
// the one the project tests ask about; another id makes a role they have to ignore.
RoleActivity role(const char* state, const char* project = "p1") {
    RoleActivity activity;
    activity.projectId = project;
    activity.role = "developer";
    activity.state = RoleState(state);
    return activity;
}

// The trigger is free text so that a row can use one the kit does not know, such as "cron". The
// default runner "r1" is the id of the computer in RunnerLines.
CurrentRun run(const char* trigger, nanoseconds age, std::optional<JobStep> step = {}, const char* runner = "r1") {
    CurrentRun current;
    current.jobId = "j";
    current.trigger = RunTrigger(trigger);
    current.startedAt = ago(age);
    current.runnerId = runner;
    current.step = std::move(step);
    return current;
}

LastRun lastRun(const char* title, nanoseconds age) {
    return LastRun{"j0", ago(age), JournalStatus("success"), title};
}

// A running role leads with its step when the step is known and puts the age after it: "Editing
// README.md · started 5 min ago". Without a usable step the age leads and the trigger follows:
// "Started 2 h ago · Webhook event".
TEST(ActivityText, RoleLines) {
    struct Case {
        const char* name;
        RoleActivity role;
        const char* expected;
    };
    // Takes the role by value, changes that copy and returns it, so that a row can be written as
    // one expression.
    auto with = [](RoleActivity r, auto change) {
        change(r);
        return r;
    };
    // Values unknown to the kit must still give a line. The step kind "dreaming" falls back to age
    // and trigger, and the trigger "cron" is shown as it came. An age of 20 seconds reads "just
    // now".
    Case cases[] = {
        {"editing a file", with(role("running"), [](auto& r) { r.current = run("schedule", 5min, JobStep{JobStepKind::editing, "README.md"}); }),
         "Editing README.md · started 5 min ago"},
        {"no step, just started", with(role("running"), [](auto& r) { r.current = run("schedule", 20s); }),
         "Started just now · Schedule"},
        {"no step, two hours", with(role("running"), [](auto& r) { r.current = run("event", 2h); }),
         "Started 2 h ago · Webhook event"},
        {"unknown step kind", with(role("running"), [](auto& r) { r.current = run("manual", 3min, JobStep{JobStepKind("dreaming"), {}}); }),
         "Started 3 min ago · Run now"},
        {"unknown trigger", with(role("running"), [](auto& r) { r.current = run("cron", 3min); }),
         "Started 3 min ago · cron"},
        {"queued by a message", with(role("queued"), [](auto& r) { r.queued = QueuedRun{RunTrigger::message, ago(1min)}; }),
         "In queue · Your message"},
        {"queued without a run", role("queued"), "In queue · "},
        {"waiting with a last run", with(role("needs_you"), [](auto& r) { r.lastRun = lastRun("Weekly review", 1h); }),
         "Waiting for you · Weekly review"},
        {"waiting without", role("needs_you"), "Waiting for you"},
        {"paused without a last run", role("paused"), "Project paused"},
        {"paused with one", with(role("paused"), [](auto& r) { r.lastRun = lastRun("Audit", 3h); }), "3 h ago · Audit"},
        {"idle, next run today", with(role("idle"), [](auto& r) { r.nextRunAt = "2026-03-04T14:00:00Z"; }), "Next run 14:00"},
        {"idle, tomorrow", with(role("idle"), [](auto& r) { r.nextRunAt = "2026-03-05T09:00:00Z"; }), "Next run Thu 09:00"},
        {"idle, in ten days", with(role("idle"), [](auto& r) { r.nextRunAt = "2026-03-14T09:00:00Z"; }), "Next run 14 Mar 09:00"},
        {"idle without a next run but with a last run", with(role("idle"), [](auto& r) { r.lastRun = lastRun("x", 1h); }),
         "No runs yet"},
        {"failed without a last run", role("failed"), ""},
        {"done with a last run", with(role("done"), [](auto& r) { r.lastRun = lastRun("Shipped", 10min); }), "10 min ago · Shipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivityText::roleLine(c.role, now, utc()), c.expected);
    }
}

// The form depends on how far off the run is, with days taken in the given zone: the time alone
// for today, a weekday below six days, a date from six days on. From noon on 4 March, 10 March
// 11:59:59 is one second short of six days and gives "Tue 11:59"; one second later it is "10 Mar
// 12:00".
TEST(ActivityText, ClockTextsOfComingRuns) {
    struct Case {
        const char* name;
        const char* at;
        const char* zone;
        const char* expected;
    } cases[] = {
        {"today", "2026-03-04T23:59:00Z", "UTC", "23:59"},
        {"tomorrow in UTC, today nowhere else", "2026-03-05T00:00:00Z", "UTC", "Thu 00:00"},
        {"the same instant is still today in New York", "2026-03-05T00:00:00Z", "America/New_York", "19:00"},
        {"in the past, another day", "2026-02-01T08:00:00Z", "UTC", "Sun 08:00"},
        {"just under six days", "2026-03-10T11:59:59Z", "UTC", "Tue 11:59"},
        {"exactly six days", "2026-03-10T12:00:00Z", "UTC", "10 Mar 12:00"},
        {"no timestamp", "soon", "UTC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone decides what counts as today. Midnight UTC on 5 March is 19:00 on 4 March in
        // New York, where now is 07:00 of that same day, so no weekday is shown. Text that is no
        // timestamp gives an empty string.
        EXPECT_EQ(ActivityText::clockText(c.at, now, *date::locate_zone(c.zone)), c.expected);
    }
}

TEST(ActivityText, ChipsTriggersAndSteps) {
    EXPECT_EQ(ActivityText::runChip(RoleState::running), (ActivityChip{"Running", StatusTone::running}));
    EXPECT_EQ(ActivityText::runChip(RoleState::needsYou), (ActivityChip{"Needs you", StatusTone::escalation}));
    EXPECT_EQ(ActivityText::runChip(RoleState::paused), (ActivityChip{"Paused", StatusTone::neutral}));
    EXPECT_EQ(ActivityText::runChip(RoleState::failed), (ActivityChip{"Failed", StatusTone::danger}));
    EXPECT_EQ(ActivityText::runChip(RoleState::done), (ActivityChip{"Done", StatusTone::success}));
    // A state the kit does not know ("sleeping") shares the neutral chip with queued and idle, so
    // a new state from the service still has something to show.
    for (const char* other : {"queued", "idle", "sleeping"})
        EXPECT_EQ(ActivityText::runChip(RoleState(other)), (ActivityChip{"Waiting", StatusTone::neutral})) << other;
    EXPECT_EQ(ActivityText::triggerLabel(RunTrigger::humanAnswer), "Your answer");
    EXPECT_EQ(ActivityText::stepLabel(JobStepKind::running, std::nullopt), "Running a command");
    // The detail is used for calling but left out for reading, where "x.cpp" does not appear in
    // the label.
    EXPECT_EQ(ActivityText::stepLabel(JobStepKind::calling, "github"), "Calling github");
    EXPECT_EQ(ActivityText::stepLabel(JobStepKind::reading, "x.cpp"), "Reading the code");
    // No label for an unknown kind, rather than an empty one; this agrees with RoleLines, where
    // such a step gives way to the age and the trigger.
    EXPECT_EQ(ActivityText::stepLabel(JobStepKind("thinking"), "x"), std::nullopt);
}

TEST(ActivityText, RunnerLines) {
    // Last seen 30 seconds before now, which counts as online. The copies below differ from it in
    // the last-seen time alone, so that field decides the line.
    Runner online{"r1", "desk", RunnerPlatform("linux"), "2026-01-01T00:00:00Z", ago(30s), {}, {}};
    Runner offline = online;
    offline.lastSeenAt = "2026-03-04T11:00:00Z";
    Runner never = online;
    never.lastSeenAt.reset();
    auto running = [](const char* runner) {
        auto r = role("running");
        r.current = run("schedule", 1min, {}, runner);
        return r;
    };
    // Two of these roles run on "r1", one on another computer, and the idle one has no current
    // run, so the line for "r1" counts 2.
    std::vector<RoleActivity> two{running("r1"), running("r1"), running("r2"), role("idle")};
    std::vector<RoleActivity> one{running("r1"), running("r2")};
    EXPECT_EQ(ActivityText::runnerLine(online, two, now, utc()), "Runner online · 2 runs");
    EXPECT_EQ(ActivityText::runnerLine(online, one, now, utc()), "Runner online · 1 run");
    EXPECT_EQ(ActivityText::runnerLine(online, {}, now, utc()), "Runner online");
    // The same two runs are passed, but an offline computer shows when it was last seen and not
    // what it was running.
    EXPECT_EQ(ActivityText::runnerLine(offline, two, now, utc()), "Offline since 11:00");
    EXPECT_EQ(ActivityText::runnerLine(never, two, now, utc()), "Not connected yet");
    Runner justGone = online;
    // 300 seconds of silence already counts as offline, and the line names the last contact: 12:00
    // less five minutes is 11:55.
    justGone.lastSeenAt = ago(300s);
    EXPECT_EQ(ActivityText::runnerLine(justGone, two, now, utc()), "Offline since 11:55");
}

// With zero roles the optional list stays unset instead of becoming an empty one, and paused is
// likewise set just when true. The projects then look like answers that leave these fields out.
Project project(const char* id, std::size_t roles, bool paused = false) {
    Project p;
    p.id = id;
    p.name = id;
    if (roles)
        p.roles = std::vector<RoleAssignment>(roles);
    if (paused)
        p.paused = true;
    return p;
}

TEST(ActivityText, ProjectChipsAndLines) {
    auto runningRole = role("running");
    runningRole.current = run("schedule", 1min);
    auto idle = [](const char* next, const char* projectId = "p1") {
        auto r = role("idle", projectId);
        r.nextRunAt = next;
        return r;
    };
    std::vector<RoleActivity> busy{runningRole};
    // A running role wins over the two open questions, so the chip says "Running" although the
    // count alone would give "Needs you".
    EXPECT_EQ(ActivityText::projectChip(project("p1", 1), busy, 2).label, "Running");
    // Either source is enough for "Needs you": here the count with no role at all, in the next
    // check a waiting role with a count of 0.
    EXPECT_EQ(ActivityText::projectChip(project("p1", 1), {}, 2).label, "Needs you");
    EXPECT_EQ(ActivityText::projectChip(project("p1", 1), {role("needs_you")}, 0).label, "Needs you");
    EXPECT_EQ(ActivityText::projectChip(project("p1", 1, true), {}, 0).label, "Paused");
    // The running role belongs to another project. The whole activity list may be passed in, and
    // projectChip() picks out the project's own roles.
    EXPECT_EQ(ActivityText::projectChip(project("p1", 1), {role("running", "other")}, 0),
              (ActivityChip{"Waiting", StatusTone::neutral}));

    // Open questions come before anything else about the roles, and number and verb agree: "2 need
    // you" but "1 needs you".
    EXPECT_EQ(ActivityText::projectLine(project("p1", 3), busy, 2, now, utc()), "3 roles · 2 need you");
    EXPECT_EQ(ActivityText::projectLine(project("p1", 1), {}, 1, now, utc()), "1 role · 1 needs you");
    EXPECT_EQ(ActivityText::projectLine(project("p1", 0, true), {}, 0, now, utc()), "No roles yet · paused by you");
    EXPECT_EQ(ActivityText::projectLine(project("p1", 2), busy, 0, now, utc()), "2 roles");
    // The list is out of order on purpose. 13:00 is the earliest but belongs to another project,
    // and "whenever" is no timestamp, so 14:00 on the same day is the next run to show.
    std::vector<RoleActivity> nexts{idle("2026-03-05T09:00:00Z"), idle("2026-03-04T14:00:00Z"),
                                    idle("2026-03-04T13:00:00Z", "other"), idle("whenever")};
    EXPECT_EQ(ActivityText::projectLine(project("p1", 2), nexts, 0, now, utc()), "2 roles · next run 14:00");
    EXPECT_EQ(ActivityText::projectLine(project("p1", 2), {idle("whenever")}, 0, now, utc()), "2 roles · next run ");
    EXPECT_EQ(ActivityText::projectLine(project("p1", 2), {role("idle")}, 0, now, utc()), "2 roles");
}

TEST(InboxRepository, FetchesTheActivityWithTheUsersToken) {
    // The path and the token are checked in the server, so a wrong request gets a 401 and no role
    // to read; the parsed role below therefore also proves that the header was sent.
    test::LoopbackHTTPServer server([](const test::ServerRequest& request) {
        if (request.path != "/v1/activity" || request.header("Authorization") != "Bearer id-token")
            return test::ServerResponse::json(401, R"({"error":"unauthorized"})");
        return test::ServerResponse::json(
            200, R"({"roles":[{"projectId":"p1","role":"developer","state":"running","waitingForYou":0,)"
                 R"("current":{"jobId":"j1","trigger":"schedule","startedAt":"2026-03-04T11:55:00Z","runnerId":"r1"}}]})");
    });
    InboxRepository inbox(ApiClient(server.url(), std::make_shared<HTTPClientTransport>(),
                                    [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id-token"); }));
    auto activity = inbox.activity();
    ASSERT_EQ(activity.roles.size(), 1u);
    // The JSON has no step and a start at 11:55, five minutes before the fixed now, so the line is
    // the one with age and trigger.
    EXPECT_EQ(ActivityText::roleLine(activity.roles[0], now, utc()), "Started 5 min ago · Schedule");
}

}
}
