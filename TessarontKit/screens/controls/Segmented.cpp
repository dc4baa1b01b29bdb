/*
 * Shows a row of checkable segments inside a rounded frame, with at most one highlighted. The
 * caller owns the selection: a click or a toggle only reports its position through m_onSelect, and
 * the highlight moves when setSelected is called. setOptions rebuilds the segments and then
 * applies m_selected to the new ones. m_setting marks checks made by this code, so that the
 * toggled handler does not take them for a choice.
 */
#include "TessarontKit/screens/controls/Segmented.h"

#include "TessarontKit/screens/controls/ChoiceButton.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int sidePadding = Space::pt12;
constexpr int endPadding = Space::pt6;
constexpr int framePadding = Space::pt3;

// Paints itself from its checked state alone. The Fixed size policy holds it at sizeHint, which
// measures with the same font that paintEvent draws with.
class Segment : public ChoiceButton {
public:
    Segment(const QString& label, QWidget* parent) : ChoiceButton(parent) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Focus comes by Tab only; a mouse click leaves it where it was.
        setFocusPolicy(Qt::TabFocus);
        setFont(Fonts::callout());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * sidePadding, metrics.height() + 2 * endPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
        painter.fillPath(shape, isChecked() ? Palette::surface() : Palette::sidebar());
        painter.setPen(isChecked() ? Palette::text() : Palette::secondaryText());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), Radius::small);
    }
};

}

Segmented::Segmented(const QString& name, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)) {
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(framePadding, framePadding, framePadding, framePadding);
    m_layout->setSpacing(0);
}

void Segmented::setOptions(const QStringList& options) {
    // Equal options keep the segments as they are; a difference in one of them rebuilds the whole
    // row.
    if (options == m_options)
        return;
    m_options = options;
    // Deleting a widget also takes it out of m_layout and ends its connections.
    for (auto* segment : m_segments)
        delete segment;
    m_segments.clear();
    for (int position = 0; position < options.size(); ++position) {
        auto* segment = new Segment(options[position], this);
        QObject::connect(segment, &QAbstractButton::clicked, this, [this, position] {
            if (m_onSelect)
                m_onSelect(position);
        });
        // Assistive technology toggles a segment instead of clicking it: the toggle is a choice
        // of that segment, and the highlight stays the caller's until it sets another.
        QObject::connect(segment, &QAbstractButton::toggled, this, [this, position, segment](bool on) {
            // A state that agrees with m_selected needs nothing. Otherwise the check is turned
            // back: with m_selected 0, checking segment 2 unchecks it again and reports 2, while
            // unchecking segment 0 checks it again and reports nothing.
            if (m_setting || on == (position == m_selected))
                return;
            // setChecked emits toggled at once, so this handler runs again inside the call and
            // returns on the flag.
            m_setting = true;
            segment->setChecked(position == m_selected);
            m_setting = false;
            // The report comes last, after the check is turned back, so a setSelected made by the
            // callback has the final word on the highlight.
            if (on && m_onSelect)
                m_onSelect(position);
        });
        m_layout->addWidget(segment);
        m_segments.push_back(segment);
    }
    // New segments start unchecked, so the kept position has to be applied to them.
    setSelected(m_selected);
}

// The position is kept even while there are no segments. One outside the range leaves every
// segment unchecked.
void Segmented::setSelected(int position) {
    m_selected = position;
    m_setting = true;
    for (int index = 0; index < int(m_segments.size()); ++index) {
        auto* segment = m_segments[std::size_t(index)];
        if (segment->isChecked() != (index == position))
            segment->setChecked(index == position);
        segment->update();
    }
    m_setting = false;
}

QAbstractButton* Segmented::segment(int position) const {
    if (position < 0 || position >= int(m_segments.size()))
        return nullptr;
    return m_segments[std::size_t(position)];
}

void Segmented::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side puts the middle of the 1-wide pen on the pixels, which keeps
    // the line sharp and inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
}

}
