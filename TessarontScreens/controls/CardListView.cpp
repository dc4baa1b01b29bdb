/*
 * Shows rows of differing heights whose buttons are painted by a delegate rather than being
 * widgets. The delegate keeps heights by card id; rows not yet measured stand in with an estimate
 * until a layout, a paint or a short idle turn measures them. Before rows change, holdPlace notes
 * what was at the top of the sight, and doItemsLayout uses that note to scroll back after laying
 * out. Mouse, keyboard and focus ring all rest on the delegate's controls, which pairs rectangles
 * with action numbers.
 */
#include "TessarontScreens/controls/CardListView.h"

#include "TessarontScreens/controls/AccessibleCardList.h"
#include "TessarontScreens/controls/CardListModel.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Styling.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace tessaront {

namespace {

constexpr double cardRadius = Radius::card;
constexpr double controlRadius = Radius::control;
// How long one turn of the idle measuring may keep the event loop.
constexpr qint64 measuringBudgetMs = 8;
// The rows after the top one of the sight that hold the person's place should that one go.
constexpr int placeRows = 8;

QString idOf(const QModelIndex& index) { return index.data(cardIdRole).toString(); }
qulonglong shapeOf(const QModelIndex& index) { return index.data(cardShapeRole).toULongLong(); }

// The keypad flag is ignored so that Enter on the keypad counts as unmodified; Shift, Ctrl or Alt
// do not pass.
bool plain(const QKeyEvent& event) { return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }

}

// The first rectangle that holds the point wins. Disabled actions are returned too, so callers
// must check enabled before acting.
std::optional<CardAction> RowDelegate::actionAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                QPoint point) const {
    for (const auto& [rect, action] : controls(option, index))
        if (rect.contains(point))
            return action;
    return std::nullopt;
}

