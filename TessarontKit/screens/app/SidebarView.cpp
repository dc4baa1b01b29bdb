#include "TessarontKit/screens/app/SidebarView.h"

#include "TessarontKit/screens/app/Sections.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/MarkView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/shell/ShellText.h"
#include "TessarontKit/shell/SidebarModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace sidebar_detail {

// A row's and a card's padding, the icon at its left and the gap before the text; a card's two
// lines; the count badge's padding around its number.
constexpr int rowPadding = Space::pt12;
constexpr int iconSide = 18;
constexpr int textLeft = rowPadding + iconSide + Space::pt10;
constexpr int lineHeight = 18;
constexpr int badgeSides = Space::pt7;
constexpr int badgeEnds = Space::pt1;

// A row or a card: a plain button whose whole rectangle clicks, reached by Tab (a click leaves
// the focus where it was), pressed by Space or Return, with the focus ring along its shape.
class SidebarButton : public QAbstractButton {
public:
    SidebarButton(double radius, QWidget* parent) : QAbstractButton(parent), m_radius(radius) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat())
                click();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // The sidebar moves along its rows and cards; a plain button would move in Tab order.
            event->ignore();
            return;
        default: QAbstractButton::keyPressEvent(event);
        }
    }
    void paintFocus(QPainter& painter) const {
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), m_radius);
    }

private:
    double m_radius;
};

// One section row: icon, title, and the count badge on the Inbox row. The rows are one exclusive
// choice, the current section's row the checked one: assistive technology reads them as radio
// buttons, the current one checked.
class SectionRow : public SidebarButton {
public:
    SectionRow(const Section& section, QWidget* parent) : SidebarButton(Radius::control, parent), m_section(section) {
        setText(Styling::text(section.title));
        setAccessibleName(text());
        setCheckable(true);
        setAutoExclusive(true);
        setFixedHeight(34);
    }
    QSize sizeHint() const override { return {216, 34}; }

    // An exclusive row is unchecked by checking another one, so a row only ever checks itself.
    void set(bool current, std::optional<std::string> badge) {
        if (current == isChecked() && badge == m_badge)
            return;
        if (current)
            setChecked(true);
        if (badge != m_badge) {
            m_badge = std::move(badge);
            setAccessibleName(Styling::text(ShellText::sectionRowName(m_section.title, m_badge)));
        }
        update();
    }

protected:
    // Only the model says which row is the current one: a press asks for the section and waits.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        bool current = isChecked();
        if (current) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), Radius::control, Radius::control);
            painter.fillPath(shape, Palette::surface());
        }
        QColor colour = current ? Palette::text() : Palette::secondaryText();
        painter.save();
        painter.translate(rowPadding, (height() - iconSide) / 2.0);
        painter.setPen(colour);
        LucideIcons::drawIcon(m_section.icon, painter, iconSide);
        painter.restore();
        painter.setPen(colour);
        painter.setFont(Fonts::body());
        painter.drawText(QRect(textLeft, 0, width() - textLeft - rowPadding, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
        if (m_badge) {
            QFont font = Fonts::footnoteSemibold();
            QFontMetrics metrics(font);
            QString number = QString::fromStdString(*m_badge);
            int badgeWidth = metrics.horizontalAdvance(number) + 2 * badgeSides;
            int badgeHeight = metrics.height() + 2 * badgeEnds;
            QRectF capsule(width() - rowPadding - badgeWidth, (height() - badgeHeight) / 2.0, badgeWidth, badgeHeight);
            QPainterPath shape;
            shape.addRoundedRect(capsule, Radius::capsule(badgeHeight), Radius::capsule(badgeHeight));
            painter.fillPath(shape, Palette::accent());
            painter.setPen(Palette::onAccent());
            painter.setFont(font);
            painter.drawText(capsule, Qt::AlignCenter, number);
        }
        paintFocus(painter);
    }

private:
    const Section& m_section;
    std::optional<std::string> m_badge;
};

// One computer: the laptop icon, its name and its status line, on a bordered surface card.
class ComputerCard : public SidebarButton {
public:
    ComputerCard(std::string id, QWidget* parent) : SidebarButton(Radius::card, parent), m_id(std::move(id)) {
        setFixedHeight(rowPadding + 2 * lineHeight + rowPadding);
    }
    QSize sizeHint() const override { return {216, 60}; }
    const std::string& id() const { return m_id; }

