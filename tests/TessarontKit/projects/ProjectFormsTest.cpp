// The role and goal forms of the project page and the project texts and limits: how each form is
// filled from a loaded project, its checks and their order, and the exact update it sends.
#include "TessarontKit/projects/GoalsForm.h"
#include "TessarontKit/projects/ProjectText.h"
#include "TessarontKit/projects/RoleForm.h"
#include "contracts/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaront {
namespace {

// Builds an assignment with only the given parts set. Autonomy, executor and instructions stay as
// a default RoleAssignment has them, which is why assignment("pm") is later written as just
// {"role":"pm"}.
RoleAssignment assignment(std::string role, std::optional<std::string> every = std::nullopt,
                          std::optional<std::vector<std::string>> on = std::nullopt) {
    RoleAssignment made;
    made.role = std::move(role);
    made.every = std::move(every);
    made.on = std::move(on);
    return made;
}

// Sets the role list even when the vector is empty, unlike a plain Project, whose list stays
// absent.
Project projectWith(std::vector<RoleAssignment> roles) {
    Project project;
    project.id = "p1";
    project.name = "Shop";
    project.roles = std::move(roles);
    return project;
}

// Keeps the order of the roles, so comparing the result also checks the order in which they are
// offered.
std::vector<std::string> keys(const std::vector<LibraryRole>& roles) {
    std::vector<std::string> found;
    for (const auto& role : roles)
        found.emplace_back(role.role);
    return found;
}

TEST(ProjectTextTest, RolesSummaryCountAndOpenTest) {
    struct Case {
        // A negative count leaves the project's role list absent, while 0 gives it an empty one;
        // both must read "No roles yet".
        int roles;
        std::int64_t open;
        std::string_view text;
    };
    // Noun and verb follow their own counts: 1 and 1 give "1 role · 1 needs you", 3 and 12 give "3
    // roles · 12 need you". With nothing open the second part is dropped together with its dot.
    const Case cases[] = {
        {-1, 0, "No roles yet"},         {0, 2, "No roles yet · 2 need you"}, {1, 1, "1 role · 1 needs you"},
        {1, 0, "1 role"},                {3, 12, "3 roles · 12 need you"},
    };
    for (const auto& [roles, open, text] : cases) {
        Project project;
        if (roles >= 0)
            project.roles = std::vector<RoleAssignment>(std::size_t(roles), assignment("developer"));
        EXPECT_EQ(rolesSummary(project, open), text) << roles << " " << open;
    }
    EXPECT_EQ(projectCountText(0), "0 projects");
    EXPECT_EQ(projectCountText(1), "1 project");
    EXPECT_EQ(projectCountText(2), "2 projects");
    // Digits are not grouped, so no separator appears from a thousand on.
    EXPECT_EQ(projectCountText(1000), "1000 projects");

    Escalation escalation;
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type. "Open" with a capital is not open, since the status is
    // compared exactly.
    for (const auto& [status, open] : {std::pair{"open", true}, {"answered", false}, {"expired", false}, {"Open", false}}) {
        escalation.status = EscalationStatus(status);
        EXPECT_EQ(isOpen(escalation), open) << status;
    }
    EXPECT_EQ(monogram("harbor"), "H");
    // The first letter takes two bytes in UTF-8, so the monogram has to work on characters rather
    // than bytes.
    EXPECT_EQ(monogram("élan"), "É");
    EXPECT_EQ(monogram(""), "");
    EXPECT_EQ(withFirstUpper("daily 07:30"), "Daily 07:30");
}

TEST(ProjectTextTest, EffectiveLimitsAtTheirDefaultsAndBeyondTheRanges) {
    struct Case {
        std::optional<ProjectLimits> limits;
        std::int64_t runsPerDay;
        std::int64_t parallelRuns;
    };
    // Each limit falls back on its own: with only parallel runs stored as 4, the result is the
    // default 20 runs per day and the stored 4.
    const Case cases[] = {
        {std::nullopt, 20, 1},
        {ProjectLimits{}, 20, 1},
        {ProjectLimits{std::nullopt, 4}, 20, 4},
        {ProjectLimits{500, 10}, 500, 10},
        {ProjectLimits{1, 1}, 1, 1},
        // What the service stored is shown as it is; only the goals form checks ranges.
        {ProjectLimits{900, 0}, 900, 0},
    };
    for (const auto& [limits, runsPerDay, parallelRuns] : cases) {
        Project project;
        project.limits = limits;
        EXPECT_EQ(effectiveRunsPerDay(project), runsPerDay);
        EXPECT_EQ(effectiveParallelRuns(project), parallelRuns);
    }
    // The ranges include both their ends: 1 and 500 are allowed runs per day, 501 is not.
    EXPECT_TRUE(RunLimits::runsPerDayRange.contains(1));
    EXPECT_TRUE(RunLimits::runsPerDayRange.contains(500));
    EXPECT_FALSE(RunLimits::runsPerDayRange.contains(501));
    EXPECT_FALSE(RunLimits::parallelRunsRange.contains(0));
    EXPECT_TRUE(RunLimits::parallelRunsRange.contains(10));
}

TEST(RoleFormTest, FilledFromAnAssignmentAndOfferingOnlyFreeRoles) {
    // The form holds plain text for its fields: events are joined with a comma and a space, an
    // absent schedule becomes an empty text, and an absent executor is shown as claudeCode.
    auto withEvents = assignment("developer", std::nullopt, std::vector<std::string>{"push", "pull_request"});
    auto form = RoleForm::of(withEvents);
    EXPECT_EQ(form.on, "push, pull_request");
    EXPECT_EQ(form.every, "");
    EXPECT_EQ(form.executor, Executor::claudeCode);
    // editing remembers which assignment the form came from, and id() returns that role. A form
    // from newRole() has the id "new" instead.
    EXPECT_EQ(form.editing, std::optional<std::string>("developer"));
    EXPECT_EQ(form.id(), "developer");
    // An assignment without autonomy keeps none in its form, so saving it does not raise it.
    EXPECT_FALSE(form.autonomy.has_value());
    auto fresh = RoleForm::newRole();
    EXPECT_EQ(fresh.autonomy, std::optional(AutonomyLevel::a1));
    EXPECT_EQ(fresh.executor, Executor::claudeCode);
    EXPECT_EQ(fresh.id(), "new");
    EXPECT_TRUE(fresh.role.empty());

    // The project already uses analyst and pm, so a new role may choose from the seven others,
    // listed in the library's order.
    auto project = projectWith({assignment("analyst"), assignment("pm")});
    const std::vector<std::string> others{"researcher", "user-voice", "lifecycle", "content-seo",
                                          "community",  "developer",  "auditor"};
    EXPECT_EQ(keys(RoleForms::availableLibraryRoles(fresh, project)), others);
    // A form that edits pm is also offered pm itself, at its usual place between developer and
    // auditor. Analyst stays out because another assignment holds it.
    EXPECT_EQ(keys(RoleForms::availableLibraryRoles(RoleForm::of(assignment("pm")), project)),
              (std::vector<std::string>{"researcher", "user-voice", "lifecycle", "content-seo", "community", "developer",
                                        "pm", "auditor"}));
    // A project whose role list is absent takes no role away, so the whole library is offered.
    Project bare;
    EXPECT_EQ(RoleForms::availableLibraryRoles(fresh, bare).size(), roleLibrary.size());
}

TEST(RoleFormTest, SavingReplacesInPlaceOrAppendsAndWritesTheExactBody) {
    // The edited role stands between two others, so a body shows at once whether the neighbours or
    // the order were disturbed.
    auto analyst = assignment("analyst", "daily 07:30");
    analyst.autonomy = AutonomyLevel::a2;
    auto developer = assignment("developer", std::nullopt, std::vector<std::string>{"push"});
    developer.instructions = "Small pull requests.";
    auto project = projectWith({analyst, developer, assignment("pm")});

    struct Case {
        const char* name;
        RoleForm form;
        std::string body;
    };
    auto edited = RoleForm::of(developer);
    // Splitting at the commas gives " push", "", " pull_request " and "". Trimming and dropping
    // the empty pieces leaves push and pull_request. The blank schedule set next drops the "every"
    // key from the body.
    edited.on = " push,, pull_request ,";
    edited.every = " \t ";
    // Untouched does not mean byte for byte the same: the form showed an absent executor as
    // claudeCode, so saving writes "executor":"claude_code", while the absent autonomy stays
    // absent.
    auto untouched = RoleForm::of(developer);
    auto odd = RoleForm::of(analyst);
    // Neither value is one of the known ones. Both types carry such a text along, so saving the
    // form does not replace a value this app does not know.
    odd.autonomy = AutonomyLevel("A9");
    odd.executor = Executor("gemini");
    // A form from newRole() starts at autonomy a1, which nothing here changes, so the saved body
    // contains "autonomy":"A1".
    auto added = RoleForm::newRole();
    added.role = "auditor";
    added.every = "  weekly mon 08:00 ";
    added.executor = Executor::codex;
    // The form edits lifecycle, which this project does not hold. Saving finds nothing to replace
    // and must not append it either, so the body equals that of the unedited project.
    auto gone = RoleForm::of(assignment("lifecycle"));
    const std::string analystJSON = R"({"role":"analyst","every":"daily 07:30","autonomy":"A2"})";
    const std::string pmJSON = R"({"role":"pm"})";
    // The comparison is on exact text, so the key order counts too. Goals and reservedForHuman are
    // written as empty lists though the project has none, whereas an absent repository path or
    // limits leave out their keys.
    const Case cases[] = {
        {"edited events are split, trimmed and kept in order; a blank schedule is absent; instructions stay",
         edited,
         R"({"name":"Shop","goals":[],"roles":[)" + analystJSON +
             R"(,{"role":"developer","on":["push","pull_request"],"executor":"claude_code","instructions":"Small pull requests."},)" +
             pmJSON + R"(],"reservedForHuman":[]})"},
        {"an untouched assignment without autonomy is saved without it",
         untouched,
         R"({"name":"Shop","goals":[],"roles":[)" + analystJSON +
             R"(,{"role":"developer","on":["push"],"executor":"claude_code","instructions":"Small pull requests."},)" +
             pmJSON + R"(],"reservedForHuman":[]})"},
        {"values outside the known ones pass through unchanged",
         odd,
         R"({"name":"Shop","goals":[],"roles":[{"role":"analyst","every":"daily 07:30","autonomy":"A9","executor":"gemini"},)"
         R"({"role":"developer","on":["push"],"instructions":"Small pull requests."},)" +
             pmJSON + R"(],"reservedForHuman":[]})"},
        {"a new role is appended after the others",
         added,
         R"({"name":"Shop","goals":[],"roles":[)" + analystJSON +
             R"(,{"role":"developer","on":["push"],"instructions":"Small pull requests."},)" + pmJSON +
             R"(,{"role":"auditor","every":"weekly mon 08:00","autonomy":"A1","executor":"codex"}],"reservedForHuman":[]})"},
        {"editing a role the project no longer has changes nothing",
         gone,
         R"({"name":"Shop","goals":[],"roles":[)" + analystJSON +
             R"(,{"role":"developer","on":["push"],"instructions":"Small pull requests."},)" + pmJSON +
             R"(],"reservedForHuman":[]})"},
    };
    for (const auto& [name, form, body] : cases) {
        SCOPED_TRACE(name);
        // All cases share one project, so projectInput must build the input without changing it;
        // otherwise an earlier edit would show up in a later body.
        EXPECT_EQ(encode(RoleForms::projectInput(form, project)), body);
    }
}

// A schedule comes before events: "hourly" with push gives "Hourly". An empty schedule counts as
// none, so the events are named after "On". With neither, or with an empty event list, the role is
// "Manual".
TEST(RoleFormTest, ScheduleSummary) {
    EXPECT_EQ(scheduleSummary(assignment("a", "daily 07:30")), "Daily 07:30");
    EXPECT_EQ(scheduleSummary(assignment("a", "hourly", std::vector<std::string>{"push"})), "Hourly");
    EXPECT_EQ(scheduleSummary(assignment("a", std::nullopt, std::vector<std::string>{"push"})), "On push");
    EXPECT_EQ(scheduleSummary(assignment("a", "", std::vector<std::string>{"push", "issues"})), "On push, issues");
    EXPECT_EQ(scheduleSummary(assignment("a", std::nullopt, std::vector<std::string>{})), "Manual");
    EXPECT_EQ(scheduleSummary(assignment("a")), "Manual");
}

// The form edits only the first of the three goals; the other two, one of them with a target, are
// there to show that they survive a save. Limits and roles are left absent on purpose, so that the
// forms have to supply the defaults.
Project goalsProject() {
    Project project;
    project.id = "p1";
    project.name = "Shop";
    project.goals = std::vector<Goal>{{"Grow trials", std::string("trials"), 30.0, std::string("2027-03-01")},
                                      {"Second", std::nullopt, std::nullopt, std::nullopt},
                                      {"Third", std::nullopt, 2.5, std::nullopt}};
    project.reservedForHuman = std::vector<std::string>{"Prices"};
    project.repositoryPath = "/home/sam/shop";
    return project;
}

TEST(GoalsFormTest, FilledFromAProject) {
    auto form = GoalsForm::of(goalsProject());
    EXPECT_EQ(form.name, "Shop");
    EXPECT_EQ(form.goal, "Grow trials");
    EXPECT_EQ(form.metric, "trials");
    EXPECT_EQ(form.target, "30");
    EXPECT_EQ(form.deadline, "2027-03-01");
    EXPECT_EQ(form.reserved, std::vector<std::string>{"Prices"});
    EXPECT_EQ(form.repositoryPath, "/home/sam/shop");
    // The project stores no limits, so these texts are the defaults 20 and 1.
    EXPECT_EQ(form.runsPerDay, "20");
    EXPECT_EQ(form.parallelRuns, "1");
    // Without any goal, the fields of the first goal are simply empty texts.
    auto empty = GoalsForm::of(Project{});
    EXPECT_EQ(empty.goal, "");
    EXPECT_EQ(empty.target, "");
    EXPECT_EQ(empty.repositoryPath, "");

    // A whole number is written without a decimal point, and negative zero loses its sign. The
    // largest value checks the round trip: the text made from 1e300 must be read back as exactly
    // 1e300, or an untouched form would change the stored target.
    EXPECT_EQ(targetText(30.0), "30");
    EXPECT_EQ(targetText(12.5), "12.5");
    EXPECT_EQ(targetText(-4), "-4");
    EXPECT_EQ(targetText(0.1), "0.1");
    EXPECT_EQ(targetText(-0.0), "0");
    EXPECT_EQ(GoalsForms::targetNumber(targetText(1e300)), 1e300);
}

TEST(GoalsFormTest, ChecksInOrderWithTheirMessages) {
    struct Case {
        const char* name;
        // Applied to a form filled from a valid project, so apart from the case meant to break two
        // fields, each change can trip only its own check. An absent message means that the form
        // must pass.
        std::function<void(GoalsForm&)> change;
        std::optional<std::string_view> message;
    };
    // The deadline is checked for its shape only: 2027-13-01 passes, 2027-3-1 does not. Run counts
    // are whole numbers that may have spaces around them or a leading plus. A fraction, an empty
    // text and a number too large for 64 bits all get the same message as a value out of range.
    const Case cases[] = {
        {"nothing changed", [](GoalsForm&) {}, std::nullopt},
        {"the first failing check wins",
         [](GoalsForm& form) {
             // Both fields are wrong here; the name is checked before the target, so its message
             // is the one returned.
             form.name = "   ";
             form.target = "abc";
         },
         GoalsForms::noName},
        {"a name of line breaks is empty", [](GoalsForm& form) { form.name = "\n\t\n"; }, GoalsForms::noName},
        {"letters", [](GoalsForm& form) { form.target = "12a"; }, GoalsForms::targetNotANumber},
        {"infinity", [](GoalsForm& form) { form.target = "inf"; }, GoalsForms::targetNotANumber},
        {"infinity spelled out", [](GoalsForm& form) { form.target = "-Infinity"; }, GoalsForms::targetNotANumber},
        {"not a number", [](GoalsForm& form) { form.target = "nan"; }, GoalsForms::targetNotANumber},
        {"hexadecimal", [](GoalsForm& form) { form.target = "0x10"; }, GoalsForms::targetNotANumber},
        {"too large for a double", [](GoalsForm& form) { form.target = "1e400"; }, GoalsForms::targetNotANumber},
        {"two commas", [](GoalsForm& form) { form.target = "1,2,3"; }, GoalsForms::targetNotANumber},
        {"a sign alone", [](GoalsForm& form) { form.target = "-"; }, GoalsForms::targetNotANumber},
        {"two signs", [](GoalsForm& form) { form.target = "+-5"; }, GoalsForms::targetNotANumber},
        {"a short date", [](GoalsForm& form) { form.deadline = "2027-3-1"; }, GoalsForms::deadlineNotADate},
        {"a date with more", [](GoalsForm& form) { form.deadline = "2027-03-01T00"; }, GoalsForms::deadlineNotADate},
        {"month 13 has the shape", [](GoalsForm& form) { form.deadline = "2027-13-01"; }, std::nullopt},
        {"no runs", [](GoalsForm& form) { form.runsPerDay = "0"; }, GoalsForms::runsPerDayOutOfRange},
        {"too many runs", [](GoalsForm& form) { form.runsPerDay = "501"; }, GoalsForms::runsPerDayOutOfRange},
        {"the most runs", [](GoalsForm& form) { form.runsPerDay = " 500 "; }, std::nullopt},
        {"a fraction of runs", [](GoalsForm& form) { form.runsPerDay = "2.5"; }, GoalsForms::runsPerDayOutOfRange},
        {"runs written with a plus", [](GoalsForm& form) { form.runsPerDay = "+30"; }, std::nullopt},
        {"runs beyond 64 bits", [](GoalsForm& form) { form.runsPerDay = "99999999999999999999"; },
         GoalsForms::runsPerDayOutOfRange},
        {"empty runs", [](GoalsForm& form) { form.runsPerDay = ""; }, GoalsForms::runsPerDayOutOfRange},
        {"too many in parallel", [](GoalsForm& form) { form.parallelRuns = "11"; }, GoalsForms::parallelRunsOutOfRange},
        {"negative in parallel", [](GoalsForm& form) { form.parallelRuns = "-1"; }, GoalsForms::parallelRunsOutOfRange},
        {"the most in parallel", [](GoalsForm& form) { form.parallelRuns = "10"; }, std::nullopt},
    };
    auto project = goalsProject();
    for (const auto& [name, change, message] : cases) {
        SCOPED_TRACE(name);
        // Filled afresh in each pass, so no change carries over into the next case.
        auto form = GoalsForm::of(project);
        change(form);
        auto checked = GoalsForms::validate(form, project);
        // A check returns either a message or an input, not both, and the two branches look at
        // both members to hold it to that.
        if (message) {
            EXPECT_EQ(checked.message, std::optional<std::string>(*message));
            EXPECT_FALSE(checked.input);
        } else {
            // The streamed message is evaluated only if the expectation fails, which is just when
            // there is a message to dereference.
            EXPECT_FALSE(checked.message) << *checked.message;
            EXPECT_TRUE(checked.input);
        }
    }
}

TEST(GoalsFormTest, TargetsAreFiniteNumbersWithAPointOrAComma) {
    struct Case {
        const char* typed;
        std::optional<double> number;
    };
    // A comma is a decimal separator, not a grouping mark, so "1,000" is 1 and "1 000" is refused.
    // The whole text has to be a number: "1e" fails for its missing exponent. An empty text gives
    // no number here, yet the form accepts an empty target and saves the goal without one.
    const Case cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"-4", -4.0}, {"+7", 7.0}, {"1e3", 1000.0}, {".5", 0.5}, {"0", 0.0},
        {"1,000", 1.0}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
        {"1e", std::nullopt}, {"1 000", std::nullopt}, {"١٢", std::nullopt},
    };
    for (const auto& [typed, number] : cases)
        EXPECT_EQ(GoalsForms::targetNumber(typed), number) << typed;
}

