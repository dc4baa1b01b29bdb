// SettingsModel: the account settings screen's model on the GUI thread: the settings as last
// loaded or saved, one message, a busy flag. Calls run on the worker; their results come back
// through the main queue, and a result that started before a reset or a sign-out is dropped,
// so one account's settings never show in another's model.
#pragma once

#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/Worker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

class SettingsModel : public std::enable_shared_from_this<SettingsModel> {
public:
    // The three failure messages of the account settings.
    static constexpr std::string_view notAccepted = "Tessaront did not accept this. Check the field and try again.";
    static constexpr std::string_view notAnswering = "Tessaront is not answering. Try again.";
    static constexpr std::string_view noConnection = "No connection. Try again.";

    static std::shared_ptr<SettingsModel> create(AccountRepository repository, Worker& worker,
                                                 std::function<void()> onSignedOut);

    const Observable<std::optional<AccountSettings>>& settings() const { return m_settings; }
    const Observable<std::optional<std::string>>& error() const { return m_error; }
    const Observable<bool>& busy() const { return m_busy; }
    [[nodiscard]] Subscription observe(std::function<void()> callback);

    // Each operation returns at once; done (when given) runs on the GUI thread when it ended.
    void load(std::function<void()> done = {});
    // Applies change to a copy of the settings and saves it; done(false) at once, with nothing
    // sent, when no settings are loaded. The name is trimmed; an empty one is sent as none.
    void update(std::function<void(AccountSettings&)> change, std::function<void(bool)> done = {});
    void exportData(std::function<void(std::optional<std::string>)> done);
    void deleteAccount(std::function<void(bool)> done = {});
    // Forgets the settings and the message; a call still under way ends without touching them.
    void reset();

    // The common frame: busy while work runs on the worker; on success apply runs on the GUI
    // thread (unless a reset came between) and the message clears; a failure sets the message
    // or calls onSignedOut.
    template <typename Result>
    void perform(std::function<Result(const CancellationToken&)> work, std::function<void(SettingsModel&, Result&)> apply,
                 std::function<void(bool)> done);

private:
    SettingsModel(AccountRepository repository, Worker& worker, std::function<void()> onSignedOut)
        : m_repository(std::move(repository)), m_worker(worker), m_onSignedOut(std::move(onSignedOut)) {}

    void fail(const std::exception_ptr& error);

    AccountRepository m_repository;
    Worker& m_worker;
    std::function<void()> m_onSignedOut;
    Observable<std::optional<AccountSettings>> m_settings;
    Observable<std::optional<std::string>> m_error;
    Observable<bool> m_busy{false};
    std::uint64_t m_generation = 0; // moves at every reset
};

template <typename Result>
void SettingsModel::perform(std::function<Result(const CancellationToken&)> work,
                            std::function<void(SettingsModel&, Result&)> apply, std::function<void(bool)> done) {
    m_busy.set(true);
    auto generation = m_generation;
    m_worker.run(weak_from_this(), std::move(work),
                 [generation, apply = std::move(apply), done = std::move(done)](SettingsModel& model, Outcome<Result> outcome) {
                     bool current = generation == model.m_generation;
                     bool succeeded = outcome.succeeded();
                     if (current) {
                         if (succeeded) {
                             apply(model, outcome.get());
                             model.m_error.set(std::nullopt);
                         } else {
                             model.fail(outcome.error());
                         }
                     }
                     model.m_busy.set(false);
                     if (done)
                         done(succeeded && current);
                 });
}

}
