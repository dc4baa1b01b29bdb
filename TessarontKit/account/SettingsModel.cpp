#include "TessarontKit/account/SettingsModel.h"

#include "TessarontKit/account/AccountText.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

namespace {

// The account's settings: the loads read them, a save outdates the loads under way.
constexpr ReadKey settingsData = "settings";

}

std::shared_ptr<SettingsModel> SettingsModel::create(AccountRepository repository, WorkContext context,
                                                     std::function<void()> onSignedOut) {
    return std::shared_ptr<SettingsModel>(new SettingsModel(std::move(repository), context, std::move(onSignedOut)));
}

SettingsModel::SettingsModel(AccountRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &AccountText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void SettingsModel::load(Done done) {
    performRead(settingsData, [repository = m_repository](const CancellationToken& cancel) { return repository.get(cancel); },
                [](State& next, AccountSettings& settings) { next.settings = std::move(settings); }, std::move(done));
}

void SettingsModel::update(std::function<void(AccountSettings&)> change, Done done) {
    if (!state().settings) {
        if (done)
            done({});
        return;
    }
    auto copy = *state().settings;
    change(copy);
    if (copy.name) {
        auto name = TextUnits::trimmed(*copy.name);
        copy.name = name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    perform([repository = m_repository, copy](const CancellationToken& cancel) { return repository.update(copy, cancel); },
            [this](State& next, AccountSettings& stored) {
                outdate(settingsData);
                next.settings = std::move(stored);
            },
            std::move(done));
}

void SettingsModel::exportData(DoneWith<std::string> done) {
    performFor([repository = m_repository](const CancellationToken& cancel) { return repository.exportData(cancel); },
               std::move(done));
}

void SettingsModel::deleteAccount(Done done) {
    perform([repository = m_repository](const CancellationToken& cancel) { repository.deleteAccount(cancel); },
            [](State&) {}, std::move(done));
}

void SettingsModel::reset() { ModelFrame::reset(); }

}
