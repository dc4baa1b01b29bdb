/*
 * Keeps a card of computer rows in step with a list of runners and with the clock. setRunners()
 * switches between placeholder and card, matches existing rows to the new list and ends in
 * retime(), the one place that fills in a row's texts, online state and divider. The timer runs
 * retime() as well, so both paths rely on m_runners and m_rows pairing up by index. StepRow stands
 * apart from this and lays a painted number beside a title and its detail.
 */
#include "TessarontScreens/computers/ComputersSection.h"

#include "TessarontKit/computers/ComputersText.h"
#include "TessarontKit/frame/FrameText.h"
#include "TessarontKit/computers/ComputerStatus.h"
#include "TessarontScreens/computers/ComputerRow.h"
#include "TessarontScreens/controls/Card.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <unordered_map>

namespace tessaront {

ComputersSection::ComputersSection(Layout layout, WallClock clock, QWidget* parent)
    : SettingsSection(Styling::text(ComputersText::computersHeading), parent), m_layout(layout), m_clock(std::move(clock)) {
    m_placeholder = Styling::label(Styling::text(FrameText::loading), Fonts::body(), Palette::secondaryText(), Styling::Wrap::no, this);
    contentLayout()->addWidget(m_placeholder);
    m_card = new Card(this);
    m_rowsLayout = new QVBoxLayout(m_card);
    m_rowsLayout->setContentsMargins(Insets::all(Border::width));
    m_rowsLayout->setSpacing(0);
    m_card->setVisible(false);
    contentLayout()->addWidget(m_card);
    m_timer = new QTimer(this);
    m_timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(rerender));
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { retime(); });
    m_timer->start();
}

void ComputersSection::setRunners(const std::optional<std::vector<Runner>>& runners) {
    bool listed = runners && !runners->empty();
    // No list at all reads as loading, an empty one as no computers; while rows are listed the
    // hidden label keeps its old text.
    if (!listed)
        Styling::setLabelText(*m_placeholder, runners ? Styling::text(ComputersText::noComputers) : Styling::text(FrameText::loading));
    m_placeholder->setVisible(!listed);
    m_card->setVisible(listed);
    static const std::vector<Runner> none;
    const auto& list = listed ? *runners : none;
    // Rows follow the list's order; a computer keeps its row (an id listed twice gets a row for
    // each time), the rows of computers no longer listed go.
    std::unordered_map<std::string, std::vector<ComputerRow*>> kept;
    // m_rows still pairs with the old m_runners here, so neither may be replaced before this loop
    // has run.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        kept[m_runners[i].id].push_back(m_rows[i]);
    std::vector<ComputerRow*> rows;
    rows.reserve(list.size());
    for (const auto& runner : list) {
        // With rows for a and b and a new list of b and c, b takes its old row, c finds an empty
        // entry and gets a new row, and a's row stays behind in kept. Rows sharing an id are
        // handed out front first, so they keep their order.
        auto& same = kept[runner.id];
        if (same.empty()) {
            rows.push_back(new ComputerRow(m_card));
            continue;
        }
        rows.push_back(same.front());
        same.erase(same.begin());
    }
    // Rows still in kept were claimed by no entry of the new list; deleting a widget also takes it
    // out of its parent and layout.
    for (const auto& [id, gone] : kept)
        for (auto* row : gone)
            delete row;
    // A change of order or membership takes the rows out and adds them again in list order; the
    // same rows in the same order leave the layout untouched.
    if (rows != m_rows) {
        for (auto* row : rows)
            m_rowsLayout->removeWidget(row);
        for (auto* row : rows) {
            m_rowsLayout->addWidget(row);
            // A child added to a parent that is already visible stays hidden until it is shown.
            row->show();
        }
    }
    m_rows = std::move(rows);
    m_runners = list;
    retime();
}

void ComputersSection::retime() {
    // One reading of the clock serves the whole pass, so the rows are all judged at the same
    // moment.
    auto now = m_clock.now();
    const auto& zone = m_clock.zone();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto& runner = m_runners[i];
        auto line = m_layout == Layout::compact ? runnerStatusLine(now, zone, runner) : runnerDetailLine(now, zone, runner);
        m_rows[i]->render(Styling::text(runner.machineName), Styling::text(line), isRunnerOnline(runner, now));
        // Set on every pass because a kept row can move to or from the top.
        m_rows[i]->setDivider(i == 0 ? ComputerRow::Divider::none : ComputerRow::Divider::above);
    }
}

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
    // Aligned to the top so the circle stays beside the title's start when the texts wrap.
    layout->addWidget(new NumberCircle(number, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::pt2);
    texts->addWidget(Styling::label(title, Fonts::body(), Palette::text(), Styling::Wrap::yes, this));
    m_detail = Styling::label(detail, face == Face::monospaced ? Fonts::code() : Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    // The circle only paints its number, so the row's name carries it: number 2 with the title
    // Install gives "2. Install".
    setAccessibleName(QString::number(number) + QStringLiteral(". ") + title);
}

}