// A control's own tip goes before the row's; with none under the pointer, the base class shows the
// row's tool tip role.
bool RowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip) {
        auto action = actionAt(option, index, event->pos());
        if (action && !action->toolTip.isEmpty()) {
            QToolTip::showText(event->globalPos(), action->toolTip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool RowDelegate::isPressed(const QModelIndex& index, int action) const {
    return m_pressed && m_pressed->first == index && m_pressed->second == action;
}

// Empty unless the focused control lies in this row and the widget is one whose focus ring shows
// now, so CardDelegate then falls back to the ring around the card.
std::optional<int> RowDelegate::focusedControl(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!m_focused || m_focused->first != index || !option.widget || !FocusRing::shows(*option.widget))
        return std::nullopt;
    return m_focused->second;
}

// The rectangle is looked up afresh, so the ring follows a control that moved and vanishes with
// one that is gone.
void RowDelegate::paintControlFocus(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                    double radius) const {
    auto focused = focusedControl(option, index);
    if (!focused)
        return;
    for (const auto& [rect, action] : controls(option, index))
        if (action.action == *focused)
            FocusRing::paint(painter, QRectF(rect), radius);
}

// A kept height counts while both width and shape still match. Otherwise the answer is the average
// of what was measured, so 3 measurements totalling 240 give 80, or the first estimate before
// there are any.
int RowDelegate::rowHeight(const QModelIndex& index) const {
    auto found = m_heights.constFind(idOf(index));
    if (found != m_heights.constEnd() && found->width == m_listWidth && found->shape == shapeOf(index))
        return found->height;
    return m_measuredRows > 0 ? int(m_measuredTotal / m_measuredRows) : firstEstimate();
}

// The same test as in rowHeight; the two must agree, or an estimate would pass for a measured
// height. A new list width makes kept heights stale without clearing them.
bool RowDelegate::isMeasured(const QModelIndex& index) const {
    auto found = m_heights.constFind(idOf(index));
    return found != m_heights.constEnd() && found->width == m_listWidth && found->shape == shapeOf(index);
}

// Keyed by id rather than row number, so heights survive insertions and moves; a newer height
// replaces the older one of the same card.
void RowDelegate::measure(const QModelIndex& index) const {
    int height = measureRow(index, m_listWidth);
    m_heights.insert(idOf(index), Height{shapeOf(index), m_listWidth, height});
    ++m_measurements;
    m_measuredTotal += height;
    ++m_measuredRows;
}

void RowDelegate::keepHeightsOf(const QSet<QString>& keep) {
    // erase already returns the following entry, so the loop has no step of its own.
    for (auto kept = m_heights.begin(); kept != m_heights.end();)
        kept = keep.contains(kept.key()) ? std::next(kept) : m_heights.erase(kept);
}

CardDelegate::CardDelegate(Margins margins, QObject* parent) : RowDelegate(parent), m_margins(margins) {}

// The top margin belongs to the first row alone, while the gap lies below each card. With a top of
// 16 and a gap of 8, a row 100 high holds a card of 76 in row 0 and of 92 further down.
QRect CardDelegate::cardRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    int top = index.row() == 0 ? m_margins.top : 0;
    return option.rect.adjusted(m_margins.sides, top, -m_margins.sides, -m_margins.gap);
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {listWidth(), rowHeight(index)};
}

// Adds back exactly what cardRect takes away; a margin changed in one must change in the other, or
// content is cut or left with spare room.
int CardDelegate::measureRow(const QModelIndex& index, int width) const {
    int cardWidth = std::max(1, width - 2 * m_margins.sides);
    int top = index.row() == 0 ? m_margins.top : 0;
    return top + contentHeight(index, cardWidth) + m_margins.gap;
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QRect card = cardRect(option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards, so the one-wide border, centred on its path, stays inside the card's
    // rectangle.
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    painter->fillPath(shape, Palette::surface());
    painter->setPen(QPen(chosen(index) ? Palette::withOpacity(Palette::text(), 0.8) : Palette::line(), 1));
    painter->drawPath(shape);
    painter->restore();
    paintContent(*painter, card, index);
    // The ring goes around the focused control, or around the current card when none is.
    if (focusedControl(option, index)) {
        paintControlFocus(*painter, option, index, controlRadius);
        return;
    }
    bool current = option.state & QStyle::State_HasFocus;
    if (current && option.widget && FocusRing::shows(*option.widget))
        FocusRing::paint(*painter, QRectF(card), cardRadius);
}

RowControls CardDelegate::controls(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return actions(cardRect(option, index), index);
}

CardListView::CardListView(RowDelegate* delegate, std::function<void(int)> onChoose,
                           std::function<void(int, int)> onAction, QWidget* parent, Scrolling scrolling)
    : QListView(parent), m_delegate(delegate), m_onChoose(std::move(onChoose)), m_onAction(std::move(onAction)),
      m_scrolling(scrolling) {
    AccessibleCardList::install();
    // The list becomes the delegate's owner. A delegate serves one list, since it holds that
    // list's width, pressed control and focused control.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (m_scrolling == Scrolling::byPage) {
        // As tall as its rows: the page it lies on scrolls it.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    setSelectionMode(QAbstractItemView::SingleSelection);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // Laid out in one pass from the kept heights, so the scroll range is whole at once and a
    // place deep in the list is never cut back to a range still growing.
    setLayoutMode(QListView::SinglePass);
    m_measuring = new QTimer(this);
    m_measuring->setSingleShot(true);
    // An interval of 0 lets waiting events go first, and a single shot measures one batch;
    // doItemsLayout starts the timer again while rows remain.
    m_measuring->setInterval(0);
    connect(m_measuring, &QTimer::timeout, this, [this] { measureSome(); });
    // Moves must arrive with no button held too, for the hand cursor over a row's buttons.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    Styling::fillBackground(*this, Palette::background());
    Styling::fillBackground(*viewport(), Palette::background());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::background());
    setPalette(colours);
}

// Shows a choice made elsewhere. While m_showing is set, the selection handler from setModel stays
// quiet, so onChoose is not called back for it. No row, or one out of range, clears the selection.
void CardListView::showChosen(std::optional<int> row) {
    if (!selectionModel() || !model())
        return;
    bool before = m_showing;
    m_showing = true;
    if (!row || *row < 0 || *row >= model()->rowCount()) {
        selectionModel()->clearSelection();
    } else {
        auto target = model()->index(*row, 0);
        if (!selectionModel()->isSelected(target))
            selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
        // The current row is set just when there is none, so showing a choice does not pull the
        // keyboard's place away; NoUpdate leaves the selection alone.
        if (!currentIndex().isValid())
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    }
    // Put back to its earlier value rather than to false, so a nested call does not lift the guard
    // of the outer one.
    m_showing = before;
}

void CardListView::setModel(QAbstractItemModel* model) {
    // First, because the base class makes the selection model that the connections below need.
    QListView::setModel(model);
    if (!model || !selectionModel())
        return;
    // Every change is laid out later: the place is taken while the rows are still where the
    // person saw them.
    auto hold = [this] { holdPlace(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, hold);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, hold);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    // This signal comes after the change, but the rows still stand where the last layout put them,
    // so their places can still be read.
    connect(model, &QAbstractItemModel::dataChanged, this, hold);
    // A selection the view did not make itself (a click, the arrow keys, assistive technology)
    // chooses the card; one the person took away goes back to the chosen card.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // Clearing a selection arrives here with nothing selected and is not reported as a
                // choice.
                if (m_showing || selected.indexes().isEmpty())
                    return;
                if (m_onChoose)
                    m_onChoose(selected.indexes().front().row());
            });
}

