// Updater: the application's own small update layer. With an Ed25519 key and a feed named in
// Info.json, and the application running from a user-owned install folder, it looks for a new
// version at start and every six hours, keeps a checked archive ready and hands it to the policy,
// which installs it when the application is idle (or, asked, when no agent works): the archive
// is unpacked beside the running version, the current link switched, this instance quits through
// the one quit path and, once it has let go of the single instance, starts the new version
// (quietly after an automatic installation). Otherwise updates are off and "Check for Updates…"
// says what updates this kind of installation. Its questions and answers are sheets of the
// window's sheet host.
#pragma once

#include "TessarontKit/app/WorkScope.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/service/Transport.h"
#include "TessarontKit/updates/UpdateInstall.h"
#include "TessarontKit/updates/UpdatePolicy.h"
#include "TessarontKit/updates/SoftwareUpdates.h"
#include "TessarontKit/updates/UpdateSource.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tessaront {

class RunnerLog;

class Updater final : public SoftwareUpdates {
public:
    static constexpr std::chrono::hours lookEvery{6};

    // What this installation is, and its feed, key and folder when it updates itself.
    struct Configuration {
        InstallKind kind = InstallKind::ownBuild;
        std::optional<UpdateConfig> config;
    };

    struct Setup {
        WorkContext work;
        RunnerLog& log;
        std::shared_ptr<Transport> transport;
        Configuration updates;
        // The user defaults, for the quiet start of an automatic installation.
        std::filesystem::path defaultsFile;
        // Starts the new version's executable on its own; false when it could not be started.
        std::function<bool(const std::filesystem::path&)> startProgram;
        // The application's one quit path; afterwards runs at its very end, once this instance has
        // let go of the single instance, so that a start made then becomes the running instance.
        std::function<void(std::function<void()> afterwards)> quit;
        // The sheet host the check's answers are shown on; none, or null while the window is not
        // on screen: they are only logged.
        std::function<SheetHost*()> sheets;
    };

    // The installation executable belongs to, with the feed and key of infoFile when it updates
    // itself.
    static Configuration configure(const std::filesystem::path& infoFile, const std::filesystem::path& executable,
                                   std::string runningVersion);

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
    void restartInto(const std::filesystem::path& program, const std::string& version, Installation how);
    void tell(const QString& text);
    void ask(const std::string& version);

    Setup m_setup;
    UpdatePolicy m_policy;
    WorkScope m_scope;
    bool m_looking = false;
    bool m_installing = false;
    // The sheet shown; it goes first, with this Updater, so its buttons act only while it lives.
    SheetHost::Handle m_sheet;
};

}
