/*
 * Paints the small parts that connection screens are built from: a status dot, a kind chip, a
 * rounded panel, a checkable panel and a button that opens a menu of tool modes. Setters store the
 * new value and ask for a repaint, and those that change a widget's natural size also tell its
 * layout. The mode button's drawing, measuring and menu filling take what they need as arguments,
 * so they work from a mode alone. Its measuring and drawing use the same distances and must be
 * changed together.
 */
#include "TessarontKit/screens/connections/ConnectionWidgets.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessaront {

// Warning leaves the switch and shares the last return, so a value outside the three cases gets
// the warning colour too.
QColor connectionColour(ConnectionText::Tone tone) {
    switch (tone) {
    case ConnectionText::Tone::success:
        return Palette::success();
    case ConnectionText::Tone::danger:
        return Palette::danger();
    case ConnectionText::Tone::warning:
        break;
    }
    return Palette::warning();
}

ConnectionDot::ConnectionDot(const QColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour) { setFixedSize(6, 6); }

void ConnectionDot::setColour(const QColor& colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void ConnectionDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(rect());
}

KindChip::KindChip(const ConnectorKind& kind, QWidget* parent) : QWidget(parent) {
    // The font comes before setKind() because sizeHint() measures the text with it.
    setFont(Fonts::footnoteMedium());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKind(kind);
}

void KindChip::setKind(const ConnectorKind& kind) {
    auto text = Styling::text(ConnectionText::kindChip(kind));
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed, so the chip's width follows sizeHint(). Without this call the
    // layout would keep the old kind's width.
    updateGeometry();
    update();
}

QSize KindChip::sizeHint() const {
    QFontMetrics metrics(font());
    // Leaves 6 pixels at each side and 2 above and below: a text 40 wide and 14 high gives a chip
    // of 52 by 18.
    return {metrics.horizontalAdvance(m_text) + 12, metrics.height() + 4};
}

void KindChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(Palette::secondaryText());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

ConnectionPanel::ConnectionPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius) {}

void ConnectionPanel::setColours(QColor fill, std::optional<QColor> border) {
    m_fill = fill;
    m_border = border;
    update();
}

void ConnectionPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the middle of the 1-pixel border on pixel centres, so the line
    // stays sharp and inside the widget. At 100 by 40 the outline runs from 0.5 to 99.5 and from
    // 0.5 to 39.5.
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_radius, m_radius);
    painter.fillPath(shape, m_fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(shape);
    }
}

ChoicePanel::ChoicePanel(const QString& accessibleName, Look look, QWidget* parent)
    : ChoiceButton(parent), m_look(std::move(look)) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Panels in a row share its width down to their content's least, their words wrapping (a
    // button's own policy keeps it at its natural width, which makes a row of three wider than a
    // sheet), and grow as high as the wrapped words need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// A button's usual size comes from its text and icon, which this one doesn't have, so the layout
// of its children decides. The fixed sizes apply only until a layout is set.
QSize ChoicePanel::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(40, 20); }
QSize ChoicePanel::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(20, 20); }

// Labels inside a button would otherwise take its ButtonText role, so each gets WindowText. This
// waits for ChildPolished because at ChildAdded the child may still be under construction, and the
// cast to QLabel would fail.
void ChoicePanel::childEvent(QChildEvent* event) {
    ChoiceButton::childEvent(event);
    if (event->type() == QEvent::ChildPolished)
        if (auto* label = qobject_cast<QLabel*>(event->child()))
            label->setForegroundRole(QPalette::WindowText);
}

void ChoicePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades only what this method paints, since child labels draw themselves. The opacity goes
    // back to 1 before the focus ring.
    if (!isEnabled())
        painter.setOpacity(0.5);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_look.radius, m_look.radius);
    painter.fillPath(shape, isChecked() ? m_look.checkedFill : m_look.fill);
    if (auto border = isChecked() ? m_look.checkedBorder : m_look.border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(shape);
    }
    painter.setOpacity(1);
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), m_look.radius);
}

ModeMenu::ModeMenu(const QString& accessibleName, std::function<void(const std::optional<ToolMode>&)> onSelect,
                   QWidget* parent)
    : QAbstractButton(parent), m_onSelect(std::move(onSelect)) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Fonts::captionMedium());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Opens with its top left corner at the button's bottom left; popup() needs global coordinates
    // and returns without waiting for a choice.
    connect(this, &QAbstractButton::clicked, this, [this] { menu()->popup(mapToGlobal(QPoint(0, height()))); });
}

