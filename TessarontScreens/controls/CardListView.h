// CardListView: a long list of rows drawn by a delegate instead of a widget per row, so a list
// of thousands scrolls and reloads at once: the inbox's cards, the Connections tab's tools. A row
// is measured once and keeps its height while its shape and the list's width stay; rows not
// measured yet count with an estimate and are measured a few at a time while the event loop is
// idle, those in sight first, so no change lays out more than the rows it brought. The person's
// place is held to the row at the top of the list's sight when rows above it come, go or change
// height. Up and Down move the current row (and choose it), Return and a click choose it. The controls painted
// on a row (a card's Approve, a tool's mode menu) are controls all the same: a click presses
// one, Tab and Left and Right move the keyboard focus along the current row's controls, Space and
// Return press the focused one, and assistive technology reads the rows as the items of one list
// and each control as a button of its row, named and pressable (AccessibleCardList). A list that
// its page scrolls is as tall as its rows and brings the current row into the page's sight.
#pragma once

#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QScrollArea;
class QTimer;

namespace tessaront {

// A control painted on a row: which action it stands for, the words assistive technology reads
// for it, whether it takes presses now, and whether pressing it opens a menu.
struct CardAction {
    int action = 0;
    bool enabled = true;
    QString name;
    bool opensMenu = false;
    // Shown when the pointer rests on the control; empty: the row's own tooltip shows.
    QString toolTip;
};

// A row's controls at their places, in the view's coordinates.
using RowControls = std::vector<std::pair<QRect, CardAction>>;

// Draws the rows of a CardListView and places their controls. The view tells it the width its
// rows are laid out at, the control being pressed and the one with the keyboard focus.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setListWidth(int width) { m_listWidth = width; }
    int listWidth() const { return m_listWidth; }

    // The controls of the row at index, whose item rectangle is option.rect.
    virtual RowControls controls(const QStyleOptionViewItem& option, const QModelIndex& index) const = 0;
    // The control under point (in the view's coordinates) of the row at index, if any.
    std::optional<CardAction> actionAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;
    // A control's own tooltip over the control, else the row's.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    void setPressed(std::optional<std::pair<QPersistentModelIndex, int>> pressed) { m_pressed = std::move(pressed); }
    bool isPressed(const QModelIndex& index, int action) const;
    void setFocusedControl(std::optional<std::pair<QPersistentModelIndex, int>> focused) { m_focused = std::move(focused); }
    // The action of the control of index that has the keyboard focus and shows its ring now.
    std::optional<int> focusedControl(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The row's height at the list's width: measured, or the estimate until it is.
    int rowHeight(const QModelIndex& index) const;
    bool isMeasured(const QModelIndex& index) const;
    // Measures the row and keeps its height by its id (cardIdRole) and shape (cardShapeRole).
    void measure(const QModelIndex& index) const;
    // How many rows were measured so far, kept heights not counted again (the benchmarks read it).
    std::size_t measurements() const { return m_measurements; }
    // Lets go of the heights of rows whose ids are not in keep.
    void keepHeightsOf(const QSet<QString>& keep);
    qsizetype keptHeights() const { return m_heights.size(); }

protected:
    // The row's exact height for a list as wide as width: its text laid out.
    virtual int measureRow(const QModelIndex& index, int width) const = 0;
    // A row's height before any row of the list was measured.
    virtual int firstEstimate() const { return 120; }
    // Draws the focus ring of the row's focused control, if it shows one.
    void paintControlFocus(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           double radius) const;

private:
    struct Height {
        qulonglong shape = 0;
        int width = 0;
        int height = 0;
    };

    int m_listWidth = 440;
    std::optional<std::pair<QPersistentModelIndex, int>> m_pressed;
    std::optional<std::pair<QPersistentModelIndex, int>> m_focused;
    mutable QHash<QString, Height> m_heights;
    mutable std::size_t m_measurements = 0;
    mutable long long m_measuredTotal = 0; // of the last rows measured, for the estimate
    mutable int m_measuredRows = 0;
};

// Draws rows as cards: the rounded surface with its border, the focus ring of the current card
// (or of its focused control), and the content from a subclass, inside the list's margins.
class CardDelegate : public RowDelegate {
public:
    struct Margins {
        int sides = 24; // between the list's edges and a card
        int gap = 16;   // between two cards
        int top = 0;    // above the first card
    };

