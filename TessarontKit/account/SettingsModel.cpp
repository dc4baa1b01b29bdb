/*
 * Connects the settings screen to the account repository. Service calls go through the frame's
 * perform functions: one lambda does the blocking call with its own copy of the repository, and
 * another applies the result to the state. Loads and saves share one read key, so a finished save
 * can outdate loads begun before it. Writing an export goes straight to the scope instead.
 */
#include "TessarontKit/account/SettingsModel.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SettingsExport.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

namespace {

// The account's settings: the loads read them, a save outdates the loads under way.
constexpr ReadKey settingsData = "settings";

}

std::shared_ptr<SettingsModel> SettingsModel::create(AccountRepository repository, WorkContext context,
                                                     std::function<void()> onSignedOut) {
    // The constructor is private, which rules out std::make_shared.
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
    // The edit works on a copy, so the state keeps the old settings until the service has answered
    // and a failed save needs no undoing.
    auto copy = *state().settings;
    change(copy);
    // A name of "  Ann " is sent as "Ann", and one of spaces only as no name.
    if (copy.name) {
        auto name = TextUnits::trimmed(*copy.name);
        copy.name = name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    perform([repository = m_repository, copy](const CancellationToken& cancel) { return repository.update(copy, cancel); },
            [this](State& next, AccountSettings& stored) {
                // A load that began before this save may still bring the older settings; outdating
                // it keeps it from replacing what is stored on the next line. What is stored is
                // the service's answer, not the copy that was sent.
                outdate(settingsData);
                next.settings = std::move(stored);
            },
            std::move(done));
}

void SettingsModel::exportData(DoneWith<std::string> done) {
    // The exported text goes to done alone and is not kept in the state.
    performFor([repository = m_repository](const CancellationToken& cancel) { return repository.exportData(cancel); },
               std::move(done));
}

void SettingsModel::saveExport(std::filesystem::path file, std::string bytes, Done done) {
    // A large export is not written on the GUI thread. The write is no call of the service: it
    // neither counts as the model's work nor shows in its state.
    scope().run([file = std::move(file), bytes = std::move(bytes)](const CancellationToken&) {
        return SettingsExport::save(file, bytes);
    },
                [done = std::move(done)](Outcome<std::optional<std::string>> outcome) {
                    if (!done)
                        return;
                    // Folds two kinds of failure into one: save may return a sentence, or the task
                    // itself may fail, which gives exportNotSaved. No sentence means success.
                    auto problem = outcome.succeeded() ? outcome.get() : std::optional<std::string>(AccountText::exportNotSaved);
                    done(Ended{!problem, problem});
                });
}

void SettingsModel::deleteAccount(Done done) {
    // The apply step is empty, so a successful deletion does not itself clear the settings held
    // here.
    perform([repository = m_repository](const CancellationToken& cancel) { repository.deleteAccount(cancel); },
            [](State&) {}, std::move(done));
}

void SettingsModel::reset() { ModelFrame::reset(); }

}
