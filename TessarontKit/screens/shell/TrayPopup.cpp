/*
 * Draws the tray's popup from the state of one TrayPopupModel and sends clicks back to that model.
 * A state change runs render, which pairs the state's cards with TrayCard widgets by id, updates
 * the header, error and footer, and then resizes the popup to its content. An answer given on a
 * card does not alter the card directly: it goes to the model, and the result shows with a later
 * state. In the window form the popup also closes on Escape or when it loses the focus, and tells
 * the model when it is shown and hidden.
 */
#include "TessarontKit/screens/shell/TrayPopup.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/shell/ShellText.h"
#include "TessarontKit/shell/TrayPopupModel.h"

#include <QGuiApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace tray_detail {

// The footer's 6 by 6 dot: success while a computer is online, danger otherwise.
class RunnerDot : public QWidget {
public:
    explicit RunnerDot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }
    void setOnline(bool online) {
        // render calls this for every state, so only a real change asks for a repaint.
        if (online == m_online)
            return;
        m_online = online;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_online ? Palette::success() : Palette::danger());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    // Matches an offline computer, so the dot has the danger colour until the first
    // setOnline(true).
    bool m_online = false;
};

// One open escalation: its source and age, its verdict on at most two lines, what a held tool
// call would let through, and the three buttons, all off while its answer is on its way.
class TrayCard : public QWidget {
public:
    // Builds the empty card; set fills it. The model is held by reference and must outlive the
    // card, which the popup ensures by sharing ownership of it. The id never changes afterwards,
    // because render finds the card by it.
    TrayCard(TrayPopupModel& model, std::string id, QWidget* parent) : QWidget(parent), m_id(std::move(id)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(Insets::all(Space::pt12 + Border::width));
        layout->setSpacing(Space::pt8);
        auto* line = new QHBoxLayout;
        line->setSpacing(Space::pt6);
        m_source = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        m_age = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        // An ignored width hint lets a long source give way instead of widening the card, so the
        // age beside it keeps its full width.
        m_source->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(m_source, 1);
        line->addWidget(m_age);
        layout->addLayout(line);
        m_verdict = Styling::label({}, Fonts::callout(), Palette::text(), Styling::Wrap::yes, this);
        layout->addWidget(m_verdict);
        m_heldCall = Styling::label({}, Fonts::caption(), Palette::text(), Styling::Wrap::yes, this);
        layout->addWidget(m_heldCall);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(Space::pt6);
        m_approve = new TessarontButton(Styling::text(ShellText::approve), ButtonKind::primary, ButtonSize::small,
                                        ButtonWidth::hug, this);
        m_reject = new TessarontButton(Styling::text(ShellText::reject), ButtonKind::secondary, ButtonSize::small,
                                       ButtonWidth::hug, this);
        m_open = new TessarontButton(Styling::text(ShellText::open), ButtonKind::quiet, ButtonSize::small,
                                     ButtonWidth::hug, this);
        buttons->addWidget(m_approve);
        buttons->addWidget(m_reject);
        buttons->addWidget(m_open);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        // The buttons pass on only the id, so they act on this escalation even after set has
        // replaced the card's texts.
        connect(m_approve, &QAbstractButton::clicked, this, [&model, this] { model.approve(m_id); });
        connect(m_reject, &QAbstractButton::clicked, this, [&model, this] { model.reject(m_id); });
        connect(m_open, &QAbstractButton::clicked, this, [&model, this] { model.open(m_id); });
    }

    void set(const TrayPopupState::Card& card) {
        // An unchanged card is left alone, which spares its labels a new layout on every state.
        // m_card is empty at first, so the first call always goes through.
        if (m_card && *m_card == card)
            return;
        m_card = card;
        setAccessibleName(Styling::text(ShellText::trayCardName(card.source, card.verdict)));
        Styling::setLabelText(*m_source, Styling::text(card.source));
        Styling::setLabelText(*m_age, Styling::text(card.age));
        // At most two lines of the verdict; the rest is cut with an ellipsis.
        QFontMetrics metrics(m_verdict->font());
        auto verdict = Styling::text(card.verdict);
        // The text width inside a card: the popup's width less 34 for its left and right margins
        // and 26 for the card's. The figures are written out here, so a change to the margins in
        // either constructor has to be repeated here.
        int available = TrayPopup::popupWidth - 2 * 17 - 2 * 13;
        // Two lines' worth of text, less four average characters for the space that word wrap
        // leaves at the end of a line. With 300 available and characters averaging 7, the text is
        // cut at 600 - 28 = 572.
        auto shown = metrics.elidedText(verdict, Qt::ElideRight, available * 2 - metrics.averageCharWidth() * 4);
        Styling::setLabelText(*m_verdict, shown);
        // Assistive technology still gets the whole verdict, not the shortened one.
        m_verdict->setAccessibleName(verdict);
        // A second limit for text that wraps worse than the estimate above allows: the label never
        // grows past two lines and 2 pixels.
        m_verdict->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
        m_heldCall->setVisible(card.heldCall.has_value());
        Styling::setLabelText(*m_heldCall, Styling::text(card.heldCall.value_or("")));
        for (auto* button : {m_approve, m_reject, m_open})
            button->setEnabled(!card.sending);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Moved in by half a pixel, so the 1 pixel outline, which is centred on the path, falls on
        // whole pixels and is not clipped at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::card, Radius::card);
        painter.fillPath(shape, Palette::sidebar());
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawPath(shape);
    }

private:
    std::string m_id;
    std::optional<TrayPopupState::Card> m_card;
    QLabel* m_source;
    QLabel* m_age;
    QLabel* m_verdict;
    QLabel* m_heldCall;
    TessarontButton* m_approve;
    TessarontButton* m_reject;
    TessarontButton* m_open;
};

}

