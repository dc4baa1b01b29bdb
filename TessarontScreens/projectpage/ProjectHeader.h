// ProjectHeader: the top of the project page: the back link ("Projects › <name>") and the header
// row with the project's name, its status line, the pause switch and the open tab's buttons. It
// renders what it is given and reports clicks; the pause switch always shows the stored project.
#pragma once

#include "TessarontKit/projectpage/ProjectPageState.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace tessaront {

class TessarontButton;
class ToggleSwitch;

class ProjectHeader : public QWidget {
public:
    struct Actions {
        std::function<void()> back;
        std::function<void(bool paused)> setPaused;
        std::function<void()> runNow;
        std::function<void()> addRole;
        std::function<void()> editGoals;
        std::function<void()> versionHistory;
        std::function<void()> addConnection;
    };

    explicit ProjectHeader(Actions actions, QWidget* parent = nullptr);

    void render(const Project& project, ProjectTab tab, bool busy);

    QAbstractButton* backLink() const { return m_back; }
    ToggleSwitch* pauseSwitch() const { return m_pause; }
    TessarontButton* runNowButton() const { return m_runNow; }
    TessarontButton* addRoleButton() const { return m_addRole; }
    TessarontButton* editGoalsButton() const { return m_editGoals; }
    TessarontButton* versionHistoryButton() const { return m_versionHistory; }
    TessarontButton* addConnectionButton() const { return m_addConnection; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* statusLabel() const { return m_status; }

private:
    Actions m_actions;
    QAbstractButton* m_back = nullptr;
    QLabel* m_backName = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    ToggleSwitch* m_pause = nullptr;
    TessarontButton* m_runNow = nullptr;
    TessarontButton* m_addRole = nullptr;
    TessarontButton* m_editGoals = nullptr;
    TessarontButton* m_versionHistory = nullptr;
    TessarontButton* m_addConnection = nullptr;
    bool m_paused = false;
    bool m_rendering = false;
};

}
