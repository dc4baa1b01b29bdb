// JournalDetailView: one journal entry in full: its status and title, its facts, a run's
// findings and evidence (metrics, then links), a decision's question and options. It shows the
// entry it is given and is rebuilt only when that entry changes; a click on a pill with an
// address hands the address to onLink, which decides whether it opens.
#pragma once

#include "TessarontKit/service/WallClock.h"
#include "contracts/JournalRecords.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace tessaront {

class JournalDetailView : public QWidget {
public:
    // clock: the time and zone the facts are written in, read at each rebuild.
    JournalDetailView(WallClock clock, std::function<void(const std::string& url)> onLink, QWidget* parent = nullptr);

    // Shows entry (none: nothing); the same entry again changes nothing.
    void show(const std::optional<JournalEntry>& entry);
    const std::optional<JournalEntry>& shown() const { return m_entry; }

private:
    void rebuild();

    WallClock m_clock;
    std::function<void(const std::string&)> m_onLink;
    std::optional<JournalEntry> m_entry;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
};

}
