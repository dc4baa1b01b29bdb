#include "Tessaront/platform/Updater.h"

#include "TessarontKit/app/UserDefaults.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/updates/UpdateSheet.h"
#include "TessarontKit/shell/QuietStart.h"
#include "TessarontKit/updates/UpdateText.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "foundation/ErrorText.h"
#include "foundation/crypto/Ed25519.h"
#include "foundation/json/JSON.h"

#include <fstream>
#include <iterator>

namespace tessaront {

namespace {

constexpr auto updateName = "Tessaront's update layer";

// The feed and the raw key Info.json names; none unless both are there and the key is one.
std::optional<std::pair<std::string, std::string>> feedAndKey(const std::filesystem::path& infoFile) {
    std::ifstream file(infoFile, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto info = parseJSON(text);
    if (!info)
        return std::nullopt;
    auto feed = info->member("TessarontUpdateFeedURL");
    auto key = info->member("TessarontUpdatePublicKey");
    if (!feed || !feed->stringValue() || !key || !key->stringValue() || key->stringValue()->empty())
        return std::nullopt;
    auto raw = decodeBase64(*key->stringValue());
    if (!raw || raw->size() != 32)
        return std::nullopt;
    return std::pair{*feed->stringValue(), *raw};
}

}

Updater::Configuration Updater::configure(const std::filesystem::path& infoFile, const std::filesystem::path& executable,
                                          std::string runningVersion) {
    auto signedFeed = feedAndKey(infoFile);
    auto root = UpdateInstall::rootOf(executable);
    if (!signedFeed || !root)
        return {UpdateInstall::kindWithoutUpdates(executable), std::nullopt};
    return {InstallKind::updatable, UpdateConfig{signedFeed->first, signedFeed->second, std::move(runningVersion), *root}};
}

Updater::Updater(Setup setup)
    : m_setup(std::move(setup)),
      m_policy(UpdatePolicy::Services{m_setup.work, m_setup.log, m_setup.updates.config.has_value(),
                                      [this] { look(Asked::yes); }}),
      m_scope(m_setup.work.queue, m_setup.work.pool) {}

Updater::~Updater() { m_scope.callOff(); }

void Updater::setTests(std::function<bool()> idle, std::function<bool()> agentsWorking) {
    m_policy.setTests(std::move(idle), std::move(agentsWorking));
}

void Updater::start() {
    if (!m_setup.updates.config)
        return;
    look(Asked::no);
    m_scope.every([] { return std::chrono::duration_cast<std::chrono::milliseconds>(lookEvery); },
                  [this](std::function<void()> again) {
                      look(Asked::no);
                      again();
                  });
}

void Updater::check() {
    if (!m_setup.updates.config) {
        m_policy.check();
        tell(Styling::text(UpdateText::notUpdating(m_setup.updates.kind)));
        return;
    }
    if (m_looking) {
        m_setup.log.write(std::string("check for updates: ") + updateName + " is busy or did not start");
        return;
    }
    m_policy.check();
}

// A look at the feed off the GUI thread; a refusal or failure is logged and changes nothing. A
// version already downloaded and waiting is not fetched again.
void Updater::look(Asked asked) {
    if (m_looking || m_installing || !m_setup.updates.config)
        return;
    m_looking = true;
    auto config = *m_setup.updates.config;
    auto transport = m_setup.transport;
    auto ready = m_policy.readyVersion();
    m_scope.run(
        [config, transport, ready](const CancellationToken& cancel) {
            return UpdateSource::fetch(config, *transport, cancel.stopToken(), ready);
        },
        [this, asked](Outcome<std::optional<FetchedUpdate>> outcome) {
            m_looking = false;
            if (!outcome.succeeded()) {
                auto reason = errorText(outcome.error());
                m_setup.log.write("update refused: " + reason);
                if (asked == Asked::yes)
                    tell(Styling::text(UpdateText::failed(reason)));
                return;
            }
            auto& fetched = outcome.get();
            if (!fetched) {
                if (asked == Asked::yes)
                    tell(Styling::text(UpdateText::upToDate));
                return;
            }
            offer(*fetched);
            if (asked == Asked::yes)
                ask(fetched->version);
        },
        Lane::longWait);
}

void Updater::offer(const FetchedUpdate& update) {
    m_policy.offer(update.version, [this, update](Installation how) { installNow(update, how); });
}

void Updater::installNow(FetchedUpdate update, Installation how) {
    m_installing = true;
    auto root = m_setup.updates.config->root;
    m_scope.run([root, update](const CancellationToken&) { return UpdateInstall::install(root, update.version, update.archive); },
                [this, how, version = update.version, archive = update.archive](Outcome<std::filesystem::path> outcome) {
                    if (!outcome.succeeded()) {
                        // What cannot go in is not kept; a later look fetches the version afresh.
                        std::error_code ignored;
                        std::filesystem::remove(archive, ignored);
                        m_installing = false;
                        auto reason = errorText(outcome.error());
                        m_setup.log.write("update not installed: " + reason);
                        if (how == Installation::asked)
                            tell(Styling::text(UpdateText::failed(reason)));
                        return;
                    }
                    restartInto(outcome.get(), version, how);
                });
}

// The new version starts only after this instance has quit (its runner stopped) and let go of
// the single instance: started earlier, it would find this one still running, hand its empty
// arguments over and end, and this one would then quit, leaving nothing running.
void Updater::restartInto(const std::filesystem::path& program, const std::string& version, Installation how) {
    m_setup.log.write("version " + version + " is installed and starts once this one has quit");
    if (!m_setup.quit)
        return;
    m_setup.quit([&log = m_setup.log, start = m_setup.startProgram, defaults = m_setup.defaultsFile, program, version,
                  how] {
        // The quiet start's flag goes just before the start: the new version reads it at once,
        // and a quit that ends without starting it leaves the next start as it was.
        UserDefaults flags(defaults);
        auto noted = [&log](const std::function<void()>& change) {
            try {
                change();
            } catch (const std::exception& failure) {
                log.write(std::string("the quiet start was not noted: ") + failure.what());
            }
        };
        if (how == Installation::automatic)
            noted([&] { flags.set(std::string(restartedByUpdateKey), JSON(true)); });
        if (start && start(program)) {
            log.write("version " + version + " started");
            return;
        }
        log.write("version " + version + " is installed but did not start");
        if (how == Installation::automatic)
            noted([&] { flags.remove(restartedByUpdateKey); }); // the next start, by hand, shows its window
    });
}

void Updater::tell(const QString& text) {
    auto* host = m_setup.sheets ? m_setup.sheets() : nullptr;
    if (!host)
        return;
    auto shown = UpdateSheet::present(*host, [&text](std::function<void()> close) {
        return new UpdateSheet(text, std::move(close));
    });
    if (shown)
        m_sheet = std::move(shown);
}

void Updater::ask(const std::string& version) {
    auto* host = m_setup.sheets ? m_setup.sheets() : nullptr;
    if (!host)
        return;
    // Install Now: in at once, or as soon as no agent works; Later leaves it to the idle wait.
    auto shown = UpdateSheet::present(*host, [this, &version](std::function<void()> close) {
        return new UpdateSheet(version, [this] { m_policy.check(); }, std::move(close));
    });
    if (shown)
        m_sheet = std::move(shown);
}

}
