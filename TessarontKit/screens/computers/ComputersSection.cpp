/*
 * Lists computers as rows with a name, a status line and an online chip, and provides the numbered
 * step rows for screens that explain how to connect one. setRunners takes the list and decides
 * whether the shown widgets can stay; retime then fills them from the stored list and the clock,
 * and a timer repeats that, so a status can age without a new list. The two vectors run in step:
 * row i shows runner i, so both must be settled before retime reads them.
 */
#include "TessarontKit/screens/computers/ComputersSection.h"

#include "TessarontKit/computers/ComputersText.h"
#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/computers/RunnerStatus.h"
#include "TessarontKit/screens/controls/Chip.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaront {

// A row does not know its runner: it starts with empty texts and an offline chip, and setRunners
// ends with retime, which fills all three. The pointers are open so that retime and the accessors
// can reach the parts.
struct ComputersSection::Row : QWidget {
    explicit Row(QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::row);
        layout->setSpacing(Space::pt12);
        auto* icon = new QLabel(this);
        icon->setPixmap(LucideIcons::icon(Lucide::laptop, 18, Palette::secondaryText()).pixmap(18, 18));
        icon->setAccessibleName(Styling::text(ComputersText::computerIconName));
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::pt2);
        name = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::no, this);
        line = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        texts->addWidget(name);
        texts->addWidget(line);
        // The stretch of 1 gives the texts the spare width, which keeps the chip at the right end.
        layout->addLayout(texts, 1);
        layout->addSpacing(Space::pt12);
        chip = new Chip(Styling::text(ComputersText::offline), Palette::danger(), this);
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    }
    QLabel* name = nullptr;
    QLabel* line = nullptr;
    Chip* chip = nullptr;
};

// Starts in the loading state: placeholder shown, card hidden, no rows. The timer already runs,
// and its ticks do nothing until setRunners brings a list with entries.
ComputersSection::ComputersSection(Layout layout, WallClock clock, QWidget* parent)
    : SettingsSection(Styling::text(ComputersText::computersHeading), parent), m_layout(layout), m_clock(std::move(clock)) {
    m_placeholder = Styling::label(Styling::text(FrameText::loading), Fonts::body(), Palette::secondaryText(), Styling::Wrap::no, this);
    contentLayout()->addWidget(m_placeholder);
    m_card = new SettingsCard(this);
    m_card->setVisible(false);
    contentLayout()->addWidget(m_card);
    m_timer = new QTimer(this);
    // The cast rounds toward zero, so rerender must be at least one millisecond: anything shorter
    // would become 0, and a zero timer fires on each pass of the event loop.
    m_timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(rerender));
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { retime(); });
    m_timer->start();
}

// No value means the list is still loading, while an empty list means there are no computers. Both
// hide the card and differ only in the placeholder's text.
void ComputersSection::setRunners(const std::optional<std::vector<Runner>>& runners) {
    if (!runners || runners->empty()) {
        Styling::setLabelText(*m_placeholder, runners ? Styling::text(ComputersText::noComputers) : Styling::text(FrameText::loading));
        m_placeholder->setVisible(true);
        m_card->setVisible(false);
        // The runners and rows are emptied together, so a tick that comes while the placeholder
        // shows has no row to fill.
        m_runners.clear();
        m_card->truncate(0);
        m_rows.clear();
        return;
    }
    m_placeholder->setVisible(false);
    m_card->setVisible(true);
    // Rows follow the list's order; a row already shown for an id at that place is kept.
    std::map<std::string, Row*> byId;
    for (std::size_t i = 0; i < m_runners.size() && i < m_rows.size(); ++i)
        byId[m_runners[i].id] = m_rows[i];
    // Only ids and their places count here, not names or times. The sizes are compared first
    // because the loop indexes both lists: with a, b stored and a, b, c arriving, 2 against 3 ends
    // it before m_runners[2] could be read.
    bool sameOrder = m_runners.size() == runners->size();
    for (std::size_t i = 0; sameOrder && i < runners->size(); ++i)
        sameOrder = m_runners[i].id == (*runners)[i].id;
    if (!sameOrder) {
        m_card->truncate(0);
        m_rows.clear();
        for (std::size_t i = 0; i < runners->size(); ++i) {
            auto* row = new Row(m_card);
            m_card->addRow(row);
            m_rows.push_back(row);
        }
    }
    // Stored even when the order is unchanged, since the name or status behind an id may be new.
    // It must come before retime, which reads m_runners and not the argument.
    m_runners = *runners;
    retime();
}

void ComputersSection::retime() {
    // Read once for the whole pass, so the rows, and the line and chip within a row, are judged
    // against the same moment.
    auto now = m_clock.now();
    const auto& zone = m_clock.zone();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto& runner = m_runners[i];
        auto* row = m_rows[i];
        Styling::setLabelText(*row->name, Styling::text(runner.machineName));
        auto line = m_layout == Layout::compact ? runnerStatusLine(now, zone, runner) : runnerDetailLine(now, zone, runner);
        Styling::setLabelText(*row->line, Styling::text(line));
        // Worked out from the time as well as the runner, so a chip can change on a timer tick
        // alone.
        bool online = isRunnerOnline(runner, now);
        row->chip->set(online ? Styling::text(ComputersText::online) : Styling::text(ComputersText::offline),
                       online ? Palette::accent() : Palette::danger());
        // Comes after the chip is set because it reads the chip's label back: a machine called
        // Studio is announced as "Studio, " and then that label.
        row->setAccessibleName(Styling::text(runner.machineName) + QStringLiteral(", ") + row->chip->label());
    }
}

int ComputersSection::rowCount() const { return int(m_rows.size()); }
// The index must lie from 0 to rowCount() - 1, here and in the two accessors below. Nothing checks
// it, and a negative one turns into a huge size_t.
QString ComputersSection::lineOf(int index) const { return m_rows[std::size_t(index)]->line->text(); }
Chip* ComputersSection::chipOf(int index) const { return m_rows[std::size_t(index)]->chip; }
QWidget* ComputersSection::rowWidget(int index) const { return m_rows[std::size_t(index)]; }

namespace {

class NumberCircle : public QWidget {
public:
    NumberCircle(int number, QWidget* parent) : QWidget(parent), m_number(number) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::line());
        painter.drawEllipse(rect());
        // The disc was drawn with the pen off to have no outline. Text is drawn with the pen, so
        // without this the number would not appear.
        painter.setPen(Palette::text());
        painter.setFont(Fonts::footnoteSemibold());
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

}

StepRow::StepRow(int number, const QString& title, const QString& detail, Face face, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt12);
    layout->addWidget(new NumberCircle(number, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::pt2);
    texts->addWidget(Styling::label(title, Fonts::body(), Palette::text(), Styling::Wrap::yes, this));
    m_detail = Styling::label(detail, face == Face::monospaced ? Fonts::code() : Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    // The number is painted, not held as text in a label, so it is put in the name: step 2 titled
    // "Sign in" becomes "2. Sign in".
    setAccessibleName(QString::number(number) + QStringLiteral(". ") + title);
}

}