using tray_detail::RunnerDot;
using tray_detail::TrayCard;

TrayPopup::TrayPopup(std::shared_ptr<TrayPopupModel> model, Form form, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_form(form) {
    // A window the window manager leaves alone: it neither frames nor lists it, so a task bar
    // shows no entry of its own for it (a plain tool window got one). It takes the focus when it
    // opens and closes when the focus leaves it. Not a grabbing popup: assistive technology finds
    // no popup among the application's windows, and could not read it.
    if (form == Form::window)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setObjectName("tray");
    setWindowTitle(Styling::text(ShellText::productName));
    setAccessibleName(Styling::text(ShellText::trayPopupName));
    // The width is fixed and only the height follows the content; fitHeight and the cards'
    // verdicts both calculate with popupWidth.
    setFixedWidth(popupWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Insets::all(Space::pt16 + Border::width));
    layout->setSpacing(Space::pt12);

    auto* header = new QHBoxLayout;
    m_title = Styling::label({}, Fonts::bodySemibold(), Palette::text(), Styling::Wrap::no, this);
    // As with a card's source, a long title gives way so that the settings button keeps its place.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_settings = new QToolButton(this);
    m_settings->setAutoRaise(true);
    m_settings->setIcon(LucideIcons::icon(Lucide::settings, 16, Palette::secondaryText()));
    m_settings->setIconSize({16, 16});
    m_settings->setToolTip(Styling::text(ShellText::settingsMenuName));
    m_settings->setAccessibleName(Styling::text(ShellText::settingsMenuName));
    m_settings->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: %1px; }").arg(Space::pt2));
    auto* menu = new QMenu(m_settings);
    m_settingsItem = menu->addAction(Styling::text(ShellText::settingsItem));
    menu->addSeparator();
    auto* quit = menu->addAction(Styling::text(ShellText::quitItem));
    connect(m_settingsItem, &QAction::triggered, this, [this] {
        m_model->openSettings();
        close();
    });
    // Closing comes first here, so in the window form the model hears hidden() before quit().
    connect(quit, &QAction::triggered, this, [this] {
        close();
        m_model->quit();
    });
    // Opened on a click rather than as the button's own menu: a button that only pops up its menu
    // offers assistive technology nothing to press (its one action does nothing for such a button).
    connect(m_settings, &QAbstractButton::clicked, this,
            [this, menu] { menu->popup(m_settings->mapToGlobal(QPoint(0, m_settings->height()))); });
    header->addWidget(m_settings);
    layout->addLayout(header);

    m_error = Styling::label({}, Fonts::caption(), Palette::danger(), Styling::Wrap::yes, this);
    m_error->hide();
    layout->addWidget(m_error);

    // The cards have a layout of their own, so a card's index in it can be compared directly with
    // its index in the state.
    m_cardLayout = new QVBoxLayout;
    m_cardLayout->setSpacing(Space::pt12);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_cardLayout);

    auto* footer = new QHBoxLayout;
    // The dot and its line share one holder, so render shows or hides them together. The stretch
    // after it keeps the open button at the trailing edge either way.
    m_runner = new QWidget(this);
    auto* runner = new QHBoxLayout(m_runner);
    runner->setContentsMargins(0, 0, 0, 0);
    runner->setSpacing(Space::pt6);
    m_dot = new RunnerDot(m_runner);
    m_runnerLine = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, m_runner);
    runner->addWidget(m_dot, 0, Qt::AlignVCenter);
    runner->addWidget(m_runnerLine);
    footer->addWidget(m_runner);
    footer->addStretch(1);
    auto* open = new TessarontButton(Styling::text(ShellText::openTessaront), ButtonKind::quiet, ButtonSize::small,
                                     ButtonWidth::hug, this);
    open->setIcon(LucideIcons::icon(Lucide::externalLink, 13, Palette::secondaryText()));
    open->setIconSize({13, 13});
    connect(open, &QAbstractButton::clicked, this, [this] {
        m_model->openTessaront();
        close();
    });
    footer->addWidget(open);
    layout->addLayout(footer);

    m_subscription = m_model->observe([this] { render(); });
    // Fills the popup and sets its height now, without waiting for the model's next change. It
    // comes after the widgets are made, since render writes to all parts of the popup.
    render();
}

TrayPopup::~TrayPopup() = default;

