// MessageText: the one-time messages to a project's team: the form being written, the choices of
// the day it holds until (Sundays ahead, computed in UTC), the texts of a sent message, and the
// UTC day texts that the instruction texts share. Pure values and functions.
#pragma once

#include "TessarontKit/service/Timestamps.h"
#include "contracts/JobContextRecords.h"
#include "contracts/ProjectRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// One expiry choice: the day sent as "until" (2026-12-27) and its label (Until Sun, Dec 27).
struct UntilChoice {
    std::string date;
    std::string label;

    friend bool operator==(const UntilChoice&, const UntilChoice&) = default;
};

// The message being written.
struct MessageForm {
    // The recipient's role key; none for the whole team.
    std::optional<std::string> to;
    std::string text;
    // The expiry day, yyyy-MM-dd; empty when no day was available.
    std::string until;

    // The page's first form: the whole team, no text, the first expiry choice as of now.
    static MessageForm fresh(Instant now);

    bool canSend() const;
    // The body to send: the text trimmed, the day always present.
    TeamMessageInput input() const;

    friend bool operator==(const MessageForm&, const MessageForm&) = default;
};

namespace MessageText {

inline constexpr std::string_view wholeTeam = "Whole team";
inline constexpr std::string_view sheetTitle = "Message the team";
inline constexpr std::string_view explanation = "One-time. Goes ahead of planned work. Roles answer in the journal.";
inline constexpr std::string_view placeholder = "Focus on onboarding this week.";
inline constexpr std::string_view running = "Running";
inline constexpr std::string_view expired = "Expired";

// The coming Sunday (today when it is one), the Sunday after, and today, without repeats: the
// UTC day decides, whatever the computer's time zone.
std::vector<UntilChoice> untilChoices(Instant now);
// The expiry menu's label for a stored day: its choice's label, else "Until " and the day.
std::string untilLabel(std::string_view until, Instant now);
// Whether text holds anything but white space and line breaks.
bool hasVisibleText(std::string_view text);
// "Whole team" for none, else the role's title.
std::string recipientTitle(const std::optional<std::string>& to);
// The recipients a project offers: the whole team (none), then each of its roles in order.
std::vector<std::optional<std::string>> recipients(const Project& project);
// "You → Developer · Dec 5" ("You → Whole team" when the time cannot be read).
std::string headline(const TeamMessage& message);
// "Developer: Shipped the fix." per reply, in order.
std::vector<std::string> replyLines(const TeamMessage& message);

inline constexpr std::string_view recentHeading = "RECENT MESSAGES";

inline constexpr std::string_view toCaption = "To";
inline constexpr std::string_view messageCaption = "Message";
inline constexpr std::string_view untilName = "Until";
inline constexpr std::string_view send = "Send";

}

namespace UTCDays {

// The instant of a wire timestamp, with or without fractional seconds; none otherwise.
std::optional<Instant> read(std::string_view timestamp);
// "Dec 5": the UTC day in English.
std::string monthDay(Instant instant);
// "Sun, Dec 27".
std::string weekdayMonthDay(Instant instant);
// "2026-12-27".
std::string isoDay(Instant instant);

}

}