// Builds the option as actionUnder does, so keyboard, pointer and callers from outside get the
// same rectangles. A row out of range has no controls.
RowControls CardListView::controlsOf(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    auto index = model()->index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->controls(option, index);
}

// Acts if the row offers this action at this moment and both the control and the list are enabled;
// otherwise nothing happens.
void CardListView::pressControl(int row, int action) {
    for (const auto& [rect, control] : controlsOf(row))
        if (control.action == action && control.enabled && isEnabled() && m_onAction)
            return m_onAction(row, action);
}

std::optional<int> CardListView::focusedControl() const { return m_focusedControl; }

// The choice is reported through the selection handler, so choosing a row that is already selected
// does not call onChoose.
void CardListView::choose(int row) {
    if (!model() || !selectionModel() || row < 0 || row >= model()->rowCount())
        return;
    auto index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

QRect CardListView::rowRect(int row) const {
    return model() && row >= 0 && row < model()->rowCount() ? visualRect(model()->index(row, 0)) : QRect();
}

bool CardListView::rowShows(int row) const {
    auto rect = rowRect(row);
    // The visible region is also clipped by the widgets around the list, so this holds when the
    // page does the scrolling. A row out of range gives an invalid rectangle and so false.
    return rect.isValid() && viewport()->visibleRegion().intersects(rect);
}

QSize CardListView::sizeHint() const {
    auto hint = QListView::sizeHint();
    if (m_scrolling == Scrolling::byPage)
        hint.setHeight(m_contentHeight + 2 * frameWidth());
    return hint;
}

// The same height as the size hint, so a layout short of room cannot squeeze a list that has no
// scroll bar of its own.
QSize CardListView::minimumSizeHint() const {
    auto hint = QListView::minimumSizeHint();
    if (m_scrolling == Scrolling::byPage)
        hint.setHeight(m_contentHeight + 2 * frameWidth());
    return hint;
}

// No model counts as measured, so the idle timer is not started for it.
bool CardListView::allMeasured() const {
    if (!model())
        return true;
    for (int row = 0; row < model()->rowCount(); ++row)
        if (!m_delegate->isMeasured(model()->index(row, 0)))
            return false;
    return true;
}

int CardListView::rowOfId(const QString& id) const {
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        if (idOf(model()->index(row, 0)) == id)
            return row;
    return -1;
}

// Notes the ids of the rows from the top of the sight on, with their distance from the viewport's
// top. Several are noted because the first may be removed: with row 20 at the top, rows 20 to 27
// are kept. A list scrolled by its page has no place of its own to hold.
std::optional<CardListView::Place> CardListView::placeNow() const {
    // A list at its top stays at its top: what comes above shows.
    if (m_scrolling != Scrolling::itself || !model() || verticalScrollBar()->value() <= 0)
        return std::nullopt;
    auto top = indexAt(QPoint(viewport()->width() / 2, 0));
    if (!top.isValid())
        return std::nullopt;
    Place place;
    for (int row = top.row(); row < model()->rowCount() && row < top.row() + placeRows; ++row) {
        auto index = model()->index(row, 0);
        place.rows.emplace_back(idOf(index), visualRect(index).top());
    }
    return place;
}

// The first place noted stands until the next layout uses it. Several changes can come before one
// layout, and a later reading could find the ids already shifted against the old positions.
void CardListView::holdPlace() {
    if (!m_heldPlace)
        m_heldPlace = placeNow();
}

// The first noted row that still exists decides. If its top was at -10 and is now at 110, the bar
// moves on by 120 and the row is back at -10. If none is left, the scroll value stays as it is.
void CardListView::restorePlace(const Place& place) {
    for (const auto& [id, top] : place.rows) {
        int row = rowOfId(id);
        if (row < 0)
            continue;
        auto* bar = verticalScrollBar();
        bar->setValue(bar->value() + visualRect(model()->index(row, 0)).top() - top);
        return;
    }
}

// Runs before the layout, so that the rows about to be seen are placed by true heights and
// restorePlace lands exactly.
void CardListView::measureInSight(const std::optional<Place>& place) {
    if (!model() || model()->rowCount() == 0)
        return;
    int first = 0;
    int sight = viewport()->height();
    if (place) {
        // placeNow notes at least one row, so front is there to read. If that row is gone, rowOfId
        // gives -1 and measuring begins at row 0.
        first = std::max(0, rowOfId(place->rows.front().first));
    } else if (m_scrolling == Scrolling::byPage) {
        // The page shows a part of the list, at most a window of it; hidden, its first window.
        auto shown = viewport()->visibleRegion().boundingRect();
        auto top = indexAt(QPoint(viewport()->width() / 2, shown.top()));
        first = top.isValid() ? top.row() : 0;
        // Such a viewport is as tall as the whole list; using its height would measure every row
        // in one go.
        sight = window()->height();
    }
    // A row above too, and a screen past the sight, for the first turn of the wheel.
    int reach = 0;
    // From row 20 with a sight of 600 and rows 100 high, this covers rows 19 to 30, twelve rows
    // for a reach of 1200.
    for (int row = std::max(0, first - 1); row < model()->rowCount() && reach < 2 * sight; ++row) {
        auto index = model()->index(row, 0);
        if (!m_delegate->isMeasured(index))
            m_delegate->measure(index);
        reach += m_delegate->rowHeight(index);
    }
}

void CardListView::measureSome() {
    if (!model())
        return;
    QElapsedTimer spent;
    spent.start();
    bool measured = false;
    // Both passes share one clock. Time is checked between rows, so a single slow row can run past
    // the budget.
    auto some = [&](int from, int to) {
        for (int row = from; row < to && spent.elapsed() < measuringBudgetMs; ++row) {
            auto index = model()->index(row, 0);
            if (m_delegate->isMeasured(index))
                continue;
            m_delegate->measure(index);
            measured = true;
        }
    };
    auto shown = viewport()->visibleRegion().boundingRect();
    auto top = indexAt(QPoint(viewport()->width() / 2, shown.top()));
    // The 16 rows from the top of the sight go first, as they are the likeliest to be seen next;
    // then the rest in order.
    if (top.isValid())
        some(top.row(), std::min(model()->rowCount(), top.row() + placeRows * 2));
    some(0, model()->rowCount());
    // Without new heights a layout would change nothing, and skipping it ends the cycle of timer
    // and layout.
    if (!measured)
        return;
    // True heights replace estimates above the sight as well, which would push the visible rows
    // about if their place were not held.
    holdPlace();
    scheduleDelayedItemsLayout();
}

void CardListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // Before the list view's own handling, which lets go of the layout.
    holdPlace();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void CardListView::doItemsLayout() {
    // A held place goes first: it was read before the rows changed, while placeNow would read new
    // rows at old positions.
    auto place = m_heldPlace ? m_heldPlace : placeNow();
    m_heldPlace.reset();
    // The order matters: measure, lay out with those heights, then scroll, since restorePlace
    // reads the new positions.
    measureInSight(place);
    QListView::doItemsLayout();
    if (place)
        restorePlace(*place);
    if (model()) {
        // Heights of rows gone are let go once they are many.
        QSet<QString> listed;
        // The slack avoids a sweep at each small removal: with 100 rows listed, heights are let go
        // once more than 264 are kept.
        if (m_delegate->keptHeights() > 2 * model()->rowCount() + 64) {
            for (int row = 0; row < model()->rowCount(); ++row)
                listed.insert(idOf(model()->index(row, 0)));
            m_delegate->keepHeightsOf(listed);
        }
    }
    if (!allMeasured())
        m_measuring->start();
}

void CardListView::paintEvent(QPaintEvent* event) {
    if (!model())
        return QListView::paintEvent(event);
    // Rows come into sight before the idle measuring reached them: measured now, and laid out
    // again at once after this frame.
    bool measured = false;
    auto top = indexAt(QPoint(viewport()->width() / 2, event->rect().top()));
    // With no row at the top of the painted area, the loop starts at the end and does nothing.
    for (int row = top.isValid() ? top.row() : model()->rowCount(); row < model()->rowCount(); ++row) {
        auto index = model()->index(row, 0);
        if (visualRect(index).top() > event->rect().bottom())
            break;
        if (!m_delegate->isMeasured(index)) {
            m_delegate->measure(index);
            measured = true;
        }
    }
    if (measured) {
        holdPlace();
        // Delayed, since a layout now would move rows in the middle of their painting; this frame
        // still uses the old positions.
        scheduleDelayedItemsLayout();
    }
    QListView::paintEvent(event);
}

// Carries the height of the laid-out rows into the size hints of a list that its page scrolls.
void CardListView::updateGeometries() {
    QListView::updateGeometries();
    if (m_scrolling != Scrolling::byPage)
        return;
    // The rows measured so far; a batch that measures more makes the list, and its page, taller.
    int height = contentsSize().height();
    // Comparing first keeps this from going round: updateGeometry can resize the list, which
    // brings control back here.
    if (height != m_contentHeight) {
        m_contentHeight = height;
        updateGeometry();
    }
}

// The nearest scroll area that holds this list within its scrolled widget, or null when there is
// none.
QScrollArea* CardListView::page() const {
    for (auto* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->widget() && area->widget()->isAncestorOf(this))
            return area;
    return nullptr;
}

void CardListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (m_scrolling == Scrolling::itself)
        return QListView::scrollTo(index, hint);
    auto* area = page();
    if (!area || !index.isValid())
        return;
    QRect rect = visualRect(index);
    QPoint centre = viewport()->mapTo(area->widget(), rect.center());
    // The margin is taken from the row's centre: a row 100 high asks for 58 above and below, which
    // is the whole row and 8 more. The hint has no effect here.
    area->ensureVisible(centre.x(), centre.y(), 0, rect.height() / 2 + 8);
}