TEST(GoalsFormTest, SavedBodies) {
    auto project = goalsProject();
    struct Case {
        const char* name;
        // What the project holds before the form is filled. An absent value differs from limits
        // that are present but carry no numbers.
        std::optional<ProjectLimits> stored;
        std::function<void(GoalsForm&)> change;
        std::string goals;       // the "goals" of the body
        std::string reserved;    // its "reservedForHuman"
        std::string tail;        // what follows them: "limits", if any
    };
    // The second and third goals, which follow the edited first goal in each body, or stand alone
    // once it is removed.
    const std::string further = R"({"text":"Second"},{"text":"Third","target":2.5})";
    // A limit is sent if the project already holds it or the form differs from the default shown.
    // With nothing held, typing 30 sends only runsPerDay and leaves out the untouched parallel
    // runs; a held 20 is sent although it equals the default. Reserved entries are compared after
    // trimming, so "Prices" and "  Prices " become one, at the place of the first.
    const Case cases[] = {
        {"unchanged, no limits held: none sent", std::nullopt, [](GoalsForm&) {},
         R"([{"text":"Grow trials","metric":"trials","target":30,"deadline":"2027-03-01"},)" + further + "]",
         R"(["Prices"])", ""},
        {"a changed runs per day is sent alone", std::nullopt, [](GoalsForm& form) { form.runsPerDay = "30"; },
         R"([{"text":"Grow trials","metric":"trials","target":30,"deadline":"2027-03-01"},)" + further + "]",
         R"(["Prices"])", R"(,"limits":{"runsPerDay":30})"},
        {"a held default is sent again", ProjectLimits{20, std::nullopt}, [](GoalsForm&) {},
         R"([{"text":"Grow trials","metric":"trials","target":30,"deadline":"2027-03-01"},)" + further + "]",
         R"(["Prices"])", R"(,"limits":{"runsPerDay":20})"},
        {"held limits without numbers are sent empty", ProjectLimits{}, [](GoalsForm&) {},
         R"([{"text":"Grow trials","metric":"trials","target":30,"deadline":"2027-03-01"},)" + further + "]",
         R"(["Prices"])", R"(,"limits":{})"},
        {"an empty goal text removes the first goal", std::nullopt, [](GoalsForm& form) { form.goal = "  "; },
         "[" + further + "]", R"(["Prices"])", ""},
        {"a new first goal, trimmed, with a decimal comma and no metric or deadline", std::nullopt,
         [](GoalsForm& form) {
             // The spaces and the line break go, and "12,5" becomes 12.5. The blank metric and the
             // empty deadline leave out their keys instead of sending empty texts.
             form.goal = " Lift retention\n";
             form.metric = " ";
             form.target = " 12,5 ";
             form.deadline = "";
         },
         R"([{"text":"Lift retention","target":12.5},)" + further + "]", R"(["Prices"])", ""},
        {"an empty target is no target", std::nullopt, [](GoalsForm& form) { form.target = ""; },
         R"([{"text":"Grow trials","metric":"trials","deadline":"2027-03-01"},)" + further + "]", R"(["Prices"])",
         ""},
        {"reserved entries are trimmed, empty and repeated ones dropped", std::nullopt,
         [](GoalsForm& form) { form.reserved = {"Prices", "  Prices ", "", "Refunds", " "}; },
         R"([{"text":"Grow trials","metric":"trials","target":30,"deadline":"2027-03-01"},)" + further + "]",
         R"(["Prices","Refunds"])", ""},
    };
    for (const auto& [name, stored, change, goals, reserved, tail] : cases) {
        SCOPED_TRACE(name);
        // Has to come before the form is filled, since the form reads the limits from the project.
        // Assigning an absent value also clears what the previous case stored.
        project.limits = stored;
        auto form = GoalsForm::of(project);
        change(form);
        auto checked = GoalsForms::validate(form, project);
        // An ASSERT, because the input is dereferenced next; a failure ends the whole test, with
        // the later cases not run.
        ASSERT_TRUE(checked.input);
        EXPECT_EQ(encode(*checked.input), R"({"name":"Shop","repositoryPath":"/home/sam/shop","goals":)" + goals +
                                              R"(,"roles":[],"reservedForHuman":)" + reserved + tail + "}");
    }

    // The name and the path are trimmed; an emptied path is left out.
    project.limits.reset();
    auto form = GoalsForm::of(project);
    form.name = "  Harbor ";
    form.repositoryPath = " \n";
    auto checked = GoalsForms::validate(form, project);
    ASSERT_TRUE(checked.input);
    EXPECT_EQ(checked.input->name, "Harbor");
    EXPECT_FALSE(checked.input->repositoryPath);
    // A project without goals and an empty goal text sends an empty list.
    Project bare;
    bare.name = "Bare";
    checked = GoalsForms::validate(GoalsForm::of(bare), bare);
    ASSERT_TRUE(checked.input);
    // The limits key is missing because the project holds none and the form still shows the
    // defaults.
    EXPECT_EQ(encode(*checked.input), R"({"name":"Bare","goals":[],"roles":[],"reservedForHuman":[]})");
}

}
}