    explicit CardDelegate(Margins margins, QObject* parent = nullptr);

    // The card's own rectangle within the item's.
    QRect cardRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    RowControls controls(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    int measureRow(const QModelIndex& index, int width) const override;
    // The content's height for a card as wide as width.
    virtual int contentHeight(const QModelIndex& index, int width) const = 0;
    // Whether the card is drawn as the chosen one (its border in the text colour).
    virtual bool chosen(const QModelIndex& index) const = 0;
    // Draws the content into card (the card's rectangle).
    virtual void paintContent(QPainter& painter, const QRect& card, const QModelIndex& index) const = 0;
    // The painted buttons of the card at their rectangles within card.
    virtual RowControls actions(const QRect& card, const QModelIndex& index) const = 0;

private:
    Margins m_margins;
};

class CardListView : public QListView {
public:
    // Who scrolls the list: the list itself, or the page it lies on.
    enum class Scrolling { itself, byPage };

    // onChoose: the person chose the row (a click, Return, the arrow keys or assistive
    // technology's selection). onAction: a control of the row was pressed.
    CardListView(RowDelegate* delegate, std::function<void(int row)> onChoose,
                 std::function<void(int row, int action)> onAction, QWidget* parent = nullptr,
                 Scrolling scrolling = Scrolling::itself);

    // Marks row as the chosen one (none: no row) without telling onChoose.
    void showChosen(std::optional<int> row);

    // Runs change (a new list into the model) without taking what the view does meanwhile (a
    // current card moving off a removed row) for the person's choice.
    template <typename Change>
    void quietly(Change&& change) {
        bool before = m_showing;
        m_showing = true;
        change();
        m_showing = before;
    }

    void setModel(QAbstractItemModel* model) override;

    // What assistive technology reads and does.
    RowControls controlsOf(int row) const;
    // Presses a control of row, as a click does, when it takes presses now.
    void pressControl(int row, int action);
    // The action of the control with the keyboard focus (it is on the current row), if any.
    std::optional<int> focusedControl() const;
    // Chooses row, as the person's selection does.
    void choose(int row);
    // Where row is, in the view's coordinates, and whether any of it shows now.
    QRect rowRect(int row) const;
    bool rowShows(int row) const;

    // Whether every row is measured (the rest of the rows are measured while the event loop is
    // idle after a change).
    bool allMeasured() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // The person's place: the row at the top of the list's sight, and the rows after it should
    // it go, each with where it begins on screen.
    struct Place {
        std::vector<std::pair<QString, int>> rows; // id, top
    };
    std::optional<Place> placeNow() const;
    // Before a change of the rows or their heights: where the person is, unless a change before
    // it, not laid out yet, took it already.
    void holdPlace();
    void restorePlace(const Place& place);
    // Measures the rows from the place (the top when none) down to a screen past the sight.
    void measureInSight(const std::optional<Place>& place);
    // Measures rows not measured yet for a few milliseconds, those in sight first; lays the list
    // out again when it measured any.
    void measureSome();
    int rowOfId(const QString& id) const;

    std::optional<std::pair<QPersistentModelIndex, CardAction>> actionUnder(QPoint point) const;
    // Moves the keyboard focus to the next (or previous) control of the current row that takes
    // presses; none past the last: the row itself. Whether it moved.
    bool moveControlFocus(bool forward, bool wrapToRow);
    void setFocusedControl(std::optional<int> action);
    QScrollArea* page() const;

    RowDelegate* m_delegate;
    std::function<void(int)> m_onChoose;
    std::function<void(int, int)> m_onAction;
    Scrolling m_scrolling;
    std::optional<std::pair<QPersistentModelIndex, int>> m_pressed;
    std::optional<int> m_focusedControl; // on the current row
    bool m_showing = false;
    int m_contentHeight = 0;
    std::optional<Place> m_heldPlace;
    QTimer* m_measuring;
};

}
