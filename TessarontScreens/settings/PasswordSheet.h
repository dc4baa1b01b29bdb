// PasswordSheet: the settings page's sheet that sets the account's password, typed twice.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/settings/AccountSheetServices.h"
#include "TessarontScreens/settings/SettingsSheetFrame.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace tessaront {

// Keeps no copy of the typed passwords in its own fields; they stay in the two inputs until save
// reads them.
class PasswordSheet : public SettingsSheetFrame {
public:
    PasswordSheet(AccountSheetServices services, std::function<void()> onClose, QWidget* parent = nullptr);
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* againField() const { return m_again; }
    TessarontButton* saveButton() const { return m_save; }
    const AuthStep& step() const { return *m_step; }

private:
    void render();
    void save();

    AccountSheetServices m_services;
    std::function<void()> m_onClose;
    // Shared with the services it came from; its busy state and error are what render shows.
    std::shared_ptr<AuthStep> m_step;
    // Its callback captures this, so it is held as part of the sheet.
    Subscription m_subscription;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_again = nullptr;
    TessarontButton* m_save = nullptr;
};

}
