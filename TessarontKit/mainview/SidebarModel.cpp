#include "TessarontKit/mainview/SidebarModel.h"

#include "TessarontKit/computers/ComputerStatus.h"
#include "TessarontKit/activity/ActivityText.h"

namespace tessaront {

namespace {

// The sidebar has no calls of its own, so no failure to word.
Failure none(const std::exception_ptr&) { return Failure::quiet(); }

}

std::optional<std::string> SidebarState::badge() const {
    if (count < 1)
        return std::nullopt;
    return std::to_string(count);
}

std::shared_ptr<SidebarModel> SidebarModel::create(WorkContext context, Navigation& navigation, WallClock clock) {
    return std::shared_ptr<SidebarModel>(new SidebarModel(context, navigation, std::move(clock)));
}

SidebarModel::SidebarModel(WorkContext context, Navigation& navigation, WallClock clock)
    : ModelFrame(context, &none, {}), m_navigation(navigation), m_clock(std::move(clock)) {
    auto follow = [this] { update([this](State& next) { next.section = m_navigation.state().section; }); };
    m_section = m_navigation.observe(follow);
    follow();
}

void SidebarModel::setCount(std::int64_t count) {
    update([count](State& next) { next.count = count; });
}

void SidebarModel::setRunners(std::vector<Runner> runners) {
    m_runners = std::move(runners);
    redraw();
}

void SidebarModel::setActivity(std::vector<RoleActivity> roles) {
    m_roles = std::move(roles);
    redraw();
}

void SidebarModel::setHeartbeat(std::function<std::optional<RunnerHeartbeat>()> heartbeat) {
    m_heartbeat = std::move(heartbeat);
    redraw();
}

void SidebarModel::redraw() {
    auto now = m_clock.now();
    auto heartbeat = m_heartbeat ? m_heartbeat() : std::nullopt;
    std::vector<Card> cards;
    // Read once for all the cards, and only when there are any (its first reading loads the time
    // zone database): the computer's zone is its local-time link, resolved afresh at every
    // reading, and an account may have hundreds of computers.
    const date::time_zone* zone = m_runners.empty() ? nullptr : &m_clock.zone();
    for (const auto& listed : m_runners) {
        auto runner = seenByItsOwnRunner(listed, heartbeat);
        cards.push_back({runner.id, runner.machineName, ActivityText::runnerLine(runner, m_roles, now, *zone)});
    }
    update([&](State& next) { next.cards = std::move(cards); });
}

void SidebarModel::reset() {
    m_runners.clear();
    m_roles.clear();
    State fresh;
    fresh.section = m_navigation.state().section;
    ModelFrame::reset(std::move(fresh));
}

void SidebarModel::start() {
    if (m_started)
        return;
    m_started = true;
    scope().every([] { return std::chrono::milliseconds(redrawPeriod); },
                  [this](std::function<void()> again) {
                      ++m_redraws;
                      redraw();
                      again();
                  });
}

}