void TrayPopup::render() {
    const auto& state = m_model->state();
    Styling::setLabelText(*m_title, Styling::text(state.title));
    m_settingsItem->setEnabled(state.settingsEnabled());
    m_error->setVisible(state.answerError.has_value());
    Styling::setLabelText(*m_error, Styling::text(state.answerError.value_or("")));

    // Cards by id: a card that stays keeps its widgets (and the focus on its buttons).
    std::map<std::string, TrayCard*> kept;
    // A card still in the state moves its widget from m_cards to kept, so what remains in m_cards
    // belongs to cards that are gone. Going from A, B to B, C reuses B, builds C and leaves A
    // over. This relies on ids being unique within a state.
    for (const auto& card : state.cards) {
        auto found = m_cards.find(card.id);
        TrayCard* widget = nullptr;
        if (found != m_cards.end()) {
            widget = found->second;
            m_cards.erase(found);
        } else {
            widget = new TrayCard(*m_model, card.id, this);
        }
        widget->set(card);
        kept[card.id] = widget;
    }
    // Hidden at once, so the height worked out below no longer counts them. The deletion waits for
    // the event loop, because render can be running from a click on one of these cards' own
    // buttons.
    for (auto& [id, widget] : m_cards) {
        widget->hide();
        widget->deleteLater();
    }
    m_cards = std::move(kept);
    for (int index = 0; index < int(state.cards.size()); ++index) {
        // Cannot miss: the loop above put a widget in the map for every card of this state.
        auto* widget = m_cards.at(state.cards[std::size_t(index)].id);
        // Only cards out of place are moved. A new card has index -1 and is simply inserted. A
        // removed card stays in the layout until it is deleted: with A gone from A, B, the widget
        // of B is found at 1, goes to 0 and pushes the hidden A behind it.
        if (m_cardLayout->indexOf(widget) != index) {
            m_cardLayout->removeWidget(widget);
            m_cardLayout->insertWidget(index, widget);
        }
        // A new child counts as empty in its layout until it is shown, so without this fitHeight
        // would leave it out.
        widget->show();
    }

    m_runner->setVisible(state.runnerLine.has_value());
    m_dot->setOnline(state.runnerOnline);
    Styling::setLabelText(*m_runnerLine, Styling::text(state.runnerLine.value_or("")));
    // Last, because the height depends on the texts and on which parts are visible.
    fitHeight();
}

void TrayPopup::fitHeight() {
    // As high as the content at the fixed width: the popup grows and shrinks with its cards.
    auto* box = layout();
    // Drops the layout's cached sizes, which could still be those from before the latest change.
    box->invalidate();
    // The wrapping labels make the height depend on the width, so it is asked for at popupWidth;
    // the plain size hint serves a layout without that dependence.
    int height = box->hasHeightForWidth() ? box->totalHeightForWidth(popupWidth) : box->totalSizeHint().height();
    setFixedHeight(std::max(height, box->totalMinimumSize().height()));
}

void TrayPopup::popUpAt(const QRect& anchor) {
    // The placement below uses size(), so the height has to be current first.
    fitHeight();
    // The screen under the icon's centre, else the primary one. With no screen at all, the area is
    // a rectangle of the popup's own size at the anchor.
    auto* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    QSize shape = size();
    // Below the icon in a panel at the top, above it (clear of the icon and its panel's row) in
    // one at the bottom.
    int x = std::clamp(anchor.center().x() - shape.width() / 2, area.left(),
                       std::max(area.left(), area.right() - shape.width()));
    // Example: an icon from 1056 to 1079 in a bottom panel, an area ending at 1055 and a popup 300
    // high. Below the icon y would be 1083, and 1383 passes 1055, so y becomes 1056 - 4 - 300 =
    // 752. For an icon ending at 23 in a top panel, y is 27. A popup too high for either place
    // starts at the area's top.
    int y = anchor.bottom() + 4;
    if (y + shape.height() > area.bottom())
        y = std::max(area.top(), anchor.top() - 4 - shape.height());
    // Moved before it is shown, so it does not appear at its old place first. Activation comes
    // last and brings the focus that changeEvent waits for.
    move(x, y);
    show();
    raise();
    activateWindow();
}

void TrayPopup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (m_form != Form::window || event->type() != QEvent::ActivationChange)
        return;
    // Losing the focus closes the popup only if it had it during this showing. Otherwise an
    // activation change that arrives before the popup becomes active would close it as it opens.
    if (isActiveWindow())
        m_hadFocus = true;
    else if (m_hadFocus)
        close();
}

void TrayPopup::keyPressEvent(QKeyEvent* event) {
    // Outside the window form Escape is passed on like other keys, so whatever contains the popup
    // can handle it.
    if (m_form == Form::window && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrayPopup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing starts anew; a value left from the last one would let the popup close before it
    // has the focus.
    m_hadFocus = false;
    if (m_form == Form::window)
        m_model->shown();
}

void TrayPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Runs however the popup was closed, by a button, Escape or loss of focus, so the window form
    // needs no separate call to the model in each of those places.
    if (m_form == Form::window)
        m_model->hidden();
}

void TrayPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::surface());
}

}
