// RecentMessages: the recent one-time messages to a project's team, each with its status chip
// and the roles' replies, kept by message id from one showing to the next.
#pragma once

#include "contracts/JobContextRecords.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessaront {

namespace message_detail {
class MessageEntry;
}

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

namespace message_detail {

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
