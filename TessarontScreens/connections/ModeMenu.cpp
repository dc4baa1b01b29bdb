/*
 * A button that shows a tool mode and opens a menu of modes to choose from. A choice only calls
 * m_onSelect; the face changes when the owner answers with set(). Both the menu's entries and the
 * button's face come from functions that take what they need as arguments, with the widget passing
 * in its own state. faceSize() and paintFace() share one set of measures and must be changed
 * together.
 */
#include "TessarontScreens/connections/ModeMenu.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontScreens/connections/ConnectionDot.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Styling.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessaront {

ModeMenu::ModeMenu(const QString& accessibleName, std::function<void(const std::optional<ToolMode>&)> onSelect,
                   QWidget* parent)
    : QAbstractButton(parent), m_onSelect(std::move(onSelect)) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Fonts::captionMedium());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // popup() returns at once instead of waiting for a choice; the point is the button's lower
    // left corner in global coordinates.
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
    bool menuChanges = followGroup != m_followGroup;
    if (mode == m_mode && !menuChanges)
        return;
    m_mode = mode;
    m_followGroup = followGroup;
    setText(Styling::text(ConnectionText::modeLabel(mode)));
    setAccessibleDescription(text());
    // The entries depend on followGroup but not on the current mode, so a new mode alone leaves
    // the menu as it is. A menu not yet made needs nothing, since menu() builds it from
    // m_followGroup on first use.
    if (menuChanges && m_menu)
        rebuildMenu();
    updateGeometry();
    update();
}

void ModeMenu::rebuildMenu() {
    // Clearing deletes the actions the menu owns, and their connections with them, so a rebuild
    // does not leave duplicate entries.
    m_menu->clear();
    fill(*m_menu, m_followGroup, [this](const std::optional<ToolMode>& mode) {
        if (m_onSelect)
            m_onSelect(mode);
    });
}

void ModeMenu::fill(QMenu& menu, bool followGroup, const std::function<void(const std::optional<ToolMode>&)>& onSelect) {
    for (const auto& mode : ConnectionText::modeChoices()) {
        auto* action = menu.addAction(Styling::text(ConnectionText::modeLabel(mode)));
        // The lambda holds its own copy of onSelect, so the function passed in may be a temporary,
        // as it is in rebuildMenu().
        QObject::connect(action, &QAction::triggered, &menu, [onSelect, mode] { onSelect(mode); });
    }
    if (followGroup) {
        menu.addSeparator();
        auto* follow = menu.addAction(Styling::text(ConnectionText::followGroup));
        // An empty optional stands for following the group, which tells this choice apart from
        // every mode.
        QObject::connect(follow, &QAction::triggered, &menu, [onSelect] { onSelect(std::nullopt); });
    }
}

namespace {

QFont faceFont() { return Fonts::captionMedium(); }

}

QSize ModeMenu::faceSize(const ToolMode& mode) {
    QFontMetrics metrics(faceFont());
    auto text = Styling::text(ConnectionText::modeLabel(mode));
    // From the left: margin 10, dot 6, gap 6, text, gap 6, chevron 14, margin 10. A text 50 wide
    // makes the face 102 wide.
    return {10 + 6 + 6 + metrics.horizontalAdvance(text) + 6 + 14 + 10, std::max(metrics.height(), 14) + 12};
}

QSize ModeMenu::sizeHint() const { return faceSize(m_mode); }

void ModeMenu::paintFace(QPainter& painter, const QRect& bounds, const ToolMode& mode, bool enabled) {
    // The saved state brings back full opacity and the caller's pen and font, so the focus ring
    // drawn afterwards is not dimmed on a disabled button.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(0.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
    double x = bounds.x() + 10;
    double middle = bounds.y() + bounds.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(connectionColour(ConnectionText::modeTone(mode)));
    painter.drawEllipse(QRectF(x, middle - 3, 6, 6));
    // Steps over the dot and its gap. With bounds at 0 and a text 50 wide, the text starts at 22
    // and the chevron at 78, ending at 92 with the margin of 10 left.
    x += 12;
    painter.setPen(Palette::text());
    painter.setFont(faceFont());
    auto text = Styling::text(ConnectionText::modeLabel(mode));
    int textWidth = QFontMetrics(faceFont()).horizontalAdvance(text);
    painter.drawText(QRectF(x, bounds.y(), textWidth, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += textWidth + 6;
    // The pixel ratio is that of the device being painted on, so the icon is requested at that
    // device's resolution.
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
