/*
 * Turns one journal entry into a column of widgets: header, facts, then the blocks of its run and
 * of its decision. show compares the new entry with the stored one and, if they differ, rebuild
 * discards the whole content widget and builds another from the stored copy. The free functions
 * and Pill make the blocks; a pill with a usable address reports its click through onLink.
 */
#include "TessarontKit/screens/journal/JournalDetailView.h"

#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/journal/JournalStatusChip.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// One pill of the evidence and option lists: an optional icon and a wrapping text on a bordered
// surface, as wide as its column. With an address it is a button.
class Pill : public QAbstractButton {
public:
    Pill(std::optional<Lucide> icon, const QString& text, bool clickable, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::sides(Space::pt11, Space::pt9));
        layout->setSpacing(Space::pt8);
        if (icon) {
            auto* image = new QLabel(this);
            image->setPixmap(LucideIcons::image(*icon, 16, Palette::text(), devicePixelRatioF()));
            image->setFixedSize(16, 16);
            layout->addWidget(image, 0, Qt::AlignVCenter);
        }
        m_label = Styling::label(text, Fonts::captionMedium(), Palette::text(), Styling::Wrap::yes, this);
        // The label lies on top of the button, so it lets mouse events through; otherwise presses
        // on the words would land on the label first.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_label, 1);
        // paintEvent does not draw this text, the label does; it is set so that the button itself
        // also carries its words.
        setText(text);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
        // A pill without an address stays enabled too. It is kept passive by its focus policy and
        // by the two event handlers below.
        setEnabled(true);
        if (clickable)
            setCursor(Qt::PointingHandCursor);
        m_clickable = clickable;
    }
    bool clickable() const { return m_clickable; }
    // The size questions go to the inner layout, so a narrower column wraps the label onto more
    // lines and the pill grows taller with it.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen 1 wide is centred on its path, so the path is drawn half a pixel in. On a pill 200
        // wide it runs from 0.5 to 199.5 and the border fills the first and last pixel columns.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
        painter.fillPath(shape, isDown() ? Palette::withOpacity(Palette::surface(), 0.8) : Palette::surface());
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawPath(shape);
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), Radius::control);
    }
    // Without an address the press does not reach QAbstractButton, so the pill neither looks
    // pressed nor emits clicked.
    void mousePressEvent(QMouseEvent* event) override {
        if (m_clickable)
            QAbstractButton::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (m_clickable)
            QAbstractButton::keyPressEvent(event);
    }

private:
    std::optional<Lucide> m_icon;
    QLabel* m_label = nullptr;
    bool m_clickable = false;
};

QLabel* text(const QString& words, const QFont& font, const QColor& colour, QWidget* parent) {
    return Styling::label(words, font, colour, Styling::Wrap::yes, parent);
}

// Makes a widget with an empty vertical layout; the widget is returned and the layout comes back
// through the reference. The margins are zero so that nested columns keep the same left edge.
QWidget* column(QWidget* parent, int spacing, QVBoxLayout*& layout) {
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QWidget* section(const QString& heading, const QString& body, const std::optional<std::string>& second, QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    auto* widget = column(parent, Space::pt8, layout);
    layout->addWidget(new SectionLabel(heading, widget));
    layout->addWidget(text(body, Fonts::body(), Palette::text(), widget));
    if (second)
        layout->addWidget(text(qt(*second), Fonts::caption(), Palette::secondaryText(), widget));
    return widget;
}

QWidget* facts(const FactList& list, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(Space::pt8);
    grid->setVerticalSpacing(Space::pt10);
    grid->setColumnMinimumWidth(0, 90);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [label, value] : list) {
        auto* name = Styling::label(qt(label), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, widget,
                                    Qt::AlignLeft | Qt::AlignTop);
        // The fixed width matches the column's minimum of 90, so values start at the same x in
        // each row while their column takes the rest of the width.
        name->setFixedWidth(90);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        auto* shown = Styling::label(qt(value), Fonts::captionMedium(), Palette::text(), Styling::Wrap::yes,
                                     widget, Qt::AlignLeft | Qt::AlignTop);
        // A value read out alone would lack its label, so both go into the accessible name: label
        // "Cost" with value "3" gives "Cost: 3".
        shown->setAccessibleName(qt(label + ": " + value));
        grid->addWidget(shown, row, 1, Qt::AlignTop);
        ++row;
    }
    return widget;
}

