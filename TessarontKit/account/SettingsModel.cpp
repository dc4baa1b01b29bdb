#include "TessarontKit/account/SettingsModel.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SettingsExport.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

std::shared_ptr<SettingsModel> SettingsModel::create(AccountRepository repository, WorkContext context,
                                                     std::function<void()> onSignedOut) {
    return std::shared_ptr<SettingsModel>(new SettingsModel(std::move(repository), context, std::move(onSignedOut)));
}

SettingsModel::SettingsModel(AccountRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &AccountText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void SettingsModel::load(std::function<void()> done) {
    perform([repository = m_repository](const CancellationToken& cancel) { return repository.get(cancel); },
            [](State& next, AccountSettings& settings) { next.settings = std::move(settings); },
            [done = std::move(done)](const Ended&) {
                if (done)
                    done();
            });
}

void SettingsModel::update(std::function<void(AccountSettings&)> change, std::function<void(bool)> done) {
    if (!state().settings) {
        if (done)
            done(false);
        return;
    }
    auto copy = *state().settings;
    change(copy);
    if (copy.name) {
        auto name = TextUnits::trimmed(*copy.name);
        copy.name = name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    perform([repository = m_repository, copy](const CancellationToken& cancel) { return repository.update(copy, cancel); },
            [](State& next, AccountSettings& stored) { next.settings = std::move(stored); },
            [done = std::move(done)](const Ended& ended) {
                if (done)
                    done(ended.succeeded);
            });
}

void SettingsModel::exportData(std::function<void(std::optional<std::string>)> done) {
    auto bytes = std::make_shared<std::optional<std::string>>();
    perform([repository = m_repository](const CancellationToken& cancel) { return repository.exportData(cancel); },
            [bytes](State&, std::string& data) { *bytes = std::move(data); },
            [bytes, done = std::move(done)](const Ended& ended) {
                if (done)
                    done(ended.succeeded ? std::move(*bytes) : std::nullopt);
            });
}

void SettingsModel::saveExport(std::filesystem::path file, std::string bytes,
                               std::function<void(std::optional<std::string>)> done) {
    // A large export is not written on the GUI thread.
    scope().run([file = std::move(file), bytes = std::move(bytes)](const CancellationToken&) {
        return SettingsExport::save(file, bytes);
    },
                [done = std::move(done)](Outcome<std::optional<std::string>> outcome) {
                    if (done)
                        done(outcome.succeeded() ? outcome.get() : std::optional<std::string>("The export was not saved."));
                });
}

void SettingsModel::deleteAccount(std::function<void(bool)> done) {
    perform([repository = m_repository](const CancellationToken& cancel) { repository.deleteAccount(cancel); },
            [](State&) {},
            [done = std::move(done)](const Ended& ended) {
                if (done)
                    done(ended.succeeded);
            });
}

void SettingsModel::reset() { ModelFrame::reset(); }

}
