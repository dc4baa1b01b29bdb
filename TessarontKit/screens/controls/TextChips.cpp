/*
 * Shows a list of strings as small rounded frames in a flow layout, each with a remove button when
 * a remove action was given. setItems rebuilds the whole row of chips when the list changes and
 * keeps two lists in step with the items, one of frames and one of buttons. A click only reports
 * its item through the action; the chips change when setItems is called with a new list.
 */
#include "TessarontKit/screens/controls/TextChips.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/FlowLayout.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int iconSide = 12;

class ChipFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
        painter.fillPath(shape, Palette::sidebar());
    }
};

class RemoveButton : public QAbstractButton {
public:
    RemoveButton(const QString& item, QWidget* parent) : QAbstractButton(parent) {
        setAccessibleName(Styling::text(FrameText::removeItem(item.toStdString())));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // 16 by 16, which leaves 2 around the 12-wide icon.
        setFixedSize(iconSide + 4, iconSide + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRect icon((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
        painter.translate(icon.topLeft());
        painter.setPen(QPen(Palette::secondaryText(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        LucideIcons::drawIcon(Lucide::x, painter, iconSide);
        // The icon was drawn from its own corner; the focus ring is measured from the widget's, so
        // the translation has to go first.
        painter.resetTransform();
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), Radius::tight);
    }
};

}

TextChips::TextChips(std::function<void(const QString&)> onRemove, QWidget* parent)
    : QWidget(parent), m_onRemove(std::move(onRemove)) {
    m_layout = new FlowLayout(Space::pt6, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void TextChips::setItems(const QStringList& items) {
    // The same items in the same order keep their widgets, and with them the keyboard focus on a
    // remove button.
    if (items == m_items && !m_chips.empty())
        return;
    m_items = items;
    // Deleting a frame also deletes its label, row layout and remove button, and Qt takes it out
    // of the flow layout. Both lists are cleared next, since their pointers are dead by then.
    for (auto* chip : m_chips)
        delete chip;
    m_chips.clear();
    m_removeButtons.clear();
    for (const auto& item : items) {
        auto* chip = new ChipFrame(this);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(Insets::sides(Space::pt8, Space::pt4));
        row->setSpacing(Space::pt6);
        row->addWidget(Styling::label(item, Fonts::caption(), Palette::text(), Styling::Wrap::no, chip));
        QAbstractButton* remove = nullptr;
        if (m_onRemove) {
            remove = new RemoveButton(item, chip);
            // The item is captured by value, so the action gets its text and not a position.
            QObject::connect(remove, &QAbstractButton::clicked, this, [this, item] { m_onRemove(item); });
            row->addWidget(remove);
        }
        m_layout->addWidget(chip);
        m_chips.push_back(chip);
        // Added even when null, so that a position here matches the position in the items.
        m_removeButtons.push_back(remove);
    }
    updateGeometry();
}

// Null for a position out of range, and for every position when there is no remove action.
QAbstractButton* TextChips::removeButton(int position) const {
    if (position < 0 || position >= int(m_removeButtons.size()))
        return nullptr;
    return m_removeButtons[std::size_t(position)];
}

}
