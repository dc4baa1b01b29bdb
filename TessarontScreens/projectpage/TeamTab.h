// TeamTab: the Team tab: a card with the column headings and one row per role of the project
// (title and summary, schedule, autonomy badge, live status pill, last or next run), kept by role
// so a change updates rows in place; "No roles yet…" without roles; the autonomy legend below.
// A click on a row (or Space and Return on a focused one) edits that role.
#pragma once

#include "TessarontKit/service/WallClock.h"
#include "TessarontScreens/projectpage/TeamRoleRow.h"
#include "contracts/ActivityRecords.h"
#include "contracts/ProjectRecords.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessaront {

class TeamTab : public QWidget {
public:
    // clock: the time and zone of the roles' live lines.
    TeamTab(std::function<void(const RoleAssignment&)> onEdit, WallClock clock, QWidget* parent = nullptr);

    void render(const Project& project, const std::vector<RoleActivity>& activity);

    // The row of the role with this key; null when the project has none.
    TeamRoleRow* row(const std::string& role) const;
    int rowCount() const { return int(m_order.size()); }
    // The texts a row shows, for tests: title, schedule, autonomy, status ("" without one), live line.
    std::vector<QString> rowTexts(const std::string& role) const;
    QLabel* emptyLabel() const { return m_empty; }

private:
    std::function<void(const RoleAssignment&)> m_onEdit;
    WallClock m_clock;
    TeamRoleRow::Columns m_columns;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_empty = nullptr;
    std::map<std::string, TeamRoleRow*> m_byRole;
    std::string m_projectId;
    std::vector<std::string> m_order;
};

}
