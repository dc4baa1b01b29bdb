// ProjectPageView: the page of one project in the Projects section. While there is no project it
// shows "Loading…", or the load's failure with "Try again" and the way back; once loaded, the
// scrolling column of the back link and header row, the tab bar, the message line and the open
// tab. It presents the page's sheets through the window's sheet host while the model holds their
// forms, and renders in place at each change of the model or of the roles' activity.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/SheetBinding.h"
#include "contracts/ActivityRecords.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedWidget;

namespace tessaront {

class AddConnectionSheet;
class ConnectionsTab;
class ConnectorKeys;
class ConnectorSignIn;
class EditConnectionSheet;
class GoalsSheet;
class InstructionSheet;
class InstructionsTab;
class SuggestionIconLoader;
class GoalsTab;
class RoleSheet;
class ProjectHeader;
class ProjectPageModel;
class ProjectTabs;
class TeamTab;
class TessarontButton;
class TextLink;
struct PageContext;

class ProjectPageView : public QWidget {
public:
    struct Services {
        // The name of the computer that runs the agents, when the account has exactly one.
        std::optional<std::string> computer;
        // This computer's keys and sign-in while its runner runs (none on another computer, see
        // setServices).
        ConnectorKeys* keys = nullptr;
        ConnectorSignIn* signer = nullptr;
        // What loads the icons of suggested connections; none: plain squares.
        SuggestionIconLoader* icons = nullptr;
    };

    // context outlives the view: its sheet host shows the page's sheets, its navigation's closing
    // of the project is the way back, its link opener opens a supplier's page.
    ProjectPageView(std::shared_ptr<ProjectPageModel> model, Services services, PageContext& context,
                    QWidget* parent = nullptr);
    ~ProjectPageView() override;

    // This computer's runner started or stopped: the connection views get its services or none.
    void setServices(ConnectorKeys* keys, ConnectorSignIn* signer);
    // The live state of the account's roles (the inbox's activity); the team rows pick theirs.
    void setActivity(std::vector<RoleActivity> activity);

    const std::shared_ptr<ProjectPageModel>& model() const { return m_model; }
    // Whether the loaded page (not the loading or failed text) shows.
    bool showsProject() const;
    QLabel* statusText() const { return m_statusText; }
    TessarontButton* tryAgainButton() const { return m_tryAgain; }
    TextLink* backToListLink() const { return m_backToList; }
    ProjectHeader* header() const { return m_header; }
    ProjectTabs* tabs() const { return m_tabs; }
    QLabel* messageLabel() const { return m_message; }
    TeamTab* teamTab() const { return m_team; }
    GoalsTab* goalsTab() const { return m_goals; }
    // The content shown for the open tab.
    QWidget* shownTab() const;
    // The page's sheet shown now, if it is that one.
    RoleSheet* roleSheet() const;
    GoalsSheet* goalsSheet() const;
    AddConnectionSheet* addConnectionSheet() const;
    EditConnectionSheet* editConnectionSheet() const;
    InstructionSheet* instructionSheet() const;
    InstructionsTab* instructionsTab() const { return m_instructionsTab; }
    ConnectionsTab* connectionsTab() const { return m_connectionsTab; }

private:
    enum class SheetKind { role, goals, editConnection, addConnection, instruction };
    // The sheet the state asks for: which one, for which opening.
    struct SheetKey {
        SheetKind kind;
        std::uint64_t number;
        friend bool operator==(const SheetKey&, const SheetKey&) = default;
    };
    void render();
    void renderSheet();
    void showTab(QWidget* tab);
    std::optional<SheetKey> wantedSheet() const;
    SheetHost::Sheet makeSheet(SheetKind kind);
    // The sheet went by Escape or the window: its form goes, unless a newer sheet took its place.
    void sheetDismissed(const SheetKey& key);
    template <typename Content>
    Content* shownSheet(SheetKind kind) const;

    void back();

    std::shared_ptr<ProjectPageModel> m_model;
    Services m_services;
    PageContext& m_context;
    std::vector<RoleActivity> m_activity;
    QStackedWidget* m_phases = nullptr;
    QLabel* m_statusText = nullptr;
    TessarontButton* m_tryAgain = nullptr;
    TextLink* m_backToList = nullptr;
    ProjectHeader* m_header = nullptr;
    ProjectTabs* m_tabs = nullptr;
    QLabel* m_message = nullptr;
    QStackedWidget* m_tabStack = nullptr;
    TeamTab* m_team = nullptr;
    GoalsTab* m_goals = nullptr;
    InstructionsTab* m_instructionsTab = nullptr;
    ConnectionsTab* m_connectionsTab = nullptr;
    SheetBinding<SheetKey> m_sheet;
    // The project (by its version) and activity each tab was last drawn with; none drawn yet.
    struct Drawn {
        std::optional<std::uint64_t> team, goals, connections;
        std::uint64_t activity = 0;
        QWidget* shown = nullptr;
    };
    Drawn m_drawn;
    std::uint64_t m_activityVersion = 0;
    Subscription m_subscription;
    Subscription m_instructionsSubscription;
};

}
