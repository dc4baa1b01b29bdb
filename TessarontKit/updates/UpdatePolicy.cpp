/*
 * Holds at most one ready update and decides when its callback runs. offer fills the slot and
 * starts a wait; at the end of each wait pass either installs or begins the next one. check can
 * install at once, or leave a request behind that changes the test pass uses. Both end in install,
 * which empties the slot before calling out.
 */
#include "TessarontKit/updates/UpdatePolicy.h"

#include "TessarontRunner/loop/RunnerLog.h"

namespace tessaront {

UpdatePolicy::UpdatePolicy(Services services)
    : m_services(std::move(services)), m_scope(m_services.work.queue, m_services.work.pool) {}

void UpdatePolicy::setTests(std::function<bool()> idle, std::function<bool()> agentsWorking) {
    m_idle = std::move(idle);
    m_agentsWorking = std::move(agentsWorking);
}

void UpdatePolicy::offer(std::string version, std::function<void(Installation)> install) {
    m_services.log.write("version " + version + " is ready, waiting for the app to be idle");
    m_ready = Ready{std::move(version), std::move(install)};
    waitForIdle();
}

void UpdatePolicy::check() {
    if (!m_services.enabled) {
        m_services.log.write("check for updates: this build does not update itself");
        return;
    }
    if (!m_ready) {
        if (m_services.checkNow)
            m_services.checkNow();
        return;
    }
    // Set before the agents are tested, so that when they still work the wait already running
    // picks the request up.
    m_asked = true;
    if (m_agentsWorking()) {
        m_services.log.write("check for updates: version " + m_ready->version + " goes in when the agents finish");
        return;
    }
    install(Installation::asked);
}

void UpdatePolicy::install(Installation how) {
    if (!m_ready)
        return;
    // Moved out and cleared before the callback runs, so a call arriving during the installation
    // finds nothing to install twice.
    auto ready = std::move(*m_ready);
    m_ready.reset();
    m_wait.cancel();
    m_services.log.write("installing version " + ready.version);
    ready.install(how);
}

std::optional<std::string> UpdatePolicy::readyVersion() const {
    return m_ready ? std::optional<std::string>(m_ready->version) : std::nullopt;
}

// One wait at a time: a new offer calls the older one off. The first look comes one period
// after the offer.
void UpdatePolicy::waitForIdle() {
    m_wait.cancel();
    m_wait = m_scope.after(std::chrono::duration_cast<std::chrono::milliseconds>(idlePeriod), [this] { pass(); });
}

void UpdatePolicy::pass() {
    if (!m_ready)
        return;
    if (m_asked ? !m_agentsWorking() : m_idle()) {
        install(m_asked ? Installation::asked : Installation::automatic);
        return;
    }
    waitForIdle();
}

}
