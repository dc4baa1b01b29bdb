// MessageFields: the composer of a one-time message to a project's team as the project page shows
// it: the recipient menu, the text, the expiry menu and Send. It keeps no state: the page hands it
// its form, busy flag and error, and it hands every change back.
#pragma once

#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/ProjectRecords.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;

namespace tessaront {

class FormField;
class TessarontButton;

namespace message_detail {
class MenuField;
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

}

}
