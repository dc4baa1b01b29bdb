// GroupCard: one tool group of a ready connection: its title, tools line, "Confirm all" while
// tools wait, its mode menu, and one row per tool (name, badge, description, mode menu) in a
// painted list the page scrolls, the rows kept by tool name and updated in place.
#pragma once

#include "TessarontKit/connections/ConnectionActions.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace tessaront {

class CardListView;
class ModeMenu;
class TessarontButton;
struct ToolRowCard;
template <typename Card>
class CardListModel;

class GroupCard : public QWidget {
public:
    GroupCard(ToolGroup group, const QString& title, ConnectionActions actions, QWidget* parent = nullptr);
    ~GroupCard() override;

    void set(const Connector& connector);

    ModeMenu* modeMenu() const { return m_mode; }
    TessarontButton* confirmAllButton() const { return m_confirmAll; }
    // The painted list of the group's tools.
    CardListView* tools() const { return m_tools; }
    // The row of a tool, when the group lists it.
    std::optional<int> row(const std::string& toolName) const;
    // The tool's mode menu as a press on its face opens it (its entries, for the tests), or none.
    QMenu* openModeMenu(const std::string& toolName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pressed(int row, int control);

    ToolGroup m_group;
    QString m_title;
    ConnectionActions m_actions;
    // The connection shown, one copy shared with the actions under way.
    std::shared_ptr<const Connector> m_connector;
    QWidget* m_head;
    QLabel* m_toolsLine;
    TessarontButton* m_confirmAll;
    ModeMenu* m_mode;
    CardListModel<ToolRowCard>* m_rows;
    CardListView* m_tools;
    QMenu* m_toolMenu = nullptr; // the mode menu of the tool pressed last, made afresh for each
};

}
