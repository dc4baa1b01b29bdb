#include "TessarontKit/shell/SidebarModel.h"

#include "TessarontKit/inbox/ActivityText.h"

namespace tessaront {

namespace SidebarSections {

const std::array<SidebarSection, 5>& all() {
    static const std::array<SidebarSection, 5> sections{SidebarSection::inbox, SidebarSection::projects,
                                                        SidebarSection::journal, SidebarSection::summary,
                                                        SidebarSection::settings};
    return sections;
}

std::string_view title(SidebarSection section) {
    switch (section) {
    case SidebarSection::inbox: return "Inbox";
    case SidebarSection::projects: return "Projects";
    case SidebarSection::journal: return "Journal";
    case SidebarSection::summary: return "Summary";
    case SidebarSection::settings: return "Settings";
    }
    return {};
}

std::optional<SidebarSection> fromTitle(std::string_view text) {
    for (auto section : all())
        if (title(section) == text)
            return section;
    return std::nullopt;
}

}

std::shared_ptr<SidebarModel> SidebarModel::create(MainQueue& queue, std::function<Instant()> now,
                                                   const date::time_zone& zone) {
    return create(queue, std::move(now), [&zone]() -> const date::time_zone& { return zone; });
}

std::shared_ptr<SidebarModel> SidebarModel::create(MainQueue& queue, std::function<Instant()> now,
                                                   std::function<const date::time_zone&()> zone) {
    return std::shared_ptr<SidebarModel>(new SidebarModel(queue, std::move(now), std::move(zone)));
}

SidebarModel::~SidebarModel() { m_next.cancel(); }

void SidebarModel::setRunners(std::vector<Runner> runners) {
    m_runners = std::move(runners);
    redraw();
}

void SidebarModel::setActivity(std::vector<RoleActivity> roles) {
    m_roles = std::move(roles);
    redraw();
}

std::optional<std::string> SidebarModel::badge() const {
    if (m_count.get() < 1)
        return std::nullopt;
    return std::to_string(m_count.get());
}

void SidebarModel::redraw() {
    auto now = m_now();
    std::vector<Card> cards;
    for (const auto& runner : m_runners)
        cards.push_back({runner.id, runner.machineName, ActivityText::runnerLine(runner, m_roles, now, zone())});
    m_cards.set(std::move(cards));
}

const date::time_zone& SidebarModel::zone() {
    if (!m_zone)
        m_zone = &m_findZone();
    return *m_zone;
}

void SidebarModel::start() {
    if (m_started)
        return;
    m_started = true;
    schedule();
}

void SidebarModel::schedule() {
    std::weak_ptr<SidebarModel> weak = weak_from_this();
    m_next = m_queue.postAfter(redrawPeriod, [weak] {
        if (auto model = weak.lock()) {
            ++model->m_redraws;
            model->redraw();
            model->schedule();
        }
    });
}

}
