// ComputersText: the words of the computers screens: the connect screen's notes and button, one
// agent tool's row, and the family's words for a failed call or pairing.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "contracts/RunnerRecords.h"

#include <exception>
#include <string>
#include <string_view>

namespace tessaront::ComputersText {

inline constexpr std::string_view lookingForTools = "Looking for Claude Code and Codex…";
// No screen removes a computer from the account; what stops its agents is signing out.
inline constexpr std::string_view note =
    "The cloud gives this computer a token for your account only. Agents run here only while you are signed in; "
    "signing out stops them.";
inline constexpr std::string_view stepLabel = "STEP 2 OF 2";
inline constexpr std::string_view title = "Connect this computer";
inline constexpr std::string_view explanation =
    "Agents run here, with your repositories and your Claude Code or Codex subscription, while Tessaront is open. "
    "Closing the window keeps it in the tray; Quit stops the agents.";
inline constexpr std::string_view openAtLoginTitle = "Open Tessaront at login";
inline constexpr std::string_view openAtLoginNote = "Open Tessaront at login, so agents keep working after a restart";
inline constexpr std::string_view backToSettings = "Settings";
inline constexpr std::string_view connect = "Connect this computer";
inline constexpr std::string_view connecting = "Connecting…";
inline constexpr std::string_view connected = "Connected";
inline constexpr std::string_view notAnswering = "Tessaront is not answering. Try again.";
inline constexpr std::string_view noConnection = "No connection. Check the network and try again.";
inline constexpr std::string_view somethingWrong = "Something went wrong. Try again.";

// "This computer, " and the system's name.
std::string thisComputer(std::string_view systemLine);
// "The keyring could not be read: " and the problem.
std::string keyringProblem(std::string_view problem);

// One agent tool's row on the connect screen.
struct ExecutorRow {
    enum class Tone { success, warning, secondary };
    std::string title;
    std::string detail;
    std::string chip;
    Tone tone;

    friend bool operator==(const ExecutorRow&, const ExecutorRow&) = default;
};
ExecutorRow executorRow(const ExecutorStatus& status);

// The computers family's words for a failed call: a service that answers with an error status is
// not answering, no answer at all is no connection; a failure of this computer's own (the
// keyring, the pairing's checks) keeps its own sentence.
Failure failure(const std::exception_ptr& error);

// The connect-a-computer page, shown where no computer of the account is connected yet.
inline constexpr std::string_view connectAComputer = "Connect a computer";
inline constexpr std::string_view connectAComputerNote =
    "Agents run on your computer, with your repositories and your Claude "
    "Code or Codex subscription. The cloud only coordinates.";
inline constexpr std::string_view installStep = "Install Tessaront on your computer";
// Where the first step sends the reader, shown as text.
inline constexpr std::string_view downloadPage = "https://tessaront.app/download";
inline constexpr std::string_view signInStep = "Sign in with this account";
inline constexpr std::string_view signInStepNote = "The same account as on this phone.";
inline constexpr std::string_view connectStep = "Click Connect this computer";
inline constexpr std::string_view connectStepNote = "Agents start working there.";
inline constexpr std::string_view computerConnected = "Connected. Your computer is ready.";
inline constexpr std::string_view waitingForComputer = "Waiting for a computer to connect…";
// The settings' list of the account's computers.
inline constexpr std::string_view computersHeading = "COMPUTERS";
inline constexpr std::string_view computerIconName = "Computer";
inline constexpr std::string_view offline = "Offline";
inline constexpr std::string_view online = "Online";
inline constexpr std::string_view noComputers = "No computers yet.";

}
