#include "TessarontKit/inbox/LocalPushSource.h"

#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/frame/Chain.h"
#include "TessarontKit/inbox/InboxModel.h"

namespace tessaront {

namespace {

bool silentAt(const Runner& computer, Instant now) {
    // A computer never seen has sent nothing to count from: no alarm on a guess.
    auto seen = computer.lastSeenAt ? parseTimestamp(*computer.lastSeenAt) : std::nullopt;
    return seen && now - *seen >= LocalPushSource::silentAfter;
}

}

LocalPushSource::LocalPushSource(Parts parts)
    : m_parts(std::move(parts)), m_scope(m_parts.context.queue, m_parts.context.pool) {
    m_scope.callOff(); // nobody signed in yet
    m_subscriptions.push_back(m_parts.inbox->observeLoads([this] { look(); }));
    // A switch saved on this computer counts from the save on, not from the next read.
    m_subscriptions.push_back(m_parts.settings->observe([this] {
        if (m_user && m_parts.settings->state().settings)
            m_switches = m_parts.settings->state().settings->notifications;
    }));
}

LocalPushSource::~LocalPushSource() { m_subscriptions.clear(); }

void LocalPushSource::setHandler(Handler handler) { m_handler = std::move(handler); }

void LocalPushSource::follow(const std::optional<std::string>& userId) {
    if (userId == m_user)
        return;
    m_user = userId;
    m_switches.reset();
    m_open.reset();
    m_looked = {};
    m_silent.reset();
    m_scope.callOff();
    if (!m_user)
        return;
    m_scope.renew();
    m_scope.every([] { return std::chrono::milliseconds(period); },
                  [this](std::function<void()> again) {
                      // The switches first, so that the looks of this minute follow them.
                      Chain::run(m_scope,
                                 {
                                     [this](Chain::Next next) { readSwitches([next] { next(nullptr); }); },
                                     [this](Chain::Next next) { m_parts.inbox->load([next](const Ended&) { next(nullptr); }); },
                                     [this](Chain::Next next) { lookAtComputers([next] { next(nullptr); }); },
                                 },
                                 [again](std::exception_ptr) { again(); });
                  });
}

void LocalPushSource::readSwitches(std::function<void()> done) {
    // A failed read keeps the switches last known; the inbox's own load tells of the failure.
    m_scope.run([account = m_parts.account](const CancellationToken& cancel) { return account.get(cancel); },
                [this, done = std::move(done)](Outcome<AccountSettings> read) {
                    if (read.succeeded())
                        m_switches = read.get().notifications;
                    done();
                });
}

void LocalPushSource::look() {
    if (!m_user)
        return;
    // A copy that shares the items: the handler may change the inbox while it is read.
    auto listed = m_parts.inbox->state().escalations;
    // The very list of the last look (a reload that brought the same): nothing opened since.
    if (m_open && listed.shares(m_looked))
        return;
    m_looked = listed;
    auto open = [](const Escalation& escalation) { return escalation.status == EscalationStatus::open; };
    std::set<std::string> now;
    for (const auto& escalation : listed)
        if (open(escalation))
            now.insert(escalation.id);
    auto before = std::exchange(m_open, std::move(now));
    // Only an urgent question is pushed, and only while the account asks for it.
    if (!before || !m_handler || !m_switches || !m_switches->urgent)
        return;
    std::set<std::string> handed; // an id listed twice is one question
    for (const auto& escalation : listed)
        if (open(escalation) && escalation.urgent && !before->contains(escalation.id) && handed.insert(escalation.id).second)
            m_handler(PushTarget::escalationPayload(escalation.id));
}

void LocalPushSource::lookAtComputers(std::function<void()> done) {
    if (!m_switches || !m_switches->runnerSilent) {
        // Turned on again later, the switch starts from what is silent then.
        m_silent.reset();
        done();
        return;
    }
    m_scope.run([computers = m_parts.computers](const CancellationToken& cancel) { return computers.list(cancel); },
                [this, done = std::move(done)](Outcome<std::vector<Runner>> listed) {
                    // Only a list read now tells how old a heartbeat is; a failed read says nothing.
                    if (listed.succeeded())
                        noteComputers(listed.get());
                    done();
                });
}

void LocalPushSource::noteComputers(const std::vector<Runner>& computers) {
    auto now = m_parts.clock.now();
    std::set<std::string> silent;
    for (const auto& computer : computers)
        if (silentAt(computer, now))
            silent.insert(computer.id);
    // A computer seen again (or gone from the list) leaves the set, so its next silence counts.
    auto before = std::exchange(m_silent, silent);
    if (!before || !m_handler)
        return;
    for (const auto& id : silent)
        if (!before->contains(id))
            m_handler({{PushKeys::type, PushKeys::runnerSilent}, {PushKeys::runnerId, id}});
}

}
