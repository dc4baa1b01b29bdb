/*
 * Keeps the sidebar's state in step with its sources. The navigation's section comes in through an
 * observer, while the setters for runners, role activity and the heartbeat source store their
 * input and then rebuild the cards, as does the timer that start() sets going. Cards are derived
 * data: redraw() replaces the whole list from the stored members, so a change made to a card in
 * the state alone would be lost at the next redraw.
 */
#include "TessarontKit/shell/SidebarModel.h"

#include "TessarontKit/computers/RunnerStatus.h"
#include "TessarontKit/inbox/ActivityText.h"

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

std::shared_ptr<SidebarModel> SidebarModel::create(WorkContext context, Navigation& navigation, std::function<Instant()> now,
                                                   const date::time_zone& zone) {
    // The lambda holds zone by reference, so the caller's zone must outlive the model.
    return create(context, navigation, std::move(now), [&zone]() -> const date::time_zone& { return zone; });
}

std::shared_ptr<SidebarModel> SidebarModel::create(WorkContext context, Navigation& navigation, std::function<Instant()> now,
                                                   std::function<const date::time_zone&()> zone) {
    return std::shared_ptr<SidebarModel>(new SidebarModel(context, navigation, std::move(now), std::move(zone)));
}

SidebarModel::SidebarModel(WorkContext context, Navigation& navigation, std::function<Instant()> now,
                           std::function<const date::time_zone&()> zone)
    : ModelFrame(context, &none, {}), m_navigation(navigation), m_now(std::move(now)), m_findZone(std::move(zone)) {
    auto follow = [this] { update([this](State& next) { next.section = m_navigation.state().section; }); };
    m_section = m_navigation.observe(follow);
    // The direct call takes over the section already chosen; the observer carries later changes,
    // those from select() included.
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
    // One time and one heartbeat serve the whole pass, so all cards are judged at the same
    // instant.
    auto now = m_now();
    auto heartbeat = m_heartbeat ? m_heartbeat() : std::nullopt;
    std::vector<Card> cards;
    for (const auto& listed : m_runners) {
        auto runner = seenByItsOwnRunner(listed, heartbeat);
        cards.push_back({runner.id, runner.machineName, ActivityText::runnerLine(runner, m_roles, now, zone())});
    }
    update([&](State& next) { next.cards = std::move(cards); });
}

const date::time_zone& SidebarModel::zone() {
    // Looked up once and kept as a pointer: the zone found must stay valid as long as the model,
    // and a later change of zone is not picked up.
    if (!m_zone)
        m_zone = &m_findZone();
    return *m_zone;
}

void SidebarModel::start() {
    if (m_started)
        return;
    m_started = true;
    scope().every([] { return std::chrono::milliseconds(redrawPeriod); },
                  [this](std::function<void()> again) {
                      // Counts timer turns only; redraws from the setters leave it alone.
                      ++m_redraws;
                      redraw();
                      again();
                  });
}

}
