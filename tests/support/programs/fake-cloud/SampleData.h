// SampleData: the account that tessaront-fake-cloud serves for trying the application locally: its
// settings, one project with its team and connections, open and answered escalations, a
// hypothesis, the activity the inbox shows, a journal of the last days, this week's summary, the
// catalogue of suggested connections, another computer of the user's that was last seen days ago
// (listed once this computer is connected, so the account starts with none), and the jobs queued
// for this computer. Every time is counted back from the moment the data is made, so the sample
// looks current.
#pragma once

#include "contracts/JournalRecords.h"
#include "contracts/Records.h"
#include "contracts/SummaryRecords.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::sample {

inline constexpr std::string_view offlineRunnerId = "runner-sample-laptop";
inline constexpr std::string_view jobId = "job-sample-1";
inline constexpr std::string_view projectId = "prj-harbor-books";

struct Account {
    AccountSettings settings;
    Project project;
    std::vector<Instruction> instructions; // every saved version of the project's instructions
    std::vector<Escalation> escalations;
    std::vector<Hypothesis> hypotheses;
    Activity activity;
    std::vector<JournalEntry> journal; // newest first, as the service lists it
    WeeklySummary summary;             // of the week that holds the moment the data is made
    std::vector<ConnectorSuggestion> suggestions;
    Runner offline; // last seen days ago
    std::vector<Project> moreProjects;  // listed after the project
    std::vector<Runner> moreComputers;  // listed with the offline one once this computer is connected
    std::size_t journalPage = 20;       // entries in one page of the journal
    AccountExport exported;
};

// A tool as the service keeps it once the runner has read it; confirmed unless told otherwise.
ConnectorToolPolicy tool(std::string name, std::string description, const ToolGroup& group, const ToolMode& effective,
                         const ToolState& state = ToolState::confirmed);

// repositoryPath is the project's repository on this computer; weekStart and weekEnd bound this
// week as the application counts it.
Account account(std::chrono::system_clock::time_point now, const std::string& repositoryPath,
                std::chrono::system_clock::time_point weekStart, std::chrono::system_clock::time_point weekEnd);

// The journal's decision entry of an answered escalation, its project named ownerName.
JournalEntry decisionEntry(const Escalation& answered, std::string title, std::string ownerName);

// A job of role in project, for the role's agent tool, or for the other one when the
// computer's heartbeat reports only that one ready.
Job job(std::string id, const Project& project, const RoleAssignment& role, const JobTrigger& trigger,
        std::optional<JobContext> context, const std::optional<std::vector<ExecutorStatus>>& executors);

// The sample job: a small change to the project's README, asked of the developer role in a
// message.
Job sampleJob(const Project& project, const std::optional<std::vector<ExecutorStatus>>& executors);

}
