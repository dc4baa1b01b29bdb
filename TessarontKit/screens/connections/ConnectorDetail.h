// ConnectorDetail: one connection in detail: its header with Edit, Refresh tools and Remove, then
// either its two tool groups (a ready connection) with their modes, badges and "Confirm all", or
// the runner card. Disabled as a whole while the page is busy. Tool rows are kept by name.
#pragma once

#include "TessarontKit/connections/ConnectionActions.h"
#include "TessarontKit/screens/connections/ConnectionsTab.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;

namespace tessaront {

class GroupCard;
class KindChip;
class RunnerCardView;
class TessarontButton;

class ConnectorDetail : public QWidget {
public:
    ConnectorDetail(ConnectionActions actions, ConnectionsTab::ThisComputer thisComputer, WallClock clock = {},
                    QWidget* parent = nullptr);

    void set(const Connector& connector, const std::optional<std::string>& computer);
    void setServices(ConnectorKeys* keys, ConnectorSignIn* signer);

    GroupCard* group(const ToolGroup& group) const;
    RunnerCardView* runnerCard() const { return m_card; }

private:
    ConnectionActions m_actions;
    ConnectionsTab::ThisComputer m_thisComputer;
    WallClock m_clock;
    Connector m_connector;
    QLabel* m_name;
    KindChip* m_chip;
    QLabel* m_summary;
    GroupCard* m_readOnly;
    GroupCard* m_write;
    QWidget* m_note;
    RunnerCardView* m_card = nullptr;
    std::string m_cardIdentity;
    QWidget* m_body;
};

}
