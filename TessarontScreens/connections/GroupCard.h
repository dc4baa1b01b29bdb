// GroupCard: one tool group of a ready connection: its title, tools line, "Confirm all" while
// tools wait, its mode menu, and one row per tool (name, badge, description, mode menu), the rows
// kept by tool name and updated in place.
#pragma once

#include "TessarontKit/connections/ConnectionActions.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tessaront {

class ModeMenu;
class TessarontButton;
class ToolRow;

class GroupCard : public QWidget {
public:
    GroupCard(ToolGroup group, const QString& title, ConnectionActions actions, QWidget* parent = nullptr);

    void set(const Connector& connector);

    ModeMenu* modeMenu() const { return m_mode; }
    TessarontButton* confirmAllButton() const { return m_confirmAll; }
    ToolRow* row(const std::string& toolName) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolGroup m_group;
    QString m_title;
    ConnectionActions m_actions;
    // The connection shown, one copy shared with every row.
    std::shared_ptr<const Connector> m_connector;
    QLabel* m_toolsLine;
    TessarontButton* m_confirmAll;
    ModeMenu* m_mode;
    QVBoxLayout* m_rows;
    std::map<std::string, ToolRow*> m_byName;
};

class ToolRow : public QWidget {
public:
    ToolRow(ConnectionActions actions, QWidget* parent = nullptr);
    void set(std::shared_ptr<const Connector> connector, const ConnectorToolPolicy& tool);

    ModeMenu* modeMenu() const { return m_mode; }
    // The badge: a button while the tool waits for confirming, a label otherwise.
    QAbstractButton* confirmBadge() const;
    QLabel* badgeLabel() const { return m_badgeLabel; }

private:
    ConnectionActions m_actions;
    std::shared_ptr<const Connector> m_connector;
    ConnectorToolPolicy m_tool;
    QLabel* m_name;
    QLabel* m_description;
    QLabel* m_badgeLabel;
    QAbstractButton* m_badgeButton;
    ModeMenu* m_mode;
};

}
