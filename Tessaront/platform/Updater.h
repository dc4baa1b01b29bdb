// Updater: the application's own small update layer. With an Ed25519 key and a feed named in
// Info.json, and the application running from a user-owned install folder, it looks for a new
// version at start and every six hours, keeps a checked archive ready and hands it to the policy,
// which installs it when the application is idle (or, asked, when no agent works): the archive
// is unpacked beside the running version, the current link switched, the new version started
// (quietly after an automatic installation) and this one quits. Otherwise updates are off and
// "Check for Updates…" says the package manager updates the application.
#pragma once

#include "TessarontKit/app/WorkScope.h"
#include "TessarontKit/service/Transport.h"
#include "TessarontKit/updates/UpdatePolicy.h"
#include "TessarontKit/updates/SoftwareUpdates.h"
#include "TessarontKit/updates/UpdateSource.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tessaront {

class RunnerLog;

class Updater final : public SoftwareUpdates {
public:
    static constexpr std::chrono::hours lookEvery{6};

    struct Setup {
        WorkContext work;
        RunnerLog& log;
        std::shared_ptr<Transport> transport;
        // None: updates are off in this build or installation.
        std::optional<UpdateConfig> config;
        // The user defaults, for the quiet start of an automatic installation.
        std::filesystem::path defaultsFile;
        // Starts the new version's executable on its own; false when it could not be started.
        std::function<bool(const std::filesystem::path&)> startProgram;
        // The application's one quit path.
        std::function<void()> quit;
        // Where the check's answers are shown; none: they are only logged.
        std::function<QWidget*()> dialogParent;
    };

    // The configuration of this installation: the feed and key of infoFile and the install
    // folder of executable; none when either is missing.
    static std::optional<UpdateConfig> configure(const std::filesystem::path& infoFile,
                                                 const std::filesystem::path& executable, std::string runningVersion);

    explicit Updater(Setup setup);
    ~Updater() override;

    // The idle test (no window shown and no agent working) and the agents-working test.
    void setTests(std::function<bool()> idle, std::function<bool()> agentsWorking) override;
    // Looks at start and then every six hours.
    void start() override;
    // "Check for Updates…".
    void check() override;
    UpdatePolicy& policy() { return m_policy; }

private:
    enum class Asked { no, yes };
    void look(Asked asked);
    void offer(const FetchedUpdate& update);
    void installNow(FetchedUpdate update, Installation how);
    void tell(const QString& text);

    Setup m_setup;
    UpdatePolicy m_policy;
    WorkScope m_scope;
    bool m_looking = false;
};

}
