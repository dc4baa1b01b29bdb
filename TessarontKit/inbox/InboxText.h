// InboxText: the inbox's words: the lines of one escalation (recommended option, answered line,
// card body, evidence link and labels), the role as people read it, the check of an answer before
// it is sent, the family's words for a failed inbox call, and what a desktop notification of an
// escalation says. Pure functions; all texts English and fixed.
#pragma once

#include "TessarontKit/frame/ModelFrame.h"
#include "TessarontKit/inbox/InboxState.h"
#include "contracts/EscalationRecords.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// A link button: its title and the address it opens.
struct EvidenceLink {
    std::string title;
    std::string url;

    friend bool operator==(const EvidenceLink&, const EvidenceLink&) = default;
};

// What a desktop notification of an escalation shows.
struct NotificationText {
    std::string title;
    std::string body;

    friend bool operator==(const NotificationText&, const NotificationText&) = default;
};

namespace InboxText {

inline constexpr std::string_view writeWhatToDo = "Write what the agent should do.";
inline constexpr std::string_view alreadyAnswered = "This was already answered differently.";
inline constexpr std::string_view gone = "This escalation is gone.";
inline constexpr std::string_view notAnswering = "Tessaront is not answering. Try again.";
inline constexpr std::string_view noConnection = "No connection. Check the network and try again.";

// The inbox screens' words.
// An escalation's status chip: "NEEDS YOU" while it is open, else its status in upper case.
inline constexpr std::string_view needsYouChip = "NEEDS YOU";
std::string statusChip(const EscalationStatus& status);
inline constexpr std::string_view inboxTitle = "Inbox";
inline constexpr std::string_view refresh = "Refresh";
inline constexpr std::string_view filterTabsName = "Filter";
inline constexpr std::string_view escalationsName = "Escalations";
inline constexpr std::string_view detailName = "Escalation";
inline constexpr std::string_view noAnswersYet = "No answers yet";
inline constexpr std::string_view nothingNeedsYou = "Nothing needs you";
inline constexpr std::string_view emptyNote =
    "The crew is working. Urgent questions come as notifications; everything else waits for Monday\u2019s summary.";
inline constexpr std::string_view whatTheAgentDid = "WHAT THE AGENT DID";
inline constexpr std::string_view questionHeading = "QUESTION";
inline constexpr std::string_view optionsHeading = "OPTIONS";
inline constexpr std::string_view ifNoAnswerHeading = "IF NO ANSWER";
inline constexpr std::string_view costHeading = "COST";
inline constexpr std::string_view reversibleHeading = "REVERSIBLE";
inline constexpr std::string_view evidenceHeading = "EVIDENCE";
inline constexpr std::string_view toolCallHeading = "TOOL CALL";
inline constexpr std::string_view recommended = "Recommended";
inline constexpr std::string_view notePlaceholder = "Add a note or instructions (optional)";
inline constexpr std::string_view noteName = "Note";
inline constexpr std::string_view approve = "Approve";
inline constexpr std::string_view edit = "Edit";
inline constexpr std::string_view respond = "Respond";
inline constexpr std::string_view reject = "Reject";
inline constexpr std::string_view sheetPlaceholder = "Add a note or instructions";
inline constexpr std::string_view sheetTextName = "Answer";
inline constexpr std::string_view send = "Send";

// For a held tool call that is still open, what Approve lets through: "Approve lets the agent
// call <tool> on <server>."; none for any other escalation and once it is answered. Shown
// wherever a one-click Approve is offered.
std::optional<std::string> toolCallLine(const Escalation& escalation);
// A held tool call's arguments for people to read: the JSON indented by two spaces a level, one
// member or element a line; the text as it came when it is no JSON (cut short, for one). Empty
// for an escalation without a tool call.
std::string toolCallArguments(const Escalation& escalation);
// The empty list's title: "No answers yet" under Answered, else "Nothing needs you".
std::string_view emptyTitle(InboxFilter filter);
// "Yes" or "No".
std::string_view yesNo(bool value);
// The answer sheet's title: "Edit" for an edit answer, "Respond" for any other kind.
std::string_view sheetTitle(const EscalationAnswerKind& kind);
// The detail's header line: the source, " · ", and the age (empty when createdAt reads as no
// time, so the line then ends in " · ").
std::string detailSourceLine(std::string_view source, std::string_view age);
// What assistive technology reads for a card beyond its headline: state, who asked, when, and
// the card's line.
std::string cardDescription(const Escalation& escalation, std::string_view source, std::string_view age);

// The index of the recommended option: the first whose label, trimmed of spaces and tabs and
// lower-cased, equals the recommendation so read, else the first whose label so read begins it.
// A blank label matches nothing, so it can never be recommended by accident.
std::optional<std::size_t> recommendedIndex(const Escalation& escalation);
std::optional<EscalationOption> recommendedOption(const Escalation& escalation);
// "Closed", or "Answered: <Kind>" with " · <option>" and " — <text>" as the answer has them.
std::string answeredLine(const Escalation& escalation);
// The card's one line: what was done when it holds more than blanks, else the question.
std::string summaryLine(const Escalation& escalation);
// The card's link: the first evidence text when the link rule lets it open (Links::openable:
// "Open PR" for a pull or merge request, else "Open link"); none for any other text, such as
// another scheme, which the desktop's opener would hand to a local program.
std::optional<EvidenceLink> evidenceLink(const Escalation& escalation);
inline constexpr std::string_view openPullRequest = "Open PR";
inline constexpr std::string_view openLink = "Open link";
// "PR #<n>" for a pull or merge request URL, else the URL's host as a link's label shows it (a
// look-alike in its ASCII form: Links::hostLabel), else the text itself.
std::string evidenceLabel(std::string_view text);
// The role library's name of the role ("PM"); for a key the library does not have, "-" and "_"
// as blanks and the first character in upper case.
std::string roleLabel(std::string_view role);
// Why this answer may not be sent: an edit or respond answer needs a text beyond blanks.
std::optional<std::string> answerProblem(const EscalationAnswer& answer);

// The inbox family's words for a failed call: 409 already answered, 404 gone, another status not
// answering, anything else no connection. A signed-out answer goes to the sign-out action and a
// call called off shows nothing.
Failure failure(const std::exception_ptr& error);
// The same words for any failure, a signed-out one included (no connection).
std::string errorText(const std::exception_ptr& error);

// A notification of a new escalation: who asks (its source line) and the question; for a held
// tool call the body also names the tool and its server, so a one-click Approve never lets a
// call through unseen.
NotificationText notification(const Escalation& escalation, std::string_view source);
// A notification whose escalation is not at hand.
NotificationText notificationWithoutEscalation();

}

}
