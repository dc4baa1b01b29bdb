// InstructionsTab: a project's standing instructions as the project page's Instructions tab shows
// them: the project instruction, one row per role, and in the wide layout the message composer
// with the recent messages beside them. It keeps no state: the page hands it its loaded
// instructions, message form, busy flag and messages, and it hands every change back.
#pragma once

#include "TessarontKit/projects/InstructionText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/service/WallClock.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tessaront {

class MessageFields;
class RecentMessages;
class TessarontButton;

namespace instruction_detail {
class RoleRow;
}

class InstructionsTab : public QWidget {
public:
    struct Actions {
        std::function<void()> onMessage;
        std::function<void(const std::string& scope)> onEdit;
        std::function<void()> onSend;
        std::function<void(const MessageForm& form)> onMessageForm;
    };
    struct Shown {
        Project project;
        std::optional<std::vector<Instruction>> instructions;
        std::optional<std::string> error;
        std::optional<std::vector<TeamMessage>> messages;
        MessageForm messageForm;
        bool busy = false;
        std::optional<std::string> sendError;
    };

    // compact: the narrow layout, with a button to the message sheet instead of the composer.
    // clock: the one the composer's expiry choices count from.
    InstructionsTab(bool compact, Actions actions, WallClock clock, QWidget* parent = nullptr);

    void set(const Shown& shown);

    QLabel* statusLine() const { return m_status; }
    QLabel* projectLabel() const { return m_projectLabel; }
    QLabel* projectSummary() const { return m_projectSummary; }
    QLabel* projectText() const { return m_projectText; }
    TessarontButton* projectButton() const { return m_projectButton; }
    QWidget* roleCard() const { return m_roleCard; }
    std::vector<instruction_detail::RoleRow*> roleRows() const { return m_rows; }
    // The wide layout's composer and recent messages; none in the compact one.
    MessageFields* composer() const { return m_composer; }
    RecentMessages* recent() const { return m_recent; }
    QWidget* recentCard() const { return m_recentCard; }

private:
    bool m_compact;
    Actions m_actions;
    QStackedWidget* m_content = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_projectLabel = nullptr;
    QLabel* m_projectSummary = nullptr;
    QLabel* m_projectText = nullptr;
    TessarontButton* m_projectButton = nullptr;
    QWidget* m_roleCard = nullptr;
    QVBoxLayout* m_roleLayout = nullptr;
    std::vector<instruction_detail::RoleRow*> m_rows;
    MessageFields* m_composer = nullptr;
    QWidget* m_recentCard = nullptr;
    RecentMessages* m_recent = nullptr;
};

namespace instruction_detail {

// One role of the tab: the whole row presses to edit that role's instruction.
class RoleRow : public QAbstractButton {
public:
    RoleRow(std::string role, bool compact, QWidget* parent);
    const std::string& role() const { return m_role; }
    void set(const std::optional<Instruction>& current);
    QString titleText() const;
    QString previewText() const;
    QString versionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_role;
    QLabel* m_title = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_version = nullptr;
};

}

}
