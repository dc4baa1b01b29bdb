// SettingsView: the settings section of the main window. Two columns: the computers (with
// "Connect a computer", which shows the connect-this-computer screen in place of the page), the
// agent tools of one computer (an online one first) and the data rows; then the notification
// switches, the account rows and the model's message. Each showing refreshes the computers and
// then loads the settings. The page presents its sheets through the window's one sheet host,
// one at a time, and saves the export where the person chooses.
#pragma once

#include "TessarontKit/account/SettingsSheet.h"
#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/WorkScope.h"
#include "TessarontKit/screens/computers/ComputersSection.h"
#include "TessarontKit/screens/controls/SheetHost.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace tessaront {

class AccountAuth;
class AuthStep;
class DataSection;
class ExecutorsSection;
class InboxModel;
class NotificationsSection;
class ProfileSection;
class RunnersModel;
class SettingsModel;
class TessarontButton;
class ViewShowing;
class WallClock;
struct PageContext;

class SettingsView : public QWidget {
public:
    struct Services {
        std::shared_ptr<SettingsModel> settings;
        std::shared_ptr<RunnersModel> runners;
        std::shared_ptr<InboxModel> inbox; // the number of projects for the delete warning
        const Observable<std::optional<SignedInUser>>& user;
        AccountAuth& auth;
        // A fresh step of the session for each account sheet shown.
        std::function<std::shared_ptr<AuthStep>()> authStep;
        std::function<void()> signOut;
        // After a successful deletion (the sheet closed first).
        std::function<void()> accountDeleted;
        // The connect-this-computer screen with its back action and what follows a connection
        // made on it (both return to the page); none: no connect button.
        std::function<QWidget*(std::function<void()> onBack, std::function<void()> onConnected, QWidget* parent)>
            connectScreen;
        // Where the export goes; none: the person cancelled.
        std::function<std::optional<std::filesystem::path>(QWidget* parent, const QString& suggestedName)> chooseExportFile;
    };

    // context outlives the view.
    SettingsView(Services services, PageContext& context, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Opens the sheet unless another is up; whether it opened.
    bool open(SettingsSheet sheet);
    // The export and its save (also from the data section's button).
    void exportData();

    ComputersSection* computers() const { return m_computers; }
    ExecutorsSection* executors() const { return m_executors; }
    NotificationsSection* notifications() const { return m_notifications; }
    ProfileSection* profile() const { return m_profile; }
    DataSection* data() const { return m_data; }
    QLabel* message() const { return m_message; }
    TessarontButton* connectButton() const { return m_connect; }
    bool connecting() const { return m_connectScreen != nullptr; }

private:
    void render();
    void refresh();
    void showConnect();
    void hideConnect();
    QWidget* build(SettingsSheet sheet, std::function<void()> close, QAbstractButton*& defaultButton, QString& title);

    Services m_services;
    SheetHost& m_sheets;
    const WallClock& m_clock;
    ViewShowing* m_showing = nullptr; // one showing of the page
    SheetHost::Handle m_sheet;        // the page's sheet; it closes with the page
    std::vector<Subscription> m_subscriptions;
    std::optional<std::string> m_exportProblem;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_connectScreen = nullptr;
    ComputersSection* m_computers = nullptr;
    TessarontButton* m_connect = nullptr;
    ExecutorsSection* m_executors = nullptr;
    DataSection* m_data = nullptr;
    NotificationsSection* m_notifications = nullptr;
    ProfileSection* m_profile = nullptr;
    QLabel* m_message = nullptr;
};

}
