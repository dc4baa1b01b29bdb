// SettingsSections: the sections of the settings page: the notification switches (a change is
// saved at once), the account rows that each open their sheet, the agent tools one computer's
// runner reported, and the data rows (export, sign out, delete). Each is built once and follows
// its model in place.
#pragma once

#include "TessarontKit/settings/SettingsSheet.h"
#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/frame/Observable.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "contracts/RunnerRecords.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tessaront {

class Chip;
class SettingsModel;
class TessarontButton;
class ToggleSwitch;

class NotificationsSection : public SettingsSection {
public:
    explicit NotificationsSection(std::shared_ptr<SettingsModel> model, QWidget* parent = nullptr);
    ToggleSwitch* toggle(int index) const { return m_toggles[std::size_t(index)]; }

private:
    void render();

    std::shared_ptr<SettingsModel> m_model;
    Subscription m_subscription;
    QLabel* m_loading = nullptr;
    SettingsCard* m_card = nullptr;
    std::array<ToggleSwitch*, 3> m_toggles{};
    bool m_rendering = false;
};

class ProfileSection : public SettingsSection {
public:
    enum Row { name, email, methods, password, zone };

    ProfileSection(std::shared_ptr<SettingsModel> model, const Observable<std::optional<SignedInUser>>& user,
                   std::function<void(SettingsSheet)> onOpen, QWidget* parent = nullptr);
    SettingsRow* row(Row row) const { return m_rows[std::size_t(row)]; }
    TessarontButton* button(Row row) const { return m_buttons[std::size_t(row)]; }

private:
    void render();

    std::shared_ptr<SettingsModel> m_model;
    const Observable<std::optional<SignedInUser>>& m_user;
    std::vector<Subscription> m_subscriptions;
    std::array<SettingsRow*, 5> m_rows{};
    std::array<TessarontButton*, 5> m_buttons{};
};

class ExecutorsSection : public SettingsSection {
public:
    explicit ExecutorsSection(QWidget* parent = nullptr);
    // The computer whose tools are shown; rows kept by position.
    void setRunner(const Runner& runner);
    int rowCount() const;
    Chip* chip(int index) const;

private:
    QLabel* m_hint = nullptr;
    SettingsCard* m_card = nullptr;
};

class DataSection : public SettingsSection {
public:
    DataSection(std::function<void()> onExport, std::function<void()> onSignOut, std::function<void()> onDelete,
                QWidget* parent = nullptr);
    TessarontButton* exportButton() const { return m_export; }
    TessarontButton* signOutButton() const { return m_signOut; }
    TessarontButton* deleteButton() const { return m_delete; }

private:
    TessarontButton* m_export = nullptr;
    TessarontButton* m_signOut = nullptr;
    TessarontButton* m_delete = nullptr;
};

}
