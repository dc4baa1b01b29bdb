// EmailSheet: the settings page's sheet that changes the account's email through a link sent
// to the new address.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/settings/AccountSheetServices.h"
#include "TessarontScreens/settings/SettingsSheetFrame.h"

#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace tessaront {

class FormField;

class EmailSheet : public SettingsSheetFrame {
public:
    EmailSheet(AccountSheetServices services, std::function<void()> onClose, QWidget* parent = nullptr);
    FormField* field() const { return m_field; }
    // "Send link", and once the link is sent "Done": the one default button, so Return always
    // means what the sheet offers.
    TessarontButton* primaryButton() const { return m_primary; }
    TessarontButton* cancelButton() const { return m_cancel; }
    QLabel* sentNote() const { return m_note; }
    const AuthStep& step() const { return *m_step; }

private:
    void render();
    void sendLink();

    AccountSheetServices m_services;
    std::function<void()> m_onClose;
    std::shared_ptr<AuthStep> m_step;
    Subscription m_subscription;
    std::string m_email;
    bool m_sent = false;
    FormField* m_field = nullptr;
    QLabel* m_note = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_primary = nullptr;
};

}
