// SettingsSheets: the contents of the settings page's sheets: the name, the time zone, the
// account deletion, the email change, the sign-in methods and the password. Each sheet keeps
// only what is typed in it (new for each presentation) and reads the rest from its model or the
// account session; closing is its presenter's, through the close action it was given, which
// closes only the presentation that sheet belongs to.
#pragma once

#include "TessarontKit/account/AuthStep.h"
#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/SheetFrame.h"
#include "TessarontKit/service/WallClock.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tessaront {

class AccountAuth;
class FormField;
class SettingsModel;
class TessarontButton;

namespace settings_detail {
class ZoneRow;
}

// The frame every settings sheet shares: the sheet frame with its parts 18 apart, and the footer
// with its error line 12 above the buttons at the trailing edge.
class SettingsSheetFrame : public SheetFrame {
public:
    explicit SettingsSheetFrame(QWidget* parent) : SheetFrame(18, parent) {}
    QAbstractButton* defaultButton() const { return m_default; }
    QLabel* errorLine() const { return footer()->errorLine(); }

protected:
    // Ends the sheet with the footer: Cancel running onCancel (none: no Cancel), then buttons, left
    // to right; returns Cancel.
    TessarontButton* endWith(std::optional<std::function<void()>> onCancel, const std::vector<TessarontButton*>& buttons,
                             QAbstractButton* defaultButton);
    void showError(const std::optional<std::string>& error) { footer()->setError(error); }

private:
    QAbstractButton* m_default = nullptr;
};

class NameSheet : public SettingsSheetFrame {
public:
    static constexpr std::size_t longestName = 80;
    NameSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, QWidget* parent = nullptr);
    FormField* field() const { return m_field; }
    TessarontButton* saveButton() const { return m_save; }
    TessarontButton* cancelButton() const { return m_cancel; }

private:
    void render();
    void save();

    std::shared_ptr<SettingsModel> m_model;
    std::function<void()> m_onClose;
    Subscription m_subscription;
    std::string m_name;
    FormField* m_field = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_save = nullptr;
};

class ZoneSheet : public SettingsSheetFrame {
public:
    static constexpr std::size_t mostRows = 50;
    // clock: the moment each zone's offset is worked out for.
    ZoneSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, WallClock clock,
              QWidget* parent = nullptr);
    FormField* searchField() const { return m_search; }
    TessarontButton* saveButton() const { return m_save; }
    // The identifiers listed now, in order, and the chosen one.
    std::vector<std::string> listed() const { return m_listed; }
    const std::string& chosen() const { return m_chosen; }
    // Clicks the row of identifier, when listed.
    void choose(const std::string& identifier);
    QString offsetShown(int index) const;
    // The row of the listed zone at index (for the tests).
    QAbstractButton* row(int index) const;

protected:
    // Down from the search goes into the list, Up and Down move through it, and Return on a row
    // chooses that zone and saves it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusRow(std::size_t index);
    void renderRows();
    void render();
    void save();

    std::shared_ptr<SettingsModel> m_model;
    std::function<void()> m_onClose;
    WallClock m_clock;
    Subscription m_subscription;
    std::vector<std::string> m_known;
    std::string m_query;
    std::string m_chosen;
    std::vector<std::string> m_listed;
    FormField* m_search = nullptr;
    QScrollArea* m_list = nullptr;
    std::vector<settings_detail::ZoneRow*> m_rows;
    TessarontButton* m_save = nullptr;
};

class DeleteSheet : public SettingsSheetFrame {
public:
    DeleteSheet(std::shared_ptr<SettingsModel> model, std::int64_t projects, std::int64_t computers,
                std::function<void()> onDeleted, std::function<void()> onClose, QWidget* parent = nullptr);
    TessarontButton* deleteButton() const { return m_delete; }
    TessarontButton* cancelButton() const { return m_cancel; }
    QLabel* warning() const { return m_warning; }

private:
    void render();

    std::shared_ptr<SettingsModel> m_model;
    Subscription m_subscription;
    QLabel* m_warning = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_delete = nullptr;
};

// What the account sheets use of the session: the published user and the operations, and the
// sheet's own step (a fresh one for each sheet shown).
struct AccountSheetServices {
    const Observable<std::optional<SignedInUser>>& user;
    AccountAuth& auth;
    std::shared_ptr<AuthStep> step;
};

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
    std::shared_ptr<AuthStep> m_step;
    Subscription m_subscription;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_again = nullptr;
    TessarontButton* m_save = nullptr;
};

}
