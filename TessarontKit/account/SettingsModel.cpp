#include "TessarontKit/account/SettingsModel.h"

#include "foundation/text/TextUnits.h"

namespace tessaront {

std::shared_ptr<SettingsModel> SettingsModel::create(AccountRepository repository, Worker& worker,
                                                     std::function<void()> onSignedOut) {
    return std::shared_ptr<SettingsModel>(new SettingsModel(std::move(repository), worker, std::move(onSignedOut)));
}

Subscription SettingsModel::observe(std::function<void()> callback) {
    // One callback for all three fields: three subscriptions ended together.
    auto a = std::make_shared<Subscription>(m_settings.observe(callback));
    auto b = std::make_shared<Subscription>(m_error.observe(callback));
    auto c = std::make_shared<Subscription>(m_busy.observe(callback));
    return Subscription([a, b, c] {
        a->reset();
        b->reset();
        c->reset();
    });
}

void SettingsModel::fail(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        switch (apiError.kind()) {
        case ApiError::Kind::http:
            m_error.set(std::string(apiError.status() == 400 ? notAccepted : notAnswering));
            return;
        case ApiError::Kind::signedOut:
            if (m_onSignedOut)
                m_onSignedOut();
            return;
        case ApiError::Kind::badPath:
            m_error.set(std::string(noConnection));
            return;
        }
    } catch (...) {
        m_error.set(std::string(noConnection));
    }
}

void SettingsModel::load(std::function<void()> done) {
    auto repository = m_repository;
    perform<AccountSettings>([repository](const CancellationToken& cancel) { return repository.get(cancel); },
                             [](SettingsModel& model, AccountSettings& settings) { model.m_settings.set(settings); },
                             [done](bool) {
                                 if (done)
                                     done();
                             });
}

void SettingsModel::update(std::function<void(AccountSettings&)> change, std::function<void(bool)> done) {
    if (!m_settings.get()) {
        if (done)
            done(false);
        return;
    }
    auto copy = *m_settings.get();
    change(copy);
    if (copy.name) {
        auto name = TextUnits::trimmed(*copy.name);
        copy.name = name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    auto repository = m_repository;
    perform<AccountSettings>([repository, copy](const CancellationToken& cancel) { return repository.update(copy, cancel); },
                             [](SettingsModel& model, AccountSettings& stored) { model.m_settings.set(stored); },
                             std::move(done));
}

void SettingsModel::exportData(std::function<void(std::optional<std::string>)> done) {
    auto repository = m_repository;
    auto bytes = std::make_shared<std::optional<std::string>>();
    perform<std::string>([repository](const CancellationToken& cancel) { return repository.exportData(cancel); },
                         [bytes](SettingsModel&, std::string& data) { *bytes = std::move(data); },
                         [bytes, done](bool succeeded) {
                             if (done)
                                 done(succeeded ? std::move(*bytes) : std::nullopt);
                         });
}

void SettingsModel::deleteAccount(std::function<void(bool)> done) {
    auto repository = m_repository;
    perform<bool>(
        [repository](const CancellationToken& cancel) {
            repository.deleteAccount(cancel);
            return true;
        },
        [](SettingsModel&, bool&) {}, std::move(done));
}

void SettingsModel::reset() {
    ++m_generation;
    m_settings.set(std::nullopt);
    m_error.set(std::nullopt);
}

}
