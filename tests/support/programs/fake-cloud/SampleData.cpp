/*
 * Builds the sample account around one project, Harbor Books, as records whose times count back
 * from a given now. account() calls the local builders in order, because later ones use earlier
 * results: the journal needs the questions, the weekly summary needs the proposed hypothesis, and
 * the export copies the finished parts. The same ids, times and titles appear in questions, runs
 * and role activity, so a change to one story has to be made in each of them. tool(),
 * decisionEntry() and job() make single records from what they are given, and sampleJob() builds
 * on job().
 */
#include "SampleData.h"

#include "foundation/crypto/SHA256.h"
#include "foundation/time/ISO8601.h"

#include <algorithm>
#include <functional>

namespace tessaront::sample {

namespace {

using namespace std::chrono_literals;
using Ago = std::function<std::string(std::chrono::minutes)>;

constexpr std::string_view projectName = "Harbor Books";
// harborBooks() puts this role into the project and sampleJob() looks it up again by the same key.
constexpr std::string_view sampleRole = "developer";

}

// Makes one tool with fingerprints that fit its state. effective is stored as it comes: it is not
// derived from the group, and the tool's own mode is left for the caller to set.
ConnectorToolPolicy tool(std::string name, std::string description, const ToolGroup& group, const ToolMode& effective,
                         const ToolState& state)
{
    ConnectorToolPolicy made;
    // Has to come before the moves below, which empty both texts. The line break between them
    // keeps name and description apart in the hash.
    made.fingerprint = sha256Hex(name + "\n" + description);
    // A confirmed tool holds the same hash twice. A changed one gets the hash of its name alone,
    // which differs from the current fingerprint. A new one gets no confirmed hash.
    if (state == ToolState::confirmed)
        made.confirmedFingerprint = made.fingerprint;
    else if (state == ToolState::changed)
        made.confirmedFingerprint = sha256Hex(name);
    made.name = std::move(name);
    made.description = std::move(description);
    made.group = group;
    made.effectiveMode = effective;
    made.state = state;
    return made;
}

namespace {

// The project's connections: the newsletter's MCP server, whose scheduled sends wait for the
// person (the inbox's held call is one), and the shop's REST API, with a tool blocked by its own
// mode, one still to confirm and one whose description changed since it was confirmed.
std::vector<Connector> connections(const Ago& ago)
{
    Connector newsletter;
    newsletter.id = "conn-newsletter";
    newsletter.name = "Newsletter";
    newsletter.kind = ConnectorKind::mcp;
    newsletter.source = "https://newsletter.harbor-books.example/mcp";
    newsletter.status = ConnectorStatus::ready;
    newsletter.refreshedAt = ago(std::chrono::hours(24 * 2));
    newsletter.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    // The order counts: the risks below are set by position. schedule_send is also the tool named
    // by the held call in escalations(), so rename it in both places.
    newsletter.tools = {
        tool("list_subscribers", "Lists the newsletter's subscribers, page by page.", ToolGroup::readOnly,
             ToolMode::alwaysAllow),
        tool("schedule_send", "Schedules a mail to an audience at a given time.", ToolGroup::write,
             ToolMode::needsApproval),
        tool("delete_subscriber", "Removes one subscriber and their history.", ToolGroup::write,
             ToolMode::needsApproval, ToolState::new_)};
    newsletter.tools[1].risk = ConnectorToolPolicyRisk::massMessaging;
    newsletter.tools[2].risk = ConnectorToolPolicyRisk::deletion;

    Connector shop;
    shop.id = "conn-shop";
    shop.name = "Shop orders";
    shop.kind = ConnectorKind::rest;
    shop.source = "https://shop.harbor-books.example/api/openapi.json";
    shop.status = ConnectorStatus::ready;
    shop.refreshedAt = ago(std::chrono::hours(24 * 5));
    shop.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    shop.tools = {
        tool("list_orders", "Lists the shop's orders, newest first.", ToolGroup::readOnly, ToolMode::alwaysAllow),
        tool("get_order", "Reads one order with its items and payments.", ToolGroup::readOnly, ToolMode::alwaysAllow),
        tool("update_stock", "Sets how many copies of a title are in stock.", ToolGroup::write, ToolMode::needsApproval,
             ToolState::changed),
        tool("refund_order", "Refunds an order in full or in part.", ToolGroup::write, ToolMode::blocked)};
    // tool() has set only the effective mode. Setting the tool's own mode as well makes the block
    // its own, not one that comes from the group.
    shop.tools[3].mode = ToolMode::blocked;
    shop.tools[3].risk = ConnectorToolPolicyRisk::payment;
    return {newsletter, shop};
}

Project harborBooks(const Ago& ago, const std::string& repositoryPath)
{
    Project project;
    project.id = std::string(projectId);
    project.name = std::string(projectName);
    project.repositoryPath = repositoryPath;
    project.createdAt = ago(std::chrono::hours(24 * 40));
    // The first goal is measured by a metric that the journal and the proposed hypothesis name
    // too; the second shows a goal without metric, target or date.
    project.goals = std::vector<Goal>{
        {"Fewer customers give up at checkout", "checkout_abandonment_rate", 0.55, "2025-12-31"},
        {"Answer every support mail within one working day", std::nullopt, std::nullopt, std::nullopt}};
    // The three roles return in the questions, the journal and the activity, where they are
    // written out as text, so a key changed here must be changed there.
    project.roles = std::vector<RoleAssignment>{
        {std::string(sampleRole), "daily 09:00", std::nullopt, AutonomyLevel::a1, Executor::claudeCode,
         "Keep changes small; every change to payments goes through a question first."},
        {"analyst", "daily 07:30", std::nullopt, AutonomyLevel::a0, Executor::claudeCode, std::nullopt},
        {"pm", "weekly mon 08:00", std::nullopt, AutonomyLevel::a1, Executor::codex, std::nullopt}};
    project.reservedForHuman = std::vector<std::string>{"Pricing", "Refunds over 200 EUR"};
    project.paused = false;
    project.limits = ProjectLimits{12, 2};
    project.connectors = connections(ago);
    return project;
}

// Returns two open questions and one answered one. journal() takes the answered one by its
// position, so it must stay third.
std::vector<Escalation> escalations(const Ago& ago)
{
    Escalation retry;
    retry.id = "esc-7f3a";
    retry.projectId = std::string(projectId);
    retry.role = "developer";
    retry.verdict = "The retry for declined card payments is ready, but it changes when customers are charged.";
    retry.whatWasDone = "Wrote the retry on the branch tessaront/developer/job-1042 and ran the payment tests (all 148 pass).";
    retry.question = "Should a declined card payment be tried once more after 10 minutes?";
    retry.options = {
        {"Retry once after 10 minutes",
         "About one in three declined orders would go through; a customer may see a second attempt on the statement.",
         true, std::nullopt},
        {"Keep declining at once", "Nothing changes for customers; the branch is closed.", true, std::nullopt}};
    retry.recommendation = "Retry once: 12 of the 31 declines last week were timeouts at the payment gateway.";
    retry.ifNoAnswer = "The change stays on its branch and nothing ships.";
    // An https pull request and page open; the file: address shows as plain text only.
    retry.evidence = std::vector<std::string>{"https://github.com/sam-rivera/harbor-books/pull/1042",
                                              "https://status.example.com/incidents/311",
                                              "file:///home/sam/src/harbor-books/logs/payments.log",
                                              "tests/payments/retry_test.py: 148 passed"};
    retry.status = EscalationStatus::open;
    retry.urgent = true;
    // The same age as the finish of run job-1042 in journal(): the question appears when its run
    // ends. The mail below is tied to job-1036 in the same way, at 70 minutes.
    retry.createdAt = ago(25min);

    // Kept in a variable so that the call and its hash use the same bytes; a hash written by hand
    // would stop matching after the first edit of the text.
    std::string arguments = R"({"audience":"newsletter","subject":"Free delivery this weekend","sendAt":"Saturday 09:00"})";
    Escalation mail;
    mail.id = "esc-81c2";
    mail.projectId = std::string(projectId);
    mail.role = "analyst";
    mail.verdict = "Customers who saw the delivery date bought more often; the newsletter could tell the rest.";
    mail.question = "May the newsletter to 4,210 subscribers go out on Saturday morning?";
    mail.options = {{"Send it", "4,210 people get the mail; it cannot be called back.", false, std::nullopt},
                    {"Don't send", "No mail goes out this week.", true, std::nullopt}};
    mail.recommendation = "Send it: the last two weekend mails each brought about 40 orders.";
    mail.ifNoAnswer = "The mail is not sent.";
    mail.status = EscalationStatus::open;
    mail.createdAt = ago(70min);
    // Connection id, name and tool repeat those in connections(), which makes this a held call of
    // a tool the project has.
    mail.toolCall = ToolCallRequest{"conn-newsletter", "Newsletter", "schedule_send", arguments, sha256Hex(arguments)};

    Escalation stock;
    stock.id = "esc-5d09";
    stock.projectId = std::string(projectId);
    stock.role = "pm";
    stock.verdict = "Two titles sold out twice this month.";
    stock.question = "Should the shop show \"back in 2 weeks\" instead of hiding sold-out titles?";
    stock.options = {{"Show them with the date", "Sold-out titles stay visible with their date.", true, std::nullopt},
                     {"Keep hiding them", "Nothing changes.", true, std::nullopt}};
    stock.status = EscalationStatus::answered;
    stock.createdAt = ago(26h);
    // An answer and its time belong to the answered state. decisionEntry() reads both, and the
    // time becomes the place of the decision in the journal.
    stock.answer = EscalationAnswer{EscalationAnswerKind::approve, std::nullopt, 0};
    stock.answeredAt = ago(23h);
    return {retry, mail, stock};
}

// Makes a run with the common case filled in: started by schedule, ended with exit code 0. run is
// set on every entry returned, which is why journal() can write through it without a check;
// callers then overwrite what differs.
JournalEntry runEntry(std::string jobId, std::string role, const JournalStatus& status, std::string title,
                      std::string startedAt, std::string finishedAt, const Executor& executor)
{
    JournalEntry entry;
    // Reads jobId before it is moved into the run below, giving for example run-job-1042. In the
    // same way at copies finishedAt, which is moved only later.
    entry.id = "run-" + jobId;
    entry.kind = JournalEntryKind::run;
    entry.projectId = std::string(projectId);
    entry.projectName = std::string(projectName);
    entry.role = std::move(role);
    entry.at = finishedAt;
    entry.status = status;
    entry.title = std::move(title);
    JournalRun run;
    run.jobId = std::move(jobId);
    run.trigger = JournalRunTrigger::schedule;
    run.executor = executor;
    run.startedAt = std::move(startedAt);
    run.finishedAt = std::move(finishedAt);
    run.exitCode = 0;
    run.instructions = {{"project", 1}};
    entry.run = std::move(run);
    return entry;
}

// The last four days of the project: the runs behind the open questions and the roles' last
// runs, the answered question, a run that failed, one the guard stopped and a rejected change.
std::vector<JournalEntry> journal(const Ago& ago, const std::vector<Escalation>& asked)
{
    // Id, finish time and title appear again in the developer's last run in account(), so that the
    // journal and the role's activity tell the same story.
    auto retry = runEntry("job-1042", "developer", JournalStatus::needsYou, "Retry declined card payments once",
                          ago(47min), ago(25min), Executor::claudeCode);
    retry.run->schedule = "daily 09:00";
    retry.run->autonomy = "A1";
    retry.run->findings = "Declined card payments are never tried again; 12 of the 31 declines last week were "
                          "timeouts at the payment gateway.";
    retry.run->expected = "About one in three of those orders goes through on the second try.";
    retry.run->next = "Waits for your answer before the retry ships.";
    // The two counts are the 31 declines and 12 timeouts quoted in the findings above and in the
    // question's recommendation.
    retry.run->metrics = {{"declined_payments", 31, std::nullopt}, {"gateway_timeouts", 12, std::nullopt}};
    retry.run->evidence = {{"PR #1042", "https://github.com/sam-rivera/harbor-books/pull/1042"},
                           {"Payment tests: 148 passed", std::nullopt}};

    auto dates = runEntry("job-1036", "analyst", JournalStatus::needsYou, "Delivery dates and the weekend newsletter",
                          ago(95min), ago(70min), Executor::claudeCode);
    dates.run->schedule = "daily 07:30";
    dates.run->autonomy = "A0";
    dates.run->findings = "Checkouts that showed a delivery date were given up 9 points less often than those "
                          "that did not.";
    dates.run->next = "The newsletter could tell the other customers; it waits for your answer.";
    // 0.53 lies nine points below the 0.62 from which the proposed hypothesis starts, which fits
    // the 9 points in the findings. The 1,930 checkouts are quoted there too.
    dates.run->metrics = {{"checkout_abandonment_rate", 0.53, std::nullopt}, {"checkouts", 1930, std::nullopt}};
    dates.run->evidence = {{"Checkout funnel, last 30 days", "https://analytics.example.com/harbor-books/funnel"}};

    auto priorities = runEntry("job-1039", "pm", JournalStatus::done, "This week's priorities for the checkout goal",
                               ago(200min), ago(3h), Executor::codex);
    priorities.run->schedule = "weekly mon 08:00";
    priorities.run->autonomy = "A1";
    priorities.run->summary = "The delivery date and the payment retry come first; the newsletter waits for your "
                              "answer.";

    // Made from the question itself, so verdict, options and answer cannot drift from it. at()
    // throws if fewer than three questions are passed in.
    auto stock = decisionEntry(asked.at(2), "Show sold-out titles with the date they are back?",
                               std::string(projectName));

    auto covers = runEntry("job-1031", "developer", JournalStatus::done, "Fixed the cover images that did not load on "
                                                                        "phones",
                           ago(std::chrono::hours(29)), ago(std::chrono::hours(28)), Executor::claudeCode);
    // Replaces the schedule that runEntry() sets, because this run was started by a message. The
    // message is 30 hours old and the run began 29 hours ago, so it arrived first.
    covers.run->trigger = JournalRunTrigger::message;
    covers.run->summary = "The images asked for a size phones never have; they load at every width now.";
    covers.run->evidence = {{"PR #1031", "https://github.com/sam-rivera/harbor-books/pull/1031"}};
    covers.run->messages = {{"msg-31", "The covers are broken on my phone, please look first.", ago(std::chrono::hours(30))}};
    covers.run->replies = 1;

    auto search = runEntry("job-1028", "developer", JournalStatus::failed, "The search index rebuild did not finish",
                           ago(std::chrono::hours(50)), ago(std::chrono::hours(49)), Executor::claudeCode);
    // runEntry() leaves 0 whatever the status is, so a failed run has to set its own exit code.
    search.run->exitCode = 1;
    search.run->summary = "The rebuild ran out of its 10 minutes at 61% of the catalogue.";

    auto prices = runEntry("job-1025", "analyst", JournalStatus::refused, "Competitor prices were not read",
                           ago(std::chrono::hours(74)), ago(std::chrono::hours(73)), Executor::claudeCode);
    prices.run->trigger = JournalRunTrigger::manual;
    // Matches the two refused calls in the summary text below.
    prices.run->guardRefusals = 2;
    prices.run->summary = "The tool guard refused both calls to the price site: it is not one of the project's "
                          "connections.";

    // Exists only to feed decisionEntry(): it is not part of the account's questions. Its status
    // stays unset, as decisionEntry() does not read it.
    Escalation provider;
    provider.id = "esc-4b11";
    provider.projectId = std::string(projectId);
    provider.role = "developer";
    provider.verdict = "A second payment provider would take over when the first one fails.";
    provider.question = "Add a second payment provider as a fallback?";
    provider.options = {{"Add it", "Checkout asks the second provider when the first one fails.", true, std::nullopt},
                        {"Not now", "Nothing changes.", true, std::nullopt}};
    provider.recommendation = "Add it: the gateway failed twice this month.";
    provider.createdAt = ago(std::chrono::hours(80));
    provider.answer = EscalationAnswer{EscalationAnswerKind::reject, "Not before the summer sale.", std::nullopt};
    provider.answeredAt = ago(std::chrono::hours(78));
    auto rejected = decisionEntry(provider, "A second payment provider as a fallback?", std::string(projectName));

    // Newest first by at: 25 and 70 minutes, then 3, 23, 28, 49, 73 and 78 hours. Nothing sorts
    // the list, so a new entry must be put in its place by hand.
    return {retry, dates, priorities, stock, covers, search, prices, rejected};
}

// Fills the fields that the three sample hypotheses share; the caller adds evidence, change,
// metric and the rest. The number is given apart from the id and has to agree with it, as in hyp-9
// and 9.
Hypothesis hypothesis(std::string id, std::int64_t number, const HypothesisStatus& status, std::string role,
                      std::string title, std::string createdAt)
{
    Hypothesis made;
    made.id = std::move(id);
    made.number = number;
    made.projectId = std::string(projectId);
    made.projectName = std::string(projectName);
    made.role = std::move(role);
    made.status = status;
    made.title = std::move(title);
    made.createdAt = std::move(createdAt);
    return made;
}

// This week: the project's metric against the week before, the proposal of the inbox's hypothesis, a
// change kept and one rolled back, and the auditor's note on the kept one.
WeeklySummary summary(const Ago& ago, const Hypothesis& proposed, std::string from, std::string to)
{
    WeeklySummary week;
    week.from = std::move(from);
    week.to = std::move(to);
    // Fixed figures, not counted from the journal, so a new run in journal() does not change them.
    week.runs = 9;
    week.answered = 1;
    week.projects = {{std::string(projectId), std::string(projectName), "Orders this week", 212, std::nullopt, 188}};
    // A copy, so the hypothesis must be complete when it is passed in; fields set afterwards would
    // be missing from the summary.
    week.proposed = {proposed};

    auto delivery = hypothesis("hyp-9", 9, HypothesisStatus::kept, "analyst", "Free delivery from 25 EUR raises the "
                                                                              "order size",
                               ago(std::chrono::hours(24 * 20)));
    delivery.evidence = "Orders just under 25 EUR were a fifth of all orders.";
    delivery.change = "Free delivery from 25 EUR instead of 35 EUR.";
    delivery.metric = "orders_over_25_eur";
    delivery.expect = "up from 31% to 36%";
    delivery.window = "14 days";
    // The times have to leave room for the window: decided 19 days ago plus 14 days of trial ends
    // 5 days ago, and the verdict came 30 hours ago. For the pop-up the trial ended 3 days ago and
    // the verdict is 50 hours old.
    delivery.decidedAt = ago(std::chrono::hours(24 * 19));
    delivery.verdict = HypothesisVerdict{HypothesisVerdictStatus::kept, "Orders over 25 EUR rose from 31% to 38%.",
                                         ago(std::chrono::hours(30))};

    // The counterpart of the kept change: it expected +15% and reached 2%, so it was rolled back,
    // while the other aimed at 36% and reached 38%.
    auto popup = hypothesis("hyp-10", 10, HypothesisStatus::rolledBack, "pm",
                            "A first-order discount pop-up brings new customers", ago(std::chrono::hours(24 * 18)));
    popup.evidence = "Half of the visitors leave the first page without a click.";
    popup.change = "A pop-up with 10% off the first order.";
    popup.metric = "first_orders";
    popup.expect = "+15%";
    popup.window = "14 days";
    popup.decidedAt = ago(std::chrono::hours(24 * 17));
    popup.verdict = HypothesisVerdict{HypothesisVerdictStatus::rolledBack,
                                      "First orders rose 2%; visitors left the first page more often.",
                                      ago(std::chrono::hours(50))};
    week.results = {delivery, popup};
    // Takes id and number from the hypothesis, so the note keeps pointing at it if either changes.
    week.notes = {{delivery.id, delivery.number, "Checked against the raw orders: the rise holds without the "
                                                 "holiday weekend."}};
    return week;
}

// The catalogue of the add-connection sheet. Their icons would come from the suppliers' sites,
// which the local road does not reach: the cards show none.
std::vector<ConnectorSuggestion> suggestions()
{
    // The command for files ends with a space on purpose: the folder is typed after it and must
    // stay an argument of its own.
    return {{"github", "GitHub", "Issues, pull requests and code of your repositories.", ConnectorKind::mcp,
             "https://api.githubcopilot.com/mcp/", false, std::nullopt, "https://github.com", ""},
            {"stripe", "Stripe", "Payments, customers and refunds.", ConnectorKind::rest,
             "https://raw.githubusercontent.com/stripe/openapi/master/openapi/spec3.json", false, std::nullopt,
             "https://stripe.com", ""},
            {"files", "Files on this computer", "Lets the agents read the files of one folder.", ConnectorKind::mcp,
             "npx -y @modelcontextprotocol/server-filesystem ", true, "Add the folder the agents may read.",
             "https://github.com/modelcontextprotocol/servers", ""}};
}

}

// Assembles the whole account for the moment now. The week's bounds come from the caller and are
// not derived from now; they are used only for the summary. repositoryPath is stored in the
// project as given.
Account account(std::chrono::system_clock::time_point now, const std::string& repositoryPath,
                std::chrono::system_clock::time_point weekStart, std::chrono::system_clock::time_point weekEnd)
{
    Ago ago = [now](std::chrono::minutes minutes) { return ISO8601::format(now - minutes); };
    Account account;
    account.settings = AccountSettings{"Sam Rivera", "Europe/Berlin", {true, true, false}};
    account.project = harborBooks(ago, repositoryPath);
    // Uses the project's creation time, so the project has to be made first.
    account.instructions = {
        Instruction{"project", "Keep changes small and explain them in the pull request.", 1, account.project.createdAt}};
    account.escalations = escalations(ago);

    // Filled in completely before it is copied, first into the hypotheses and then into the weekly
    // summary, so both show the same proposal.
    auto dates = hypothesis("hyp-12", 12, HypothesisStatus::proposed, "analyst",
                            "Showing the delivery date on the product page lowers checkout abandonment", ago(5h));
    dates.evidence = "Of 1,930 checkouts last month, those that showed a delivery date were given up 9 points less often.";
    dates.change = "Show \"arrives by <date>\" under the price on every product page.";
    dates.metric = "checkout_abandonment_rate";
    dates.expect = "down from 0.62 to 0.57";
    dates.window = "14 days";
    dates.stopIf = "the rate rises above 0.65";
    account.hypotheses = {dates};

    account.offline = Runner{std::string(offlineRunnerId), "sam-laptop", RunnerPlatform::linux,
                             ago(std::chrono::hours(24 * 60)), ago(std::chrono::hours(24 * 3)), "0.1.0",
                             std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}}};

    // Each role's activity restates other records: state, last run and title follow the journal,
    // and waitingForYou is the number of the role's open questions, one here.
    RoleActivity developer;
    developer.projectId = std::string(projectId);
    developer.role = "developer";
    developer.state = RoleState::needsYou;
    developer.lastRun = LastRun{"job-1042", ago(25min), JournalStatus::needsYou, "Retry declined card payments once"};
    developer.nextRunAt = ISO8601::format(now + std::chrono::hours(20));
    developer.waitingForYou = 1;

    // Nothing runs before this computer is connected: the other one is offline.
    RoleActivity analyst;
    analyst.projectId = std::string(projectId);
    analyst.role = "analyst";
    analyst.state = RoleState::needsYou;
    analyst.nextRunAt = ISO8601::format(now + std::chrono::hours(2));
    analyst.lastRun = LastRun{"job-1036", ago(70min), JournalStatus::needsYou, "Delivery dates and the weekend newsletter"};
    analyst.waitingForYou = 1;

    // The only question of this role is already answered, so it is done, and no waiting count is
    // set.
    RoleActivity pm;
    pm.projectId = std::string(projectId);
    pm.role = "pm";
    pm.state = RoleState::done;
    pm.lastRun = LastRun{"job-1039", ago(3h), JournalStatus::done, "This week's priorities for the checkout goal"};
    pm.nextRunAt = ISO8601::format(now + std::chrono::hours(24 * 4));
    account.activity = Activity{{developer, analyst, pm}};

    // Needs the escalations set above, as one of them is turned into a decision.
    account.journal = journal(ago, account.escalations);
    account.summary = summary(ago, dates, ISO8601::format(weekStart, ISO8601::Precision::seconds),
                              ISO8601::format(weekEnd, ISO8601::Precision::seconds));
    account.suggestions = suggestions();

    // Copies of the parts finished above. Whoever changes the account later, as enlarge() does,
    // has to update the export as well, because nothing links the two.
    account.exported.exportedAt = ISO8601::format(now);
    account.exported.settings = account.settings;
    account.exported.projects = {account.project};
    account.exported.runners = {account.offline};
    account.exported.escalations = account.escalations;
    account.exported.journal = account.journal;
    account.exported.hypotheses = account.hypotheses;
    return account;
}

