// SidebarModel: the sections of the main window and the sidebar's state: the section shown, the
// open-escalation count, and one card per computer whose status line is worked out again every
// 30 seconds (a heartbeat that ages past the online limit shows as offline without new data).
#pragma once

#include "TessarontKit/app/MainQueue.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/ActivityRecords.h"
#include "contracts/RunnerRecords.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

enum class SidebarSection { inbox, projects, journal, summary, settings };

namespace SidebarSections {
// Every section in the order of the rows.
const std::array<SidebarSection, 5>& all();
// "Inbox", "Projects", …: the raw value, also the row's title.
std::string_view title(SidebarSection section);
// The section of exactly one of the five titles (case-sensitive); none otherwise.
std::optional<SidebarSection> fromTitle(std::string_view title);
}

class SidebarModel : public std::enable_shared_from_this<SidebarModel> {
public:
    struct Card {
        std::string id;
        std::string machineName;
        std::string line;

        friend bool operator==(const Card&, const Card&) = default;
    };

    static constexpr std::chrono::seconds redrawPeriod{30};

    // now gives the wall-clock time of each redraw; zone the time zone of its times.
    static std::shared_ptr<SidebarModel> create(MainQueue& queue, std::function<Instant()> now,
                                                const date::time_zone& zone);
    // The same with the zone looked up at the first card's line: finding the current zone reads
    // the time zone database, which nothing needs before a computer is listed.
    static std::shared_ptr<SidebarModel> create(MainQueue& queue, std::function<Instant()> now,
                                                std::function<const date::time_zone&()> zone);
    ~SidebarModel();

    const Observable<SidebarSection>& section() const { return m_section; }
    const Observable<std::int64_t>& count() const { return m_count; }
    const Observable<std::vector<Card>>& cards() const { return m_cards; }
    // How many periodic redraws there have been.
    std::int64_t redraws() const { return m_redraws; }

    void select(SidebarSection section) { m_section.set(section); }
    void setCount(std::int64_t count) { m_count.set(count); }
    void setRunners(std::vector<Runner> runners);
    void setActivity(std::vector<RoleActivity> roles);
    // The Inbox row's badge: the count while it is 1 or more.
    std::optional<std::string> badge() const;

    // Starts the periodic redraw (once).
    void start();

private:
    SidebarModel(MainQueue& queue, std::function<Instant()> now, std::function<const date::time_zone&()> zone)
        : m_queue(queue), m_now(std::move(now)), m_findZone(std::move(zone)) {}

    void redraw();
    const date::time_zone& zone();
    void schedule();

    MainQueue& m_queue;
    std::function<Instant()> m_now;
    std::function<const date::time_zone&()> m_findZone;
    const date::time_zone* m_zone = nullptr; // found once, at the first use
    Observable<SidebarSection> m_section{SidebarSection::inbox};
    Observable<std::int64_t> m_count{0};
    Observable<std::vector<Card>> m_cards;
    std::vector<Runner> m_runners;
    std::vector<RoleActivity> m_roles;
    std::int64_t m_redraws = 0;
    bool m_started = false;
    PostHandle m_next;
};

}
