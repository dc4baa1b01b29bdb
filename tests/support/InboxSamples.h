// InboxSamples: escalations, projects, role activity and answers for the inbox's tests.
#pragma once

#include "contracts/ActivityRecords.h"
#include "contracts/EscalationRecords.h"
#include "contracts/ProjectRecords.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tessaront::test {

// The status text goes through EscalationStatus, so a test can name any state as a string. The
// other defaults make an open question from the reviewer of p1; options, answer and tool call stay
// unset. escalation("e1") asks "Merge e1?".
inline Escalation escalation(std::string id, std::string status = "open", std::string projectId = "p1",
                             std::string role = "reviewer") {
    Escalation made;
    made.id = std::move(id);
    made.projectId = std::move(projectId);
    made.role = std::move(role);
    made.verdict = "needs a decision";
    // Reads made.id because the parameter id has already been moved from.
    made.question = "Merge " + made.id + "?";
    made.status = EscalationStatus(std::move(status));
    made.createdAt = "2026-03-04T12:00:00Z";
    return made;
}

// Works on its own copy and appends, so options already in made stay in front. Every label gets an
// empty second field, true and no fourth value. withOptions(escalation("e1"), {"Yes", "No"}) gives
// e1 two options in that order.
inline Escalation withOptions(Escalation made, std::initializer_list<const char*> labels) {
    for (const char* label : labels)
        made.options.push_back({label, "", true, std::nullopt});
    return made;
}

// The creation time is fixed, so projects made here tie on createdAt and differ just in id and
// name.
inline Project project(std::string id, std::string name) {
    Project made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.createdAt = "2026-01-01T00:00:00Z";
    return made;
}

// The default project is p1, as in escalation(), so a role and an escalation made with defaults
// belong to the same project, though to different roles (developer and reviewer).
inline RoleActivity roleIn(const char* state, std::string projectId = "p1") {
    RoleActivity role;
    role.projectId = std::move(projectId);
    role.role = "developer";
    role.state = RoleState(state);
    return role;
}

// Both extras are absent unless given. An option of 0 is a real value and differs from no option
// at all.
inline EscalationAnswer answerOf(const char* kind, std::optional<std::string> text = std::nullopt,
                                 std::optional<std::int64_t> option = std::nullopt) {
    return EscalationAnswer{EscalationAnswerKind(kind), std::move(text), option};
}

// A small inbox as people see it, created on 2 March 2026 between 08:00 and 09:20 UTC: a question
// from a report with options and a recommendation and evidence (an https pull request, an https
// page and a file: address that must never open), a held tool call, an answered question, and a
// project to name them.
struct SampleInbox {
    // These name their project by id; "harbor" must match the id of an entry in projects for the
    // name to be found.
    std::vector<Escalation> escalations;
    std::vector<Project> projects;
};

// The three escalations cover different states: two are open and one is answered, just the first
// is marked urgent, and just the second holds a tool call.
inline SampleInbox sampleInbox() {
    Escalation retry;
    retry.id = "esc-retry";
    retry.projectId = "harbor";
    retry.role = "developer";
    retry.verdict = "The retry for declined card payments is ready, but it changes when customers are charged.";
    retry.whatWasDone = "Wrote the retry on the branch tessaront/developer/job-1042 and ran the payment tests (all 148 pass).";
    retry.question = "Should a declined card payment be tried once more after 10 minutes?";
    retry.options = {{"Retry once after 10 minutes",
                      "About one in three declined orders would go through; a customer may see a second attempt.",
                      true, std::string("About 0.30 EUR per retried order")},
                     {"Keep declining at once", "Nothing changes for customers; the branch is closed.", true, std::nullopt}};
    // Starts with the first option's label and goes on with the reason, so comparing it with the
    // label for equality fails. The mail's recommendation below is exactly its option's label.
    retry.recommendation = "Retry once after 10 minutes: 12 of the 31 declines last week were gateway timeouts.";
    retry.ifNoAnswer = "The change stays on its branch and nothing ships.";
    retry.evidence = std::vector<std::string>{"https://github.com/harbor/shop/pull/1042",
                                              "https://status.example.com/incidents/311",
                                              "file:///home/sam/payments/declines.log"};
    retry.status = EscalationStatus::open;
    retry.urgent = true;
    retry.createdAt = "2026-03-02T09:05:00Z";

    Escalation mail;
    mail.id = "esc-mail";
    mail.projectId = "harbor";
    mail.role = "analyst";
    mail.verdict = "The newsletter could tell the rest of the customers about the delivery dates.";
    mail.question = "May the newsletter to 4,210 subscribers go out on Saturday morning?";
    // The one option in this inbox whose third field is false; its text says that the step cannot
    // be called back.
    mail.options = {{"Send it", "4,210 people get the mail; it cannot be called back.", false, std::nullopt},
                    {"Don't send", "No mail goes out this week.", true, std::nullopt}};
    mail.recommendation = "Send it";
    mail.ifNoAnswer = "The mail is not sent.";
    mail.status = EscalationStatus::open;
    mail.createdAt = "2026-03-02T08:20:00Z";
    // The arguments are a raw string, so the JSON keeps its quotes without escapes.
    mail.toolCall = ToolCallRequest{"conn-newsletter", "Newsletter", "schedule_send",
                                    R"({"audience":"newsletter","sendAt":"Saturday 09:00"})", "hash"};

    Escalation stock;
    stock.id = "esc-stock";
    stock.projectId = "harbor";
    stock.role = "pm";
    stock.verdict = "Two titles sold out twice this month.";
    stock.question = "Should the shop show \"back in 2 weeks\" instead of hiding sold-out titles?";
    stock.options = {{"Show them with the date", "Sold-out titles stay visible with their date.", true, std::nullopt},
                     {"Keep hiding them", "Nothing changes.", true, std::nullopt}};
    // Status, answer and answeredAt belong together: change one and the others must follow. The
    // answer comes 40 minutes after the question, 08:00 to 08:40.
    stock.status = EscalationStatus::answered;
    stock.createdAt = "2026-03-02T08:00:00Z";
    stock.answer = EscalationAnswer{EscalationAnswerKind::approve, std::string("Only for titles back within a month"), 0};
    stock.answeredAt = "2026-03-02T08:40:00Z";

    // Newest first by createdAt: 09:05, 08:20, 08:00. Reordering the list changes what a test that
    // relies on positions sees.
    return {{retry, mail, stock}, {project("harbor", "Harbor Books")}};
}

}
