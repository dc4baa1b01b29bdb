// MessageViews: the one-time messages to a project's team as the project page shows them: the
// composer (recipient menu, text, expiry menu, Send), the list of recent messages with the roles'
// replies, and the message sheet that holds both in the narrow layout. They keep no state: the
// page hands them its form, messages, busy flag and error, and they hand every change back.
#pragma once

#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/ProjectRecords.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace tessaront {

class FormField;
class TessarontButton;

namespace message_detail {
class MenuField;
class MessageEntry;
}

class MessageFields : public QWidget {
public:
    struct Actions {
        std::function<void(const MessageForm& form)> onForm;
        std::function<void()> onSend;
    };
    // hint: the explanatory line under the composer. clock: the one the expiry choices count from.
    MessageFields(Actions actions, bool hint, WallClock clock, QWidget* parent = nullptr);

    void set(const Project& project, const MessageForm& form, bool busy, const std::optional<std::string>& error);

    TessarontButton* sendButton() const { return m_send; }
    FormField* textField() const { return m_text; }
    message_detail::MenuField* recipientMenu() const { return m_to; }
    message_detail::MenuField* untilMenu() const { return m_until; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* hintLabel() const { return m_hint; }

private:
    void changed(const MessageForm& form);

    Actions m_actions;
    WallClock m_clock;
    Project m_project;
    MessageForm m_form;
    message_detail::MenuField* m_to = nullptr;
    message_detail::MenuField* m_until = nullptr;
    FormField* m_text = nullptr;
    TessarontButton* m_send = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_hint = nullptr;
    bool m_setting = false;
};

class RecentMessages : public QWidget {
public:
    explicit RecentMessages(QWidget* parent = nullptr);
    // Shows messages in their order, keeping each entry by the message's id.
    void set(const std::vector<TeamMessage>& messages);
    std::vector<message_detail::MessageEntry*> entries() const { return m_entries; }

private:
    QVBoxLayout* m_layout = nullptr;
    std::vector<message_detail::MessageEntry*> m_entries;
};

class MessageSheet : public QWidget {
public:
    struct Actions {
        std::function<void(const MessageForm& form)> onForm;
        std::function<void()> onSend;
        std::function<void()> onClose;
    };
    MessageSheet(Actions actions, WallClock clock, QWidget* parent = nullptr);

    void set(const Project& project, const MessageForm& form, const std::optional<std::vector<TeamMessage>>& messages,
             bool busy, const std::optional<std::string>& error);
    MessageFields* fields() const { return m_fields; }
    RecentMessages* recent() const { return m_recent; }

private:
    MessageFields* m_fields = nullptr;
    QWidget* m_recentBlock = nullptr;
    RecentMessages* m_recent = nullptr;
};

namespace message_detail {

// A menu shown as a field: its title and a chevron on the input fill; pressing it opens the menu
// of its choices without waiting for it, so assistive technology can pick an item next.
class MenuField : public QAbstractButton {
public:
    MenuField(const QString& name, QWidget* parent);
    // The choices by title, the current title shown; choosing one calls onChoose with its index.
    void setChoices(const std::vector<QString>& titles, const QString& shown, std::function<void(int index)> onChoose);
    QString shown() const { return text(); }
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QMenu* m_menu = nullptr;
    std::vector<QString> m_titles;
    std::function<void(int)> m_onChoose;
};

// One sent message: its headline and chip, its text and the replies.
class MessageEntry : public QWidget {
public:
    MessageEntry(std::string id, QWidget* parent);
    const std::string& id() const { return m_id; }
    void set(const TeamMessage& message);
    QString headline() const;
    QString chip() const;
    std::vector<QString> replies() const;

private:
    std::string m_id;
    QLabel* m_headline = nullptr;
    QLabel* m_chip = nullptr;
    QLabel* m_text = nullptr;
    QVBoxLayout* m_replies = nullptr;
};

}

}
