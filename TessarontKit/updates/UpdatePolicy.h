// UpdatePolicy: when a ready update goes in. On its own it installs only while the application
// is idle (no window shown and no agent working), asked every 60 seconds; once the person chose
// "Check for Updates…" it installs as soon as no agent works. A newer offer replaces the ready
// one and restarts the wait. Every decision is written to the runner log. GUI thread only; the
// waits run on the main queue's clock.
#pragma once

#include "TessarontKit/frame/WorkScope.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tessaront {

class RunnerLog;

// Whether an installation was started by the policy on its own (the new version then starts
// quietly, without its window) or at the person's request.
enum class Installation { automatic, asked };

class UpdatePolicy {
public:
    static constexpr std::chrono::seconds idlePeriod{60};

    struct Services {
        WorkContext work;
        RunnerLog& log;
        // Whether updates are on in this build (a public key, a folder the user owns).
        bool enabled = false;
        // The interactive look for a new version when none is ready.
        std::function<void()> checkNow;
    };

    explicit UpdatePolicy(Services services);
    UpdatePolicy(const UpdatePolicy&) = delete;
    UpdatePolicy& operator=(const UpdatePolicy&) = delete;

    // Until set, the application counts as busy and agents as working: nothing goes in.
    void setTests(std::function<bool()> idle, std::function<bool()> agentsWorking);
    // A checked update is ready; install puts it in at once and restarts the application.
    void offer(std::string version, std::function<void(Installation)> install);
    // The menu command.
    void check();
    // Installs the ready update, if any.
    void install(Installation how);

    std::optional<std::string> readyVersion() const;
    bool asked() const { return m_asked; }

private:
    struct Ready {
        std::string version;
        std::function<void(Installation)> install;
    };

    void waitForIdle();
    void pass();

    Services m_services;
    std::function<bool()> m_idle = [] { return false; };
    std::function<bool()> m_agentsWorking = [] { return true; };
    std::optional<Ready> m_ready;
    bool m_asked = false;
    PostHandle m_wait;
    WorkScope m_scope;
};

}