void CardListView::resizeEvent(QResizeEvent* event) {
    // Before the base class, so a layout it starts already asks for heights at the new width.
    m_delegate->setListWidth(viewport()->width());
    QListView::resizeEvent(event);
    // Heights follow the width (wrapped lines): lay the rows out again.
    scheduleDelayedItemsLayout();
}

// Keeps the view's and the delegate's idea of the focused control in step. The delegate also gets
// the row, as a persistent index that follows the card when rows move.
void CardListView::setFocusedControl(std::optional<int> action) {
    if (action == m_focusedControl)
        return;
    m_focusedControl = action;
    auto current = currentIndex();
    m_delegate->setFocusedControl(action && current.isValid() ? std::optional(std::make_pair(QPersistentModelIndex(current), *action))
                                                               : std::nullopt);
    if (current.isValid())
        viewport()->update(visualRect(current));
    AccessibleCardList::focusMoved(*this);
}

// Steps through the enabled controls of the current row and returns false when there is no further
// one, so Tab can leave the list. With two controls, forward goes from the row to the first, the
// second, then false; backward goes from the second to the first, then to the row itself if
// wrapToRow is set.
bool CardListView::moveControlFocus(bool forward, bool wrapToRow) {
    auto current = currentIndex();
    if (!current.isValid())
        return false;
    std::vector<int> order;
    for (const auto& [rect, control] : controlsOf(current.row()))
        if (control.enabled)
            order.push_back(control.action);
    // The focused control may have gone or been disabled since; it is then not found, and forward
    // starts at the first control while backward returns to the row.
    auto at = m_focusedControl ? std::find(order.begin(), order.end(), *m_focusedControl) : order.end();
    if (forward) {
        auto next = at == order.end() ? order.begin() : at + 1;
        if (next == order.end())
            return false;
        setFocusedControl(*next);
    } else {
        if (!m_focusedControl)
            return false;
        if (at == order.begin() || at == order.end()) {
            if (!wrapToRow)
                return false;
            setFocusedControl(std::nullopt);
        } else {
            setFocusedControl(*(at - 1));
        }
    }
    FocusRing::markKeyboardMove(*this);
    return true;
}

