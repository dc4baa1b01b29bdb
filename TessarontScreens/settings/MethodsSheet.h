// MethodsSheet: the settings page's sheet of the sign-in methods: Apple, Google, and email and
// password, each connected or disconnected from its row.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/settings/AccountSheetServices.h"
#include "TessarontScreens/settings/SettingsSheetFrame.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace tessaront {

class MethodsSheet : public SettingsSheetFrame {
public:
    MethodsSheet(AccountSheetServices services, std::function<void()> onPassword, std::function<void()> onClose,
                 QWidget* parent = nullptr);
    // The row buttons: Apple, Google, email and password.
    TessarontButton* rowButton(int index) const { return m_buttons[std::size_t(index)]; }
    QLabel* rowDetail(int index) const { return m_details[std::size_t(index)]; }
    TessarontButton* doneButton() const { return m_done; }
    const AuthStep& step() const { return *m_step; }

private:
    void render();
    void act(int index);

    AccountSheetServices m_services;
    std::function<void()> m_onPassword;
    std::shared_ptr<AuthStep> m_step;
    std::vector<Subscription> m_subscriptions;
    std::array<QLabel*, 3> m_titles{};
    std::array<QLabel*, 3> m_details{};
    std::array<TessarontButton*, 3> m_buttons{};
    TessarontButton* m_cancel = nullptr; // shown while a Connect waits for its browser sign-in
    TessarontButton* m_done = nullptr;
    bool m_connecting = false;
};

}
