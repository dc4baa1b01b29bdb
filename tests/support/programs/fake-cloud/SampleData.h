// SampleData: the account that tessaront-fake-cloud serves for trying the application locally: its
// settings, one project with its team, open and answered escalations, a hypothesis, the activity
// the inbox shows, another computer of the user's that was last seen days ago (listed once this
// computer is connected, so the account starts with none), and the one job queued for this
// computer. Every time is counted back from the moment the data is made, so the sample looks
// current.
#pragma once

#include "contracts/Records.h"

#include <chrono>
#include <string>
#include <vector>

namespace tessaront::sample {

inline constexpr std::string_view offlineRunnerId = "runner-sample-laptop";
inline constexpr std::string_view jobId = "job-sample-1";
inline constexpr std::string_view projectId = "prj-harbor-books";

struct Account {
    AccountSettings settings;
    Project project;
    std::vector<Escalation> escalations;
    std::vector<Hypothesis> hypotheses;
    Activity activity;
    Runner offline; // last seen days ago
    AccountExport exported;
};

// repositoryPath is the project's repository on this computer.
Account account(std::chrono::system_clock::time_point now, const std::string& repositoryPath);

// The sample job: a small change to the project's README, asked of the developer role, for the
// agent tool that the computer's heartbeat reports ready (the role's own when none is).
Job job(const std::string& repositoryPath, const std::optional<std::vector<ExecutorStatus>>& executors);

}