// Turns a question into the journal entry of its decision. The title and the project's name come
// from the caller: the question's own text may be too long for a title, and only its project id is
// read here.
JournalEntry decisionEntry(const Escalation& answered, std::string title, std::string ownerName)
{
    JournalEntry entry;
    entry.id = "dec-" + answered.id;
    entry.kind = JournalEntryKind::decision;
    entry.projectId = answered.projectId;
    entry.projectName = std::move(ownerName);
    entry.role = answered.role;
    // The entry stands at the time of the answer; without one it falls back to the time of the
    // question. The decision below still keeps when it was asked, so the stock question is listed
    // at 23 hours and asked at 26.
    entry.at = answered.answeredAt.value_or(answered.createdAt);
    entry.status = JournalStatus::answered;
    entry.title = std::move(title);
    // A question without an answer is recorded as approved, so pass only answered ones when the
    // outcome matters.
    entry.decision = JournalDecision{answered.id,
                                     answered.verdict,
                                     answered.question,
                                     answered.recommendation,
                                     answered.ifNoAnswer,
                                     answered.createdAt,
                                     answered.answer.value_or(EscalationAnswer{EscalationAnswerKind::approve}),
                                     answered.options};
    return entry;
}

// Makes the job for one role of a project and settles which executor runs it. executors is what
// the computer reports; without a value the role's choice stands unchecked.
Job job(std::string id, const Project& project, const RoleAssignment& role, const JobTrigger& trigger,
        std::optional<JobContext> context, const std::optional<std::vector<ExecutorStatus>>& executors)
{
    Job job;
    job.id = std::move(id);
    job.projectId = project.id;
    // A project without a repository gives an empty path, not an error.
    job.repositoryPath = project.repositoryPath.value_or("");
    job.role = role.role;
    job.trigger = trigger;
    // A role that names no executor gets Claude Code, and this default is then checked like an
    // explicit choice.
    job.executor = role.executor.value_or(Executor::claudeCode);
    if (executors) {
        // Ready means installed and signed in. An executor missing from the list counts as not
        // ready, and with an empty list neither is.
        auto ready = [&](const Executor& executor) {
            return std::ranges::any_of(*executors, [&](const ExecutorStatus& status) {
                return status.executor == executor && status.installed && status.signedIn;
            });
        };
        // Switches only when that helps. A role set to Codex on a computer where only Claude Code
        // is signed in gets Claude Code; if neither is ready, the role's own choice is kept.
        const Executor& other = job.executor == Executor::codex ? Executor::claudeCode : Executor::codex;
        if (!ready(job.executor) && ready(other))
            job.executor = other;
    }
    job.maxTurns = 10;
    job.timeoutMinutes = 10;
    job.context = std::move(context);
    return job;
}

// Makes the job that asks for a small commit in the sample repository, in the name of the
// developer role and with the same choice of executor as other jobs.
Job sampleJob(const Project& project, const std::optional<std::vector<ExecutorStatus>>& executors)
{
    // Starts from a bare role, so a project without roles, or without this one, still gives a job,
    // with the default executor. If the key occurs twice, the last one counts.
    RoleAssignment developer{std::string(sampleRole)};
    if (project.roles)
        for (const auto& role : *project.roles)
            if (role.role == sampleRole)
                developer = role;
    // The trigger and the context belong together: a job started by a message has to carry that
    // message.
    return job(std::string(jobId), project, developer, JobTrigger::message,
               JobContext{{},
                          {{"msg-sample-1", "Add one line to the end of README.md saying that this copy of Harbor "
                                            "Books was tried with Tessaront, and commit it. Change nothing else."}},
                          std::nullopt},
               executors);
}

}