    void set(const SidebarModel::Card& card) {
        auto name = QString::fromStdString(card.machineName);
        auto line = QString::fromStdString(card.line);
        if (name == m_name && line == m_line)
            return;
        m_name = name;
        m_line = line;
        setText(m_name);
        setAccessibleName(QString::fromStdString(ShellText::computerCardName(card.machineName, card.line)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Styling::paintCard(painter, rect());
        painter.save();
        painter.translate(rowPadding, (height() - iconSide) / 2.0);
        painter.setPen(Palette::secondaryText());
        LucideIcons::drawIcon(Lucide::laptop, painter, iconSide);
        painter.restore();
        int x = textLeft;
        int textWidth = width() - x - rowPadding;
        QFont name = Fonts::captionMedium();
        painter.setFont(name);
        painter.setPen(Palette::text());
        painter.drawText(QRect(x, rowPadding, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(name).elidedText(m_name, Qt::ElideRight, textWidth));
        QFont line = Fonts::caption();
        painter.setFont(line);
        painter.setPen(Palette::secondaryText());
        painter.drawText(QRect(x, rowPadding + lineHeight, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(line).elidedText(m_line, Qt::ElideRight, textWidth));
        paintFocus(painter);
    }

private:
    std::string m_id;
    QString m_name;
    QString m_line;
};

}

using sidebar_detail::ComputerCard;
using sidebar_detail::SectionRow;

SidebarView::SidebarView(std::shared_ptr<SidebarModel> model, QWidget* parent) : QWidget(parent), m_model(std::move(model)) {
    setFixedWidth(width);
    Styling::fillBackground(*this, Palette::sidebar());
    setAccessibleName(Styling::text(ShellText::sidebarName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::pt12, 0, Space::pt12, Space::pt12);
    layout->setSpacing(Space::pt4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(Insets::sides(Space::pt12, Space::pt20));
    header->setSpacing(Space::pt8);
    header->addWidget(new MarkView(22, this));
    header->addWidget(Styling::label(Styling::text(ShellText::productName), Fonts::headline(),
                                     Palette::text(), Styling::Wrap::no, this));
    header->addStretch(1);
    layout->addLayout(header);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(Space::pt4);
    for (const auto& row : Sections::all()) {
        auto section = row.id;
        auto* shown = new SectionRow(row, this);
        connect(shown, &QAbstractButton::clicked, this, [this, section] { m_model->select(section); });
        // Assistive technology toggles a radio button instead of clicking it.
        connect(shown, &QAbstractButton::toggled, this, [this, section](bool on) {
            if (on && m_model->state().section != section)
                m_model->select(section);
        });
        rows->addWidget(shown);
        m_rows.push_back(shown);
    }
    layout->addLayout(rows);
    // The cards sit at the bottom of what the rows leave, and scroll there when they are more.
    m_cardArea = new QScrollArea(this);
    m_cardArea->setFrameShape(QFrame::NoFrame);
    m_cardArea->setWidgetResizable(true);
    m_cardArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardArea->setFocusPolicy(Qt::NoFocus); // Tab and the arrow keys go to the cards themselves
    m_cardArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    Styling::fillBackground(*m_cardArea->viewport(), Palette::sidebar());
    auto* cards = new QWidget(m_cardArea);
    Styling::fillBackground(*cards, Palette::sidebar());
    m_cardLayout = new QVBoxLayout(cards);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(Space::pt8);
    m_cardLayout->addStretch(1);
    m_cardArea->setWidget(cards);
    m_cardArea->installEventFilter(this);
    layout->addWidget(m_cardArea, 1);

    m_subscription = m_model->observe([this] { render(); });
    render();
}

SidebarView::~SidebarView() = default;

void SidebarView::render() {
    const auto& state = m_model->state();
    const auto sections = Sections::all();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        auto current = sections[i].id == state.section;
        m_rows[i]->set(current, sections[i].id == SidebarSection::inbox ? state.badge() : std::nullopt);
    }
    renderCards();
}

void SidebarView::renderCards() {
    const auto& wanted = m_model->state().cards;
    std::vector<ComputerCard*> next;
    next.reserve(wanted.size());
    for (const auto& card : wanted) {
        auto found = std::find_if(m_cards.begin(), m_cards.end(), [&](ComputerCard* shown) { return shown->id() == card.id; });
        ComputerCard* shown = nullptr;
        if (found != m_cards.end()) {
            shown = *found;
            m_cards.erase(found);
        } else {
            shown = new ComputerCard(card.id, m_cardLayout->parentWidget());
            connect(shown, &QAbstractButton::clicked, this, [this] { m_model->select(SidebarSection::settings); });
        }
        shown->set(card);
        next.push_back(shown);
    }
    // What is left went away. A card that had the focus hands it to its neighbour first (the
    // last row when no card is left), so the focus never falls out of the window.
    for (auto* gone : m_cards) {
        if (gone->hasFocus()) {
            QWidget* heir = next.empty() ? static_cast<QWidget*>(m_rows.back()) : next.back();
            heir->setFocus(Qt::OtherFocusReason);
            FocusRing::markKeyboardMove(*heir);
        }
        m_cardLayout->removeWidget(gone);
        delete gone;
    }
    m_cards = std::move(next);
    for (int i = 0; i < int(m_cards.size()); ++i) {
        // After the stretch that keeps them at the bottom.
        if (m_cardLayout->indexOf(m_cards[i]) != i + 1) {
            m_cardLayout->removeWidget(m_cards[i]);
            m_cardLayout->insertWidget(i + 1, m_cards[i]);
        }
        m_cards[i]->show();
    }
}

std::vector<QAbstractButton*> SidebarView::stops() const {
    std::vector<QAbstractButton*> all(m_rows.begin(), m_rows.end());
    all.insert(all.end(), m_cards.begin(), m_cards.end());
    return all;
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cardArea && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::keyPressEvent(QKeyEvent* event) {
    int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    auto all = stops();
    auto focused = std::find(all.begin(), all.end(), QApplication::focusWidget());
    if (step == 0 || focused == all.end() || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    auto index = int(focused - all.begin()) + step;
    if (index >= 0 && index < int(all.size())) {
        auto* next = all[std::size_t(index)];
        next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (next->parentWidget() == m_cardLayout->parentWidget())
            m_cardArea->ensureWidgetVisible(next, 0, 0);
        FocusRing::markKeyboardMove(*this);
    }
    event->accept();
}

}
