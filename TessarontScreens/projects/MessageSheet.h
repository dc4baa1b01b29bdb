// MessageSheet: the sheet that holds the message composer and the recent messages in the project
// page's narrow layout. Like them it keeps no state: the page hands it its form, messages, busy
// flag and error, and it hands every change back.
#pragma once

#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/ProjectRecords.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class MessageFields;
class RecentMessages;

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

}
