// ComputersSection: the "COMPUTERS" section of the settings page: each computer of the account
// with its name, its detail line (or, compact, its status line) and an Online/Offline chip, one
// painted row each. Rows are kept by the computer's id; every 30 seconds the lines and chips are
// worked out again from the clock, so a computer goes offline on screen without a reload.
// StepRow is one numbered instruction step of the connect-a-computer screen.
#pragma once

#include "TessarontKit/service/WallClock.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "contracts/RunnerRecords.h"

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace tessaront {

class Card;
class ComputerRow;

class ComputersSection : public SettingsSection {
public:
    enum class Layout { full, compact };
    static constexpr std::chrono::seconds rerender{30};

    // clock: the time and zone the lines are worked out at.
    ComputersSection(Layout layout, WallClock clock, QWidget* parent = nullptr);

    // The account's computers; none while not loaded.
    void setRunners(const std::optional<std::vector<Runner>>& runners);
    // Works the lines and chips out again at the clock's time (the timer does it every 30 s).
    void retime();

    int rowCount() const { return int(m_rows.size()); }
    // The row of the list's computer at index.
    ComputerRow* row(int index) const { return m_rows[std::size_t(index)]; }

private:
    Layout m_layout;
    WallClock m_clock;
    QLabel* m_placeholder = nullptr;
    Card* m_card = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Runner> m_runners;
    std::vector<ComputerRow*> m_rows; // one for each of m_runners
    QTimer* m_timer = nullptr;
};

// A number in a circle, a title over a detail (monospaced when it is a thing to type).
class StepRow : public QWidget {
public:
    enum class Face { proportional, monospaced };
    StepRow(int number, const QString& title, const QString& detail, Face face = Face::proportional,
            QWidget* parent = nullptr);
    QLabel* detailLabel() const { return m_detail; }

private:
    QLabel* m_detail = nullptr;
};

}
