// SidebarModel: the sidebar's state: the section shown (the navigation's), the open-escalation
// count, and one card per computer whose status line is worked out again every 30 seconds (a
// heartbeat that ages past the online limit shows as offline without new data; this computer's
// card goes by its own runner's heartbeats).
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/hosting/RunnerHeartbeat.h"
#include "TessarontKit/service/WallClock.h"
#include "TessarontKit/shell/Navigation.h"
#include "contracts/ActivityRecords.h"
#include "contracts/RunnerRecords.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

struct SidebarState {
    struct Card {
        std::string id;
        std::string machineName;
        std::string line;

        friend bool operator==(const Card&, const Card&) = default;
    };

    SidebarSection section = SidebarSection::inbox;
    std::int64_t count = 0;
    std::vector<Card> cards;

    // The Inbox row's badge: the count while it is 1 or more.
    std::optional<std::string> badge() const;
    friend bool operator==(const SidebarState&, const SidebarState&) = default;
};

class SidebarModel : public ModelFrame<SidebarState> {
public:
    using State = SidebarState;
    using Card = SidebarState::Card;

    static constexpr std::chrono::seconds redrawPeriod{30};

    // clock gives the time of each redraw and the zone of its times, read at the first card's line
    // (finding the current zone reads the time zone database, which nothing needs before a
    // computer is listed). navigation outlives the model.
    static std::shared_ptr<SidebarModel> create(WorkContext context, Navigation& navigation, WallClock clock);

    // How many periodic redraws there have been.
    std::int64_t redraws() const { return m_redraws; }
    std::optional<std::string> badge() const { return state().badge(); }

    // Shows section in the main window.
    void select(SidebarSection section) { m_navigation.select(section); }
    void setCount(std::int64_t count);
    void setRunners(std::vector<Runner> runners);
    void setActivity(std::vector<RoleActivity> roles);
    // Where the card of the computer whose runner runs here learns that runner's own last
    // answered heartbeat (read at every redraw), so it shows online however old the loaded list
    // is.
    void setHeartbeat(std::function<std::optional<RunnerHeartbeat>()> heartbeat);

    // Starts the periodic redraw (once).
    void start();
    // No count and no cards; the section stays the navigation's.
    void reset() override;

private:
    SidebarModel(WorkContext context, Navigation& navigation, WallClock clock);

    void redraw();

    Navigation& m_navigation;
    WallClock m_clock;
    std::vector<Runner> m_runners;
    std::vector<RoleActivity> m_roles;
    std::function<std::optional<RunnerHeartbeat>()> m_heartbeat;
    std::int64_t m_redraws = 0;
    bool m_started = false;
    Subscription m_section;
};

}
