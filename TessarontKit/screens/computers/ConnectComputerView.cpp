/*
 * Shows the steps for connecting a computer above a state row that follows the watcher. The
 * constructor builds the page, ties a watch to each showing and then observes the watcher; a
 * notice runs render, which turns the watcher's state into a text and a colour. The report of a
 * connection takes a path of its own, the callback handed to watch, and m_told holds that to one
 * report in the life of the view.
 */
#include "TessarontKit/screens/computers/ConnectComputerView.h"

#include "TessarontKit/computers/ComputersText.h"
#include "TessarontKit/computers/ComputerWatcher.h"
#include "TessarontKit/screens/computers/ComputersSection.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/ScrollingPage.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/ViewShowing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// Has no valid colour until setColour is called; the view's constructor ends with render, which
// sets one before the first paint.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    void setColour(const QColor& colour) {
        m_colour = colour;
        // Storing the colour draws nothing by itself; this asks Qt for a repaint at its next
        // chance.
        update();
    }
    const QColor& colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

}

// Both callbacks may be empty. An empty onBack swaps the back button for the step label, and an
// empty onConnected is skipped when the connection is reported.
ConnectComputerView::ConnectComputerView(std::shared_ptr<ComputerWatcher> watcher, std::function<void()> onConnected,
                                         std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_watcher(std::move(watcher)), m_onConnected(std::move(onConnected)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new ScrollingPage(480, ScrollingPage::Padding{Space::pt24, Space::pt24}, this);
    outer->addWidget(page);
    auto* column = page->columnLayout();
    column->setSpacing(Space::pt24);
    if (onBack) {
        auto* back = new QToolButton(page->column());
        back->setText(Styling::text(ComputersText::backToSettings));
        back->setIcon(LucideIcons::icon(Lucide::chevronLeft, 16, Palette::text()));
        back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        back->setAutoRaise(true);
        back->setFont(Fonts::body());
        back->setAccessibleName(Styling::text(ComputersText::backToSettings));
        // The lambda keeps its own copy of onBack, as the constructor's argument is gone by the
        // time of a click. The connection is made only when onBack is set, because calling an
        // empty std::function throws.
        QObject::connect(back, &QToolButton::clicked, this, [onBack] { onBack(); });
        column->addWidget(back, 0, Qt::AlignLeft);
    } else {
        column->addWidget(new SectionLabel(Styling::text(ComputersText::stepLabel), page->column()));
    }
    auto* heading = new QVBoxLayout;
    heading->setSpacing(Space::pt8);
    heading->addWidget(Styling::label(Styling::text(ComputersText::connectAComputer), Fonts::title1(), Palette::text(),
                                      Styling::Wrap::no, page->column()));
    heading->addWidget(Styling::label(Styling::text(ComputersText::connectAComputerNote),
                                      Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, page->column()));
    column->addLayout(heading);
    auto* steps = new Card(page->column());
    auto* stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(Insets::all(Space::pt20));
    stepsLayout->setSpacing(Space::pt12);
    stepsLayout->addWidget(new StepRow(1, Styling::text(ComputersText::installStep), Styling::text(ComputersText::downloadPage)));
    stepsLayout->addWidget(new StepRow(2, Styling::text(ComputersText::signInStep),
                                       Styling::text(ComputersText::signInStepNote)));
    stepsLayout->addWidget(new StepRow(3, Styling::text(ComputersText::connectStep),
                                       Styling::text(ComputersText::connectStepNote)));
    column->addWidget(steps);
    auto* state = new QWidget(page->column());
    Styling::fillBackground(*state, Palette::surface());
    auto* stateLayout = new QHBoxLayout(state);
    stateLayout->setContentsMargins(Insets::row);
    stateLayout->setSpacing(Space::pt10);
    // The dot and the state label start without content. Both must exist before render runs at the
    // end of the constructor, since it uses them unchecked.
    m_dot = new Dot(state);
    stateLayout->addWidget(m_dot);
    m_state = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, state);
    stateLayout->addWidget(m_state, 1);
    column->addWidget(state);
    column->addStretch(1);
    // The watch of one showing ends with it, the watcher's settle after connected included: the
    // showing runs in the watcher's own work, so the screen starts none of its own. The view owns it.
    new ViewShowing(*this, m_watcher->work(), [this](WorkScope& showing) {
        m_watcher->watch(showing.token(), [this] {
            // The flag belongs to the view, not to one showing. If the screen is hidden after its
            // report and shown again, a new watch starts, and a second report from it stops here.
            if (m_told)
                return;
            // Set before the call, so a report that came in while onConnected was still running
            // would be dropped too.
            m_told = true;
            if (m_onConnected)
                m_onConnected();
        });
    });
    m_subscription = m_watcher->observe([this] { render(); });
    // Draws the state the watcher already has, so the row is filled without waiting for a first
    // change.
    render();
}

QString ConnectComputerView::stateText() const { return m_state->text(); }
// m_dot is a plain QWidget pointer in the header because Dot is local to this source. The cast
// holds as long as nothing but a Dot is assigned to it.
QColor ConnectComputerView::stateColour() const { return static_cast<Dot*>(m_dot)->colour(); }

// The order of the cases is the rule: connected wins over an error, and waiting is what remains.
// If a look failed and a later one connected, an error still held in the state does not show.
void ConnectComputerView::render() {
    const auto& state = m_watcher->state();
    QString text;
    QColor colour;
    if (state.connected) {
        text = Styling::text(ComputersText::computerConnected);
        colour = Palette::accent();
    } else if (state.work.error) {
        text = Styling::text(*state.work.error);
        colour = Palette::danger();
    } else {
        text = Styling::text(ComputersText::waitingForComputer);
        colour = Palette::warning();
    }
    // A notice that leaves the text as it was does not touch the label. The colour is passed on
    // each time, at the cost of a repaint.
    if (m_state->text() != text)
        Styling::setLabelText(*m_state, text);
    static_cast<Dot*>(m_dot)->setColour(colour);
}

}
