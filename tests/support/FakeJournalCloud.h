// FakeJournalCloud: the journal and weekly summary calls of the loopback fake cloud: the journal
// in pages with cursors under every filter, the summary of the week asked for, and the answer to
// a proposed hypothesis (once: a second answer is refused as answered). Attached to a FakeCloud
// behind its user's token check; it keeps its own state under its own lock.
#pragma once

#include "tests/support/FakeCloud.h"
#include "contracts/JournalRecords.h"
#include "contracts/SummaryRecords.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

class FakeJournalCloud {
public:
    // One journal request as the fake read it (values decoded).
    struct JournalQuery {
        std::optional<std::string> kind;
        std::optional<std::string> projectId;
        std::optional<std::string> role;
        std::optional<std::string> before;

        friend bool operator==(const JournalQuery&, const JournalQuery&) = default;
    };
    struct Snapshot {
        std::vector<JournalQuery> journal;
        std::vector<std::pair<std::string, std::string>> summaries; // from, to
        std::vector<std::pair<std::string, HypothesisAnswer>> answers;
    };

    // Adds the calls to cloud, which must outlive this fake's use.
    explicit FakeJournalCloud(FakeCloud& cloud);

    // The journal in the service's order, pageSize entries per page under any filter.
    void setJournal(std::vector<JournalEntry> entries, std::size_t pageSize = 20);
    // The summary of the week whose UTC start is summary.from; any other week has an empty one.
    void addSummary(WeeklySummary summary);
    // Every week gets summary, with the bounds asked for.
    void setEveryWeek(std::optional<WeeklySummary> summary);

    Snapshot snapshot() const;
    bool waitUntil(const std::function<bool(const Snapshot&)>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // The cursor of the page that follows the entry with this id.
    static std::string cursorAfter(const std::string& id) { return "after/" + id; }

private:
    std::optional<ServerResponse> route(const ServerRequest& request);
    ServerResponse journal(const ServerRequest& request);
    ServerResponse summary(const ServerRequest& request);
    ServerResponse answer(const ServerRequest& request, const std::string& id);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<JournalEntry> m_entries;
    std::size_t m_pageSize = 20;
    std::vector<WeeklySummary> m_summaries;
    std::optional<WeeklySummary> m_everyWeek;
    Snapshot m_seen;
};

}
