#include "Tessaront/platform/Updater.h"

#include "TessarontKit/app/UserDefaults.h"
#include "TessarontKit/shell/QuietStart.h"
#include "TessarontKit/updates/UpdateInstall.h"
#include "TessarontKit/updates/UpdateText.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "foundation/ErrorText.h"
#include "foundation/crypto/Ed25519.h"
#include "foundation/json/JSON.h"

#include <QMessageBox>

#include <fstream>
#include <iterator>

namespace tessaront {

namespace {

constexpr auto updateName = "Tessaront's update layer";

}

std::optional<UpdateConfig> Updater::configure(const std::filesystem::path& infoFile, const std::filesystem::path& executable,
                                               std::string runningVersion) {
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
    auto root = UpdateInstall::rootOf(executable);
    if (!root)
        return std::nullopt;
    return UpdateConfig{*feed->stringValue(), *raw, std::move(runningVersion), *root};
}

Updater::Updater(Setup setup)
    : m_setup(std::move(setup)),
      m_policy(UpdatePolicy::Services{m_setup.work, m_setup.log, m_setup.config.has_value(), [this] { look(Asked::yes); }}),
      m_scope(m_setup.work.queue, m_setup.work.pool) {}

Updater::~Updater() { m_scope.callOff(); }

void Updater::setTests(std::function<bool()> idle, std::function<bool()> agentsWorking) {
    m_policy.setTests(std::move(idle), std::move(agentsWorking));
}

void Updater::start() {
    if (!m_setup.config)
        return;
    look(Asked::no);
    m_scope.every([] { return std::chrono::duration_cast<std::chrono::milliseconds>(lookEvery); },
                  [this](std::function<void()> again) {
                      look(Asked::no);
                      again();
                  });
}

void Updater::check() {
    if (!m_setup.config) {
        m_policy.check();
        tell(QString::fromStdString(std::string(UpdateText::updatesOff)));
        return;
    }
    if (m_looking) {
        m_setup.log.write(std::string("check for updates: ") + updateName + " is busy or did not start");
        return;
    }
    m_policy.check();
}

// A look at the feed off the GUI thread; a refusal or failure is logged and changes nothing.
void Updater::look(Asked asked) {
    if (m_looking || !m_setup.config)
        return;
    m_looking = true;
    auto config = *m_setup.config;
    auto transport = m_setup.transport;
    m_scope.run([config, transport](const CancellationToken& cancel) { return UpdateSource::fetch(config, *transport, cancel.stopToken()); },
                [this, asked](Outcome<std::optional<FetchedUpdate>> outcome) {
                    m_looking = false;
                    if (!outcome.succeeded()) {
                        auto reason = errorText(outcome.error());
                        m_setup.log.write("update refused: " + reason);
                        if (asked == Asked::yes)
                            tell(QString::fromStdString(UpdateText::failed(reason)));
                        return;
                    }
                    auto& fetched = outcome.get();
                    if (!fetched) {
                        if (asked == Asked::yes)
                            tell(QString::fromStdString(std::string(UpdateText::upToDate)));
                        return;
                    }
                    offer(*fetched);
                    if (asked != Asked::yes)
                        return;
                    auto* parent = m_setup.dialogParent ? m_setup.dialogParent() : nullptr;
                    auto question = QString::fromStdString(UpdateText::ready(fetched->version));
                    if (parent && QMessageBox::question(parent, QString::fromStdString(std::string(UpdateText::title)), question,
                                                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                        m_policy.check(); // asked: in now, or when the agents finish
                });
}

void Updater::offer(const FetchedUpdate& update) {
    m_policy.offer(update.version, [this, update](Installation how) { installNow(update, how); });
}

void Updater::installNow(FetchedUpdate update, Installation how) {
    auto root = m_setup.config->root;
    m_scope.run([root, update](const CancellationToken&) { return UpdateInstall::install(root, update.version, update.archive); },
                [this, how, version = update.version](Outcome<std::filesystem::path> outcome) {
                    if (!outcome.succeeded()) {
                        m_setup.log.write("update not installed: " + errorText(outcome.error()));
                        return;
                    }
                    // The quiet start's flag goes first: the new version reads it at its start.
                    if (how == Installation::automatic) {
                        try {
                            UserDefaults(m_setup.defaultsFile).set(std::string(restartedByUpdateKey), JSON(true));
                        } catch (const std::exception& failure) {
                            m_setup.log.write(std::string("the quiet start was not noted: ") + failure.what());
                        }
                    }
                    if (!m_setup.startProgram || !m_setup.startProgram(outcome.get())) {
                        m_setup.log.write("version " + version + " is installed but did not start");
                        return;
                    }
                    m_setup.log.write("version " + version + " started");
                    if (m_setup.quit)
                        m_setup.quit();
                });
}

void Updater::tell(const QString& text) {
    auto* parent = m_setup.dialogParent ? m_setup.dialogParent() : nullptr;
    if (parent)
        QMessageBox::information(parent, QString::fromStdString(std::string(UpdateText::title)), text);
}

}
