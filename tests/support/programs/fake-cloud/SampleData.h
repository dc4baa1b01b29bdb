// SampleData: the account that tessaront-fake-cloud serves for trying the application locally: its
// settings, one project with its team, open and answered escalations, a hypothesis, the activity
// the inbox shows, and two computers, one that keeps sending heartbeats and one long silent. Every
// time is counted back from the moment the data is made, so the sample looks current.
#pragma once

#include "contracts/Records.h"

#include <chrono>
#include <string>
#include <vector>

namespace tessaront::sample {

// The computer whose heartbeats the fake cloud program sends itself, so it stays online.
inline constexpr std::string_view onlineRunnerId = "runner-sample-workstation";
inline constexpr std::string_view onlineRunnerToken = "sample-workstation-token";
inline constexpr std::string_view offlineRunnerId = "runner-sample-laptop";
inline constexpr std::string_view projectId = "prj-harbor-books";

struct Account {
    AccountSettings settings;
    Project project;
    std::vector<Escalation> escalations;
    std::vector<Hypothesis> hypotheses;
    Activity activity;
    Runner online;  // lastSeenAt as of now; the heartbeats keep it so
    Runner offline; // last seen days ago
    AccountExport exported;
};

Account account(std::chrono::system_clock::time_point now);

// The heartbeat the online computer sends.
Heartbeat onlineHeartbeat();

}