QMenu* ModeMenu::menu() {
    // Made when first opened: a connection's tab holds one of these for every tool, and a menu
    // with its actions costs more to make than the rest of a tool's row.
    if (!m_menu) {
        m_menu = new QMenu(this);
        rebuildMenu();
    }
    return m_menu;
}

void ModeMenu::set(const ToolMode& mode, bool followGroup) {
    // The modes offered are the same whatever the current one is, so only the follow-group entry
    // calls for a rebuild. A menu not yet made needs nothing here: menu() builds it from
    // m_followGroup when it is first opened.
    bool menuChanges = followGroup != m_followGroup;
    if (mode == m_mode && !menuChanges)
        return;
    m_mode = mode;
    m_followGroup = followGroup;
    setText(Styling::text(ConnectionText::modeLabel(mode)));
    setAccessibleDescription(text());
    if (menuChanges && m_menu)
        rebuildMenu();
    updateGeometry();
    update();
}

void ModeMenu::rebuildMenu() {
    // clear() also deletes the actions the menu owns, and their connections go with them, so a
    // rebuild leaves no second handler behind.
    m_menu->clear();
    fill(*m_menu, m_followGroup, [this](const std::optional<ToolMode>& mode) {
        if (m_onSelect)
            m_onSelect(mode);
    });
}

// Hands the chosen mode to onSelect, or nullopt for following the group. Each action keeps its own
// copy of onSelect, so the caller's function needn't outlive this call.
void ModeMenu::fill(QMenu& menu, bool followGroup, const std::function<void(const std::optional<ToolMode>&)>& onSelect) {
    for (const auto& mode : ConnectionText::modeChoices()) {
        auto* action = menu.addAction(Styling::text(ConnectionText::modeLabel(mode)));
        QObject::connect(action, &QAction::triggered, &menu, [onSelect, mode] { onSelect(mode); });
    }
    if (followGroup) {
        menu.addSeparator();
        auto* follow = menu.addAction(Styling::text(ConnectionText::followGroup));
        QObject::connect(follow, &QAction::triggered, &menu, [onSelect] { onSelect(std::nullopt); });
    }
}

namespace {

// The one font for measuring and painting; if the two differed, the text would no longer fit the
// size from faceSize().
QFont faceFont() { return Fonts::captionMedium(); }

}

QSize ModeMenu::faceSize(const ToolMode& mode) {
    QFontMetrics metrics(faceFont());
    auto text = Styling::text(ConnectionText::modeLabel(mode));
    // From the left: margin 10, dot 6, gap 6, text, gap 6, chevron 14, margin 10, so a text 40
    // wide gives 92. The height is at least the chevron's 14 plus 12.
    return {10 + 6 + 6 + metrics.horizontalAdvance(text) + 6 + 14 + 10, std::max(metrics.height(), 14) + 12};
}

QSize ModeMenu::sizeHint() const { return faceSize(m_mode); }

// Saves and restores the painter, so a caller that goes on drawing finds its pen, font and opacity
// unchanged.
void ModeMenu::paintFace(QPainter& painter, const QRect& bounds, const ToolMode& mode, bool enabled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(0.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
    // x moves right through the same parts that faceSize() adds up. With bounds starting at 0 and
    // a text 40 wide, the dot is at 10, the text at 22 and the chevron at 68, ending at 82 with 10
    // left over.
    double x = bounds.x() + 10;
    double middle = bounds.y() + bounds.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(connectionColour(ConnectionText::modeTone(mode)));
    painter.drawEllipse(QRectF(x, middle - 3, 6, 6));
    x += 12;
    painter.setPen(Palette::text());
    painter.setFont(faceFont());
    auto text = Styling::text(ConnectionText::modeLabel(mode));
    int textWidth = QFontMetrics(faceFont()).horizontalAdvance(text);
    painter.drawText(QRectF(x, bounds.y(), textWidth, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += textWidth + 6;
    painter.drawPixmap(QPointF(x, middle - 7), LucideIcons::image(Lucide::chevronDown, 14, Palette::secondaryText(),
                                                                  painter.device()->devicePixelRatioF()));
    painter.restore();
}

void ModeMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFace(painter, rect(), m_mode, isEnabled());
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), Radius::control);
}

}