// Gives back the text unchanged if it parses strictly and names a scheme, otherwise nothing.
// "docs/report.md" is a valid relative URL but has no scheme, so its pill gets no click. Which
// schemes may open is not decided here.
std::optional<std::string> validURL(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    QUrl url(qt(*text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return text;
}

}

JournalDetailView::JournalDetailView(WallClock clock, std::function<void(const std::string&)> onLink, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_onLink(std::move(onLink)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays last: rebuild inserts the content at index 0, above it, so spare height
    // gathers below the entry.
    m_layout->addStretch(1);
    setAccessibleName(Styling::text(JournalText::entryName));
}

// m_entry starts out empty, so a first call with no entry would already compare equal; the test of
// m_content lets that call build the empty content. For an equal entry the facts keep the time of
// the last rebuild.
void JournalDetailView::show(const std::optional<JournalEntry>& entry) {
    if (entry == m_entry && m_content)
        return;
    m_entry = entry;
    rebuild();
}

void JournalDetailView::rebuild() {
    if (m_content) {
        m_layout->removeWidget(m_content);
        // deleteLater destroys the old content only once control is back in the event loop, so a
        // pill in it can finish its own click signal if that click led here. Until then it has to
        // be hidden, or it would still be drawn.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    QVBoxLayout* blocks = nullptr;
    m_content = column(this, Space::pt20, blocks);
    m_layout->insertWidget(0, m_content);
    // With no entry the new, empty content widget stays in place, which is what show looks for the
    // next time.
    if (!m_entry)
        return;
    const auto& entry = *m_entry;
    auto now = m_clock.now();
    const auto* zone = &m_clock.zone();

    QVBoxLayout* header = nullptr;
    auto* head = column(m_content, Space::pt8, header);
    header->addWidget(new JournalStatusChip(entry, head), 0, Qt::AlignLeft);
    header->addWidget(text(qt(entry.title), Fonts::headline(), Palette::text(), head));
    blocks->addWidget(head);

    // A run takes precedence for the facts: an entry with both a run and a decision lists the
    // run's facts only, though the blocks of both follow below.
    auto list = entry.run ? JournalText::runFacts(entry, *zone) : JournalText::decisionFacts(entry, now, *zone);
    if (!list.empty())
        blocks->addWidget(facts(list, m_content));

    if (entry.run) {
        const auto& run = *entry.run;
        // The outlook is the small second text of this section, so a run without a body shows no
        // outlook either.
        if (auto body = JournalText::runBody(run))
            blocks->addWidget(section(Styling::text(JournalText::findingsHeading), qt(*body), JournalText::runOutlook(run), m_content));
        if (!run.metrics.empty() || !run.evidence.empty()) {
            QVBoxLayout* pills = nullptr;
            auto* evidence = column(m_content, Space::pt8, pills);
            pills->addWidget(new SectionLabel(Styling::text(JournalText::evidenceHeading), evidence));
            // A metric named "latency" whose number is written "12", with unit "ms", reads
            // "latency: 12 ms"; without a unit it ends at the number.
            for (const auto& metric : run.metrics) {
                auto words = metric.name + ": " + JournalText::number(metric.value);
                if (metric.unit)
                    words += " " + *metric.unit;
                pills->addWidget(new Pill(Lucide::chartLine, qt(words), false, evidence));
            }
            for (const auto& item : run.evidence) {
                auto url = validURL(item.url);
                // The icon depends on the pull request number alone, the click on validURL, so the
                // two are decided separately.
                auto icon = JournalText::pullRequestNumber(item.url) ? Lucide::gitPullRequest : Lucide::fileText;
                auto* pill = new Pill(icon, qt(item.label), url.has_value(), evidence);
                // The address is copied into the handler because item belongs to m_entry, which
                // the next show may replace while the old pill still awaits deletion.
                if (url)
                    connect(pill, &QAbstractButton::clicked, this, [this, address = *url] {
                        if (m_onLink)
                            m_onLink(address);
                    });
                pills->addWidget(pill);
            }
            blocks->addWidget(evidence);
        }
    }
    if (entry.decision) {
        const auto& decision = *entry.decision;
        blocks->addWidget(section(Styling::text(JournalText::questionHeading), qt(decision.question),
                                  JournalText::decisionOutlook(decision), m_content));
        // Both a missing and an empty list are skipped, so the heading does not appear without
        // pills under it.
        if (decision.options && !decision.options->empty()) {
            QVBoxLayout* pills = nullptr;
            auto* options = column(m_content, Space::pt8, pills);
            pills->addWidget(new SectionLabel(Styling::text(JournalText::optionsHeading), options));
            for (const auto& option : *decision.options)
                pills->addWidget(new Pill(std::nullopt, qt(JournalText::optionLine(option)), false, options));
            blocks->addWidget(options);
        }
    }
}

}
