// AccountText: the shared and computed texts of the account settings: provider ids, sheet
// titles and notes, and pure functions from the account's state to the words the screens show.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "contracts/RunnerRecords.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// Whether the methods list shows the Apple row even when it is not connected.
enum class ListApple { no, yes };
// Whether a status text is the compact one.
enum class Compactness { full, compact };

namespace AccountText {

// One row of the agents list: one agent tool on one computer.
struct ExecutorRow {
    std::string title;
    std::string detail;
    bool ready = false;
    std::string chip;

    ExecutorRow() = default;
    ExecutorRow(std::string title, std::string detail, bool ready, std::string chip)
        : title(std::move(title)), detail(std::move(detail)), ready(ready), chip(std::move(chip)) {}
    explicit ExecutorRow(const ExecutorStatus& status);
    friend bool operator==(const ExecutorRow&, const ExecutorRow&) = default;
};

// One row of the sign-in-methods list.
struct MethodRow {
    std::string provider;
    std::string title;
    std::string detail;
    std::string action;
    bool enabled = false;
    friend bool operator==(const MethodRow&, const MethodRow&) = default;
};


// The Settings section's title.
inline constexpr std::string_view settingsTitle = "Settings";
inline constexpr std::string_view passwordProvider = "password";
inline constexpr std::string_view appleProvider = "apple.com";
inline constexpr std::string_view googleProvider = "google.com";
// The shortest password the settings accept (a new account needs fewer: see SignInForm).
inline constexpr int minimumPasswordLength = 8;
inline constexpr std::string_view changeEmailTitle = "Change email";
inline constexpr std::string_view changeEmailNote = "We send a link to the new address. The email changes once you open it.";
inline constexpr std::string_view linkSent = "Link sent. Open it to finish the change.";
inline constexpr std::string_view methodsTitle = "Sign-in methods";
// The action of a sign-in method the account may drop.
inline constexpr std::string_view removeMethod = "Remove";
inline constexpr std::string_view keepOneMethod = "Keep at least one way to sign in.";
inline constexpr std::string_view setPasswordTitle = "Set password";
inline constexpr std::string_view deleteTitle = "Delete account?";
inline constexpr std::string_view deleteNote =
    "Export data first if you want a copy. Your repositories and agent subscriptions stay as they are.";
inline constexpr std::string_view zoneNote = "Schedules and the Monday summary use it";
// What this computer does for the notification switches: it notifies while the application runs
// (it has no push service; the account's other devices get the service's pushes).
inline constexpr std::string_view urgentDetail = "Notify here with Approve and Reject while Tessaront runs";
inline constexpr std::string_view runnerSilentDetail = "Notify here after 30 minutes without a heartbeat";
inline constexpr std::string_view exportFileName = "tessaront-export.json";

// The sign-in screen's own words (its titles, subtitles and messages come from SignInModel and
// SignInForm).
inline constexpr std::string_view continueWithApple = "Continue with Apple";
inline constexpr std::string_view continueWithGoogle = "Continue with Google";
inline constexpr std::string_view dividerWord = "or";
inline constexpr std::string_view emailLabel = "Email";
inline constexpr std::string_view passwordLabel = "Password";
inline constexpr std::string_view forgotPassword = "Forgot password?";
inline constexpr std::string_view sendLink = "Send link";
inline constexpr std::string_view backToSignIn = "Back to sign in";
inline constexpr std::string_view sendAgain = "Didn't get it? Send again";

// The three failure messages of the account settings.
// The link under the form while a browser sign-in waits for the person.
inline constexpr std::string_view cancelBrowserSignIn = "Cancel";
// Said at once for a browser sign-in this build cannot make, on the sign-in screen and in the
// sign-in methods sheet.
inline constexpr std::string_view googleNotSetUp = "Sign in with Google is not set up in this build.";
inline constexpr std::string_view appleNotSetUp = "Sign in with Apple is not set up in this build.";
inline constexpr std::string_view notAccepted = "Tessaront did not accept this. Check the field and try again.";
inline constexpr std::string_view notAnswering = "Tessaront is not answering. Try again.";
inline constexpr std::string_view noConnection = "No connection. Try again.";
// The account family's words for a failed call: 400 is not accepted, any other status is not
// answering, and no answer at all is no connection.
Failure failure(const std::exception_ptr& error);

std::string providerSummary(const std::vector<std::string>& providers);
std::vector<MethodRow> methodRows(const std::vector<std::string>& providers, const std::optional<std::string>& email,
                                  ListApple listApple);
std::string passwordStatus(const std::vector<std::string>& providers, Compactness compactness);
std::optional<std::string> passwordProblem(std::string_view password, std::string_view repeated);
std::optional<std::string> emailProblem(std::string_view email, const std::optional<std::string>& current);
ExecutorRow executorRow(const ExecutorStatus& status);
std::string deleteWarning(std::int64_t projects, std::int64_t computers);
// "UTC", "UTC+05:30", "UTC−05:00" (minus sign U+2212); empty for an identifier of no zone.
std::string utcOffset(std::string_view identifier, std::chrono::system_clock::time_point moment);
std::vector<std::string> zones(std::string_view search, std::string_view selected,
                               const std::vector<std::string>& candidates, std::size_t limit);
std::string zoneDetail(std::string_view identifier);
std::string deviceZone();
// The identifiers of the system's time-zone database.
std::vector<std::string> knownZones();

// The settings page's fixed words: its sections' headings, rows and buttons, and the sheets' titles and fields.
// The notification switches' titles (their details above) and the account rows' buttons, each with
// what it changes for assistive technology.
inline constexpr std::string_view urgentTitle = "Urgent escalations";
inline constexpr std::string_view weeklySummaryTitle = "Weekly summary";
inline constexpr std::string_view weeklySummaryDetail = "Monday 08:00";
inline constexpr std::string_view runnerSilentTitle = "Runner is silent";
inline constexpr std::string_view edit = "Edit";
inline constexpr std::string_view editName = "Edit name";
inline constexpr std::string_view manage = "Manage";
inline constexpr std::string_view manageMethods = "Manage sign-in methods";
inline constexpr std::string_view changeZone = "Change time zone";
// Where the export could not be written, and the set-password sheet's subtitle for an account
// without an email.
// The export's save dialog: its title is exportData, its filter this.
inline constexpr std::string_view exportFilter = "JSON files (*.json)";
inline constexpr std::string_view exportNotSaved = "The export was not saved.";
inline constexpr std::string_view yourEmail = "your email";
// "Sign in with <address> and this password."
std::string setPasswordNote(std::string_view address);
inline constexpr std::string_view notificationsHeading = "NOTIFICATIONS";
inline constexpr std::string_view accountHeading = "ACCOUNT";
inline constexpr std::string_view dataHeading = "DATA";
inline constexpr std::string_view notSet = "Not set";
inline constexpr std::string_view change = "Change";
inline constexpr std::string_view setPassword = "Set password";
inline constexpr std::string_view changePassword = "Change password";
inline constexpr std::string_view executorsNotReported =
    "The runner has not reported Claude Code and Codex yet. Update it to see them here.";
inline constexpr std::string_view executorsOn = "EXECUTORS ON ";
inline constexpr std::string_view exportButton = "Export";
inline constexpr std::string_view signOut = "Sign out";
inline constexpr std::string_view deleteButton = "Delete";
inline constexpr std::string_view exportData = "Export data";
inline constexpr std::string_view exportDetail = "Projects, journal and escalations as JSON";
inline constexpr std::string_view signOutDetail = "On this device";
inline constexpr std::string_view deleteAccount = "Delete account";
inline constexpr std::string_view deleteDetail = "Removes all projects and history. Cannot be undone.";
inline constexpr std::string_view chosenSuffix = ", chosen";
inline constexpr std::string_view nameTitle = "Your name";
inline constexpr std::string_view nameNote = "Shown in the apps";
inline constexpr std::string_view nameField = "Name";
inline constexpr std::string_view zoneTitle = "Time zone";
inline constexpr std::string_view searchZones = "Search city or region";
inline constexpr std::string_view zonesName = "Time zones";
inline constexpr std::string_view newEmailField = "New email";
inline constexpr std::string_view emailPlaceholder = "name@example.com";
inline constexpr std::string_view repeatPassword = "Repeat password";
inline constexpr std::string_view savePassword = "Save password";
inline constexpr std::string_view passwordField = "Password";
inline constexpr std::string_view connectAComputer = "Connect a computer";

}

}