bool CardListView::focusNextPrevChild(bool next) {
    // Tab goes from the current row to its controls, then on out of the list; Shift+Tab back.
    if (hasFocus() && moveControlFocus(next, true))
        return true;
    // Nothing further in the row: the control is let go before focus leaves, so coming back starts
    // at the row.
    setFocusedControl(std::nullopt);
    return QListView::focusNextPrevChild(next);
}

void CardListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    // Other reasons, such as another window or a menu taking focus, leave the control focused for
    // the return.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        setFocusedControl(std::nullopt);
}

void CardListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    // Another row: its controls start unfocused.
    if (current != previous) {
        m_focusedControl.reset();
        m_delegate->setFocusedControl(std::nullopt);
    }
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // A focused control takes the key before the card does. The event is accepted even when there
    // is nothing to press, so the base class does not act on it too.
    if (plain(*event) && press) {
        if (m_focusedControl && currentIndex().isValid())
            pressControl(currentIndex().row(), *m_focusedControl);
        else if (currentIndex().isValid() && m_onChoose)
            m_onChoose(currentIndex().row());
        event->accept();
        return;
    }
    if (plain(*event) && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // The result is dropped: at the last control the arrow key stays put instead of leaving
        // the list.
        moveControlFocus(event->key() == Qt::Key_Right, true);
        event->accept();
        return;
    }
    auto before = currentIndex();
    QListView::keyPressEvent(event);
    // Marked when the current row really moved, so a key without effect does not count as a
    // keyboard move.
    if (currentIndex() != before)
        FocusRing::markKeyboardMove(*this);
}

// The index is persistent because the press is remembered until the release, and rows may be
// inserted or removed in between.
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
            // A disabled button takes the click as well, so pressing it does not choose the card
            // underneath.
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
    auto index = indexAt(event->position().toPoint());
    // Also reports a click on the card already selected, which changes no selection. A click that
    // does change it reaches onChoose twice, through the selection handler and here, so the
    // callback must bear a repeated row.
    if (event->button() == Qt::LeftButton && index.isValid() && m_onChoose)
        m_onChoose(index.row());
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed) {
        // Copied and cleared before the callback, so that whatever onAction sets off finds no
        // press under way.
        auto pressed = *m_pressed;
        m_pressed.reset();
        m_delegate->setPressed(std::nullopt);
        if (pressed.first.isValid())
            viewport()->update(visualRect(pressed.first));
        auto under = actionUnder(event->position().toPoint());
        // The release must land on the same enabled control of the same card; sliding off cancels.
        // If the pressed row was removed, its index is invalid and matches nothing.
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
    // While a button is held, moves are kept from the base class, which would otherwise take them
    // for dragging over the rows.
    if (m_pressed) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

}
