#include "SampleData.h"

#include "foundation/crypto/SHA256.h"
#include "foundation/time/ISO8601.h"

#include <algorithm>
#include <functional>

namespace tessaront::sample {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view projectName = "Harbor Books";
constexpr std::string_view sampleRole = "developer";
const Executor& sampleRoleExecutor = Executor::claudeCode;

Project harborBooks(const std::string& createdAt, const std::string& repositoryPath)
{
    Project project;
    project.id = std::string(projectId);
    project.name = std::string(projectName);
    project.repositoryPath = repositoryPath;
    project.createdAt = createdAt;
    project.goals = std::vector<Goal>{
        {"Fewer customers give up at checkout", "checkout_abandonment_rate", 0.55, "2025-12-31"},
        {"Answer every support mail within one working day", std::nullopt, std::nullopt, std::nullopt}};
    project.roles = std::vector<RoleAssignment>{
        {std::string(sampleRole), "1d", std::nullopt, AutonomyLevel::a1, sampleRoleExecutor,
         "Keep changes small; every change to payments goes through a question first."},
        {"analyst", "1w", std::nullopt, AutonomyLevel::a0, Executor::claudeCode, std::nullopt},
        {"pm", "1w", std::nullopt, AutonomyLevel::a1, Executor::codex, std::nullopt}};
    project.reservedForHuman = std::vector<std::string>{"Pricing", "Refunds over 200 EUR"};
    project.paused = false;
    project.limits = ProjectLimits{12, 2};
    return project;
}

std::vector<Escalation> escalations(const std::function<std::string(std::chrono::minutes)>& ago)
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
    retry.createdAt = ago(25min);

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
    stock.answer = EscalationAnswer{EscalationAnswerKind::approve, std::nullopt, 0};
    stock.answeredAt = ago(23h);
    return {retry, mail, stock};
}

}

Account account(std::chrono::system_clock::time_point now, const std::string& repositoryPath)
{
    auto ago = [now](std::chrono::minutes minutes) { return ISO8601::format(now - minutes); };
    Account account;
    account.settings = AccountSettings{"Sam Rivera", "Europe/Berlin", {true, true, false}};
    account.project = harborBooks(ago(std::chrono::hours(24 * 40)), repositoryPath);
    account.escalations = escalations(ago);

    Hypothesis dates;
    dates.id = "hyp-12";
    dates.number = 12;
    dates.projectId = std::string(projectId);
    dates.projectName = std::string(projectName);
    dates.role = "analyst";
    dates.status = HypothesisStatus::proposed;
    dates.title = "Showing the delivery date on the product page lowers checkout abandonment";
    dates.evidence = "Of 1,930 checkouts last month, those that showed a delivery date were given up 9 points less often.";
    dates.change = "Show \"arrives by <date>\" under the price on every product page.";
    dates.metric = "checkout_abandonment_rate";
    dates.expect = "down from 0.62 to 0.57";
    dates.window = "14 days";
    dates.stopIf = "the rate rises above 0.65";
    dates.createdAt = ago(std::chrono::hours(5));
    account.hypotheses = {dates};

    account.offline = Runner{std::string(offlineRunnerId), "sam-laptop", RunnerPlatform::linux,
                             ago(std::chrono::hours(24 * 60)), ago(std::chrono::hours(24 * 3)), "0.1.0",
                             std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}}};

    RoleActivity developer;
    developer.projectId = std::string(projectId);
    developer.role = "developer";
    developer.state = RoleState::needsYou;
    developer.lastRun = LastRun{"job-1042", ago(std::chrono::minutes(25)), JournalStatus::needsYou,
                                "Retry declined card payments once"};
    developer.nextRunAt = ISO8601::format(now + std::chrono::hours(20));
    developer.waitingForYou = 1;

    // Nothing runs before this computer is connected: the other one is offline.
    RoleActivity analyst;
    analyst.projectId = std::string(projectId);
    analyst.role = "analyst";
    analyst.state = RoleState::idle;
    analyst.nextRunAt = ISO8601::format(now + std::chrono::hours(2));
    analyst.lastRun = LastRun{"job-1036", ago(std::chrono::minutes(70)), JournalStatus::needsYou,
                              "Delivery dates and the weekend newsletter"};
    analyst.waitingForYou = 1;

    RoleActivity pm;
    pm.projectId = std::string(projectId);
    pm.role = "pm";
    pm.state = RoleState::done;
    pm.lastRun = LastRun{"job-1039", ago(std::chrono::hours(3)), JournalStatus::done,
                         "This week's priorities for the checkout goal"};
    pm.nextRunAt = ISO8601::format(now + std::chrono::hours(24 * 4));
    account.activity = Activity{{developer, analyst, pm}};

    account.exported.exportedAt = ISO8601::format(now);
    account.exported.settings = account.settings;
    account.exported.projects = {account.project};
    account.exported.runners = {account.offline};
    account.exported.escalations = account.escalations;
    account.exported.hypotheses = account.hypotheses;
    return account;
}

Job job(const std::string& repositoryPath, const std::optional<std::vector<ExecutorStatus>>& executors)
{
    Job job;
    job.id = std::string(jobId);
    job.projectId = std::string(projectId);
    job.repositoryPath = repositoryPath;
    job.role = std::string(sampleRole);
    job.trigger = JobTrigger::message;
    job.executor = sampleRoleExecutor;
    if (executors) {
        auto ready = [&](const Executor& executor) {
            return std::ranges::any_of(*executors, [&](const ExecutorStatus& status) {
                return status.executor == executor && status.installed && status.signedIn;
            });
        };
        if (!ready(sampleRoleExecutor) && ready(Executor::codex))
            job.executor = Executor::codex;
    }
    job.maxTurns = 10;
    job.timeoutMinutes = 10;
    job.context = JobContext{{},
                             {{"msg-sample-1", "Add one line to the end of README.md saying that this copy of Harbor "
                                               "Books was tried with Tessaront, and commit it. Change nothing else."}},
                             std::nullopt};
    return job;
}

}
