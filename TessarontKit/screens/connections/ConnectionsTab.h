// ConnectionsTab: the connections tab of the project page: the list of the project's connections
// beside the detail of the shown one (its groups and tools with their modes, or the runner card
// while it is not ready). It keeps no state the page owns: the page hands in the project, the
// selection, its busy flag and ConnectionActions, and gets every choice back through them.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/connections/ConnectionActions.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/ProjectRecords.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace tessaront {

class ConnectionRow;
class ConnectorDetail;
class ConnectorKeys;
class ConnectorSignIn;
class RunnerCardModel;

class ConnectionsTab : public QWidget {
public:
    // What the runner card works with: the card's model, made by the page for a connection and
    // this computer's services, and those services while its runner runs (both none on any other
    // computer).
    struct ThisComputer {
        std::function<std::shared_ptr<RunnerCardModel>(const Connector&, ConnectorKeys*, ConnectorSignIn*)> card;
        ConnectorKeys* keys = nullptr;
        ConnectorSignIn* signer = nullptr;
    };

    // onSelect: the setter of the page's selected connection id; clock: the time the detail's
    // ages are written in.
    ConnectionsTab(ConnectionActions actions, std::function<void(const std::string&)> onSelect,
                   ThisComputer thisComputer, WallClock clock = {}, QWidget* parent = nullptr);

    void setProject(const Project& project);
    void setSelected(const std::optional<std::string>& selected);
    void setComputer(const std::optional<std::string>& computer);
    void setBusy(bool busy);
    // The runner started or stopped.
    void setServices(ConnectorKeys* keys, ConnectorSignIn* signer);
    // Hands the runner card keys and signer exactly while running holds, from now on (the page's
    // wiring of this computer's services to its runner). running outlives the tab.
    void followRunner(const Observable<bool>& running, ConnectorKeys& keys, ConnectorSignIn* signer);

    ConnectorDetail* detail() const { return m_detail; }
    // The id of the connection the detail shows; none without connections.
    std::optional<std::string> shownId() const;

private:
    void render();

    ConnectionActions m_actions;
    std::function<void(const std::string&)> m_onSelect;
    ThisComputer m_thisComputer;
    Project m_project;
    std::optional<std::string> m_selected;
    std::optional<std::string> m_computer;
    bool m_busy = false;

    QStackedLayout* m_stack;
    QLabel* m_empty;
    QWidget* m_content;
    QVBoxLayout* m_list;
    std::map<std::string, ConnectionRow*> m_rows;
    ConnectorDetail* m_detail;
    Subscription m_running;
};

}
