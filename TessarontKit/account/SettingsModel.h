// SettingsModel: the account settings screen's model on the GUI thread: the settings as last
// loaded or saved, and the frame's count of running calls and last message. A result that
// started before a reset or a sign-out is dropped, so one account's settings never show in
// another's model.
#pragma once

#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/app/ModelFrame.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

struct SettingsState {
    std::optional<AccountSettings> settings;
    WorkState work;

    friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

class SettingsModel : public ModelFrame<SettingsState> {
public:
    using State = SettingsState;

    static std::shared_ptr<SettingsModel> create(AccountRepository repository, WorkContext context,
                                                 std::function<void()> onSignedOut);

    // Each operation returns at once; done (when given) hears on the GUI thread how it ended.
    // Only the latest load applies, and never one that started before a save ended.
    void load(Done done = {});
    // Applies change to a copy of the settings and saves it; a failure at once, with nothing
    // sent, when no settings are loaded. The name is trimmed; an empty one is sent as none.
    void update(std::function<void(AccountSettings&)> change, Done done = {});
    // The account's data, as the service exports it.
    void exportData(DoneWith<std::string> done);
    // Writes the export's bytes to the file the person chose, off the GUI thread; done hears the
    // sentence to show when the file was not written as the end's message.
    void saveExport(std::filesystem::path file, std::string bytes, Done done);
    void deleteAccount(Done done = {});
    // Forgets the settings and the message; a call still under way ends without touching them.
    void reset() override;

private:
    SettingsModel(AccountRepository repository, WorkContext context, std::function<void()> onSignedOut);

    AccountRepository m_repository;
};

}
