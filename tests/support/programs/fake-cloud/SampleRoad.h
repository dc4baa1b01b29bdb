// SampleRoad: what the sample account does as this computer joins it and works for it, told after
// each runner call, run request and answer, and recorded as the service would. Pairing lists the
// account's other computer beside the first one paired; the first heartbeat queues the sample job
// (unless told not to); "Run now" queues a job of each role asked for. A queued job makes its role
// queued in the activity, a claim running with its computer, each step its current step; its
// result becomes the role's last run and the journal's newest entry, with the result's questions
// opened in the inbox. An answer becomes a decision in the journal. Each of these is told on
// standard output as one line "sample: " and a sentence, which scripts/run.sh shows.
#pragma once

#include "SampleData.h"

#include "tests/support/FakeCloud.h"
#include "tests/support/FakeJournalCloud.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::sample {

class SampleRoad {
public:
    // cloud and journal outlive this road; the account's activity and journal are where it starts.
    SampleRoad(test::FakeCloud& cloud, test::FakeJournalCloud& journal, const Account& account, bool queuesSampleJob);

    // After a runner call that was answered with 200, on the call's thread.
    void afterRunnerCall(test::FakeCloud::Call call, const std::string& runnerId);
    // An accepted run request of a project: a job of the role asked for, or of every role of the
    // team without one, each queued for this computer; the ids of those queued.
    std::vector<std::string> queueRun(const std::string& projectId, const RunRequest& run);
    // After an accepted answer.
    void afterAnswer(const Escalation& answered);

    // The line a step is told in: "the developer role is reading the code".
    static std::string stepSentence(const std::string& role, const JobStep& step);

private:
    struct Tracked {
        Job job;
        bool claimed = false;
        std::size_t stepsTold = 0;
        bool finished = false;
    };

    void queue(const Job& job, const std::string& why);
    void claimed(const test::FakeCloud::Snapshot& state, const std::string& computer, const std::string& runnerId);
    void progressed(const test::FakeCloud::Snapshot& state);
    void finished(const test::FakeCloud::Snapshot& state);
    void record(const Tracked& tracked, const JSON& body);
    RoleActivity& activityOf(const std::string& projectId, const std::string& role);
    void settle(RoleActivity& role);
    void publish();
    std::optional<Project> project(const std::string& projectId) const;
    std::optional<std::vector<ExecutorStatus>> executors() const;
    static std::string subject(const Tracked& tracked);

    test::FakeCloud& m_cloud;
    test::FakeJournalCloud& m_journalCloud;
    const Runner m_other;
    const std::vector<Runner> m_more; // listed with m_other
    const std::size_t m_journalPage;
    std::mutex m_mutex; // calls arrive on several threads at once
    Activity m_activity;
    std::vector<JournalEntry> m_journal; // newest first
    std::map<std::string, Tracked> m_jobs;
    std::optional<std::string> m_runnerId; // this computer's, once paired
    bool m_sampleQueued;
    std::size_t m_runs = 0;      // jobs queued by run requests
    std::size_t m_questions = 0; // escalations opened from results
};

}
