/*
 * Draws a scrolling list of cards and turns clicks, keys and selection changes into two callbacks,
 * one for choosing a row and one for pressing a button painted on a card. The delegate works out
 * each card's rectangle, and painting, measuring and hit testing all rest on that geometry. The
 * view passes its viewport width to the delegate on resize, asks it which button lies under the
 * mouse, and keeps the pressed button in step with it so that the pressed state can be painted.
 * Selections made by showChosen are kept from reaching the choose callback.
 */
#include "TessarontKit/screens/controls/CardListView.h"

#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace tessaront {

namespace {

constexpr double cardRadius = Radius::card;

}

CardDelegate::CardDelegate(Margins margins, QObject* parent) : QStyledItemDelegate(parent), m_margins(margins) {}

void CardDelegate::setListWidth(int width) {
    if (width == m_listWidth)
        return;
    m_listWidth = width;
}

// Must take off exactly the margins that sizeHint adds. With sides 16, top 12 and gap 8, a list
// 400 wide gives cards 368 wide; content 60 high makes row 0 80 high and later rows 68, and both
// shrink back to 60 here.
QRect CardDelegate::cardRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    int top = index.row() == 0 ? m_margins.top : 0;
    return option.rect.adjusted(m_margins.sides, top, -m_margins.sides, -m_margins.gap);
}

// Measures from the stored list width, not from the option, so setListWidth has to run before a
// layout for the heights to fit. The card width is held at 1 or more, even before any width is
// set.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    int cardWidth = std::max(1, m_listWidth - 2 * m_margins.sides);
    int top = index.row() == 0 ? m_margins.top : 0;
    return {m_listWidth, top + contentHeight(index, cardWidth) + m_margins.gap};
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QRect card = cardRect(option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset centres the one pixel outline on whole pixels, so it stays crisp under
    // antialiasing and inside the card.
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    painter->fillPath(shape, Palette::surface());
    painter->setPen(QPen(chosen(index) ? Palette::withOpacity(Palette::text(), 0.8) : Palette::line(), 1));
    painter->drawPath(shape);
    // Restored before the content is painted, so paintContent starts with the painter as the view
    // handed it over.
    painter->restore();
    paintContent(*painter, card, index);
    bool current = option.state & QStyle::State_HasFocus;
    if (current && option.widget && FocusRing::shows(*option.widget))
        FocusRing::paint(*painter, QRectF(card), cardRadius);
}

// The point and option.rect must be in the same coordinates. Where rectangles overlap, the first
// one listed wins.
std::optional<CardAction> CardDelegate::actionAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                 QPoint point) const {
    for (const auto& [rect, action] : actions(cardRect(option, index), index))
        if (rect.contains(point))
            return action;
    return std::nullopt;
}

bool CardDelegate::isPressed(const QModelIndex& index, int action) const {
    return m_pressed && m_pressed->first == index && m_pressed->second == action;
}

CardListView::CardListView(CardDelegate* delegate, std::function<void(int)> onChoose,
                           std::function<void(int, int)> onAction, QWidget* parent)
    : QListView(parent), m_delegate(delegate), m_onChoose(std::move(onChoose)), m_onAction(std::move(onAction)) {
    // The view takes ownership of the delegate, which must not be null.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // Cards are measured in batches as the event loop has time, so a list of thousands shows its
    // first cards at once and grows its scroll range while the rest are measured.
    setLayoutMode(QListView::Batched);
    setBatchSize(60);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    Styling::fillBackground(*this, Palette::background());
    Styling::fillBackground(*viewport(), Palette::background());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::background());
    setPalette(colours);
}

// Selects the chosen row without reporting it as a new choice. No row, or one out of range, clears
// the selection. The current index is set only when there is none, so the keyboard position stays
// where the person left it.
void CardListView::showChosen(std::optional<int> row) {
    if (!selectionModel() || !model())
        return;
    // The earlier value is put back at the end instead of false, so a nested call does not lift
    // the guard of the outer one.
    bool before = m_showing;
    m_showing = true;
    if (!row || *row < 0 || *row >= model()->rowCount()) {
        selectionModel()->clearSelection();
    } else {
        auto target = model()->index(*row, 0);
        if (!selectionModel()->isSelected(target))
            selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
        if (!currentIndex().isValid())
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    }
    m_showing = before;
}

void CardListView::setModel(QAbstractItemModel* model) {
    // The base call installs a new selection model for the new model, so the connection has to
    // come after it.
    QListView::setModel(model);
    if (!selectionModel())
        return;
    // A selection the view did not make itself (a click, the arrow keys, assistive technology)
    // chooses the card; one the person took away goes back to the chosen card.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                if (m_showing || selected.indexes().isEmpty())
                    return;
                if (m_onChoose)
                    m_onChoose(selected.indexes().front().row());
            });
}

void CardListView::resizeEvent(QResizeEvent* event) {
    // Set before the base handler, so any layout it starts already measures with the new width.
    m_delegate->setListWidth(viewport()->width());
    QListView::resizeEvent(event);
    // Heights follow the width (wrapped headlines): lay the cards out again.
    scheduleDelayedItemsLayout();
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        if (currentIndex().isValid() && m_onChoose)
            m_onChoose(currentIndex().row());
        event->accept();
        return;
    }
    // Other keys go to the list view; the focus ring is told only if they really moved the current
    // row.
    auto before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex() != before)
        FocusRing::markKeyboardMove(*this);
}

// Returns disabled buttons too, leaving the caller to check enabled. The persistent index keeps
// following its card when rows move.
std::optional<std::pair<QPersistentModelIndex, CardAction>> CardListView::actionUnder(QPoint point) const {
    auto index = indexAt(point);
    if (!index.isValid())
        return std::nullopt;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    auto action = m_delegate->actionAt(option, index, point);
    if (!action)
        return std::nullopt;
    return std::make_pair(QPersistentModelIndex(index), *action);
}

void CardListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (auto under = actionUnder(event->position().toPoint())) {
            // A card's button answers without choosing the card.
            if (under->second.enabled) {
                m_pressed = std::make_pair(under->first, under->second.action);
                m_delegate->setPressed(m_pressed);
                viewport()->update(visualRect(under->first));
            }
            // A press on a disabled button ends here as well, so it does not choose the card
            // beneath it.
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
    // Pressing the row that is already selected changes no selection, so the choice is reported
    // from here.
    auto index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && m_onChoose)
        m_onChoose(index.row());
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed) {
        auto pressed = *m_pressed;
        // Cleared before the callback runs, so an action that changes the list finds no press
        // still under way.
        m_pressed.reset();
        m_delegate->setPressed(std::nullopt);
        if (pressed.first.isValid())
            viewport()->update(visualRect(pressed.first));
        auto under = actionUnder(event->position().toPoint());
        // The action runs only if the release lands on the same enabled button of the same card.
        // If a reload moved that card from row 3 to row 5 during the press, 5 is reported; if the
        // card was removed, nothing matches.
        if (under && under->first == pressed.first && under->second.action == pressed.second && under->second.enabled &&
            m_onAction)
            m_onAction(pressed.first.row(), pressed.second);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CardListView::mouseMoveEvent(QMouseEvent* event) {
    auto under = actionUnder(event->position().toPoint());
    viewport()->setCursor(under && under->second.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Moves during a button press are kept from the list view, so dragging off the button does not
    // change the selection.
    if (m_pressed) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

}
