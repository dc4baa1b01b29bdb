// CardListView: a long list of cards drawn by a delegate instead of a widget per card, so a list
// of thousands scrolls and reloads at once. Up and Down move the current card (and choose it),
// Return and a click choose it, and a card's painted buttons take clicks of their own. The
// cards are read by assistive technology as the items of one list, by the model's accessible
// text and description.
#pragma once

#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace tessaront {

// A painted button of a card: which action it stands for and whether it takes clicks now.
struct CardAction {
    int action = 0;
    bool enabled = true;
};

// Draws the cards of a CardListView: the rounded surface with its border, the focus ring of the
// current card, and the content from a subclass, inside the list's margins.
class CardDelegate : public QStyledItemDelegate {
public:
    struct Margins {
        int sides = 24; // between the list's edges and a card
        int gap = 16;   // between two cards
        int top = 0;    // above the first card
    };

    explicit CardDelegate(Margins margins, QObject* parent = nullptr);

    // The width the cards are laid out at (the list's viewport), told by the view.
    void setListWidth(int width);
    int listWidth() const { return m_listWidth; }
    // The card's own rectangle within the item's.
    QRect cardRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The painted button under point (in the view's coordinates) of the card at index, if any.
    std::optional<CardAction> actionAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;
    // The button being pressed (drawn pressed), set by the view.
    void setPressed(std::optional<std::pair<QPersistentModelIndex, int>> pressed) { m_pressed = std::move(pressed); }
    bool isPressed(const QModelIndex& index, int action) const;

protected:
    // The content's height for a card as wide as width.
    virtual int contentHeight(const QModelIndex& index, int width) const = 0;
    // Whether the card is drawn as the chosen one (its border in the text colour).
    virtual bool chosen(const QModelIndex& index) const = 0;
    // Draws the content into card (the card's rectangle).
    virtual void paintContent(QPainter& painter, const QRect& card, const QModelIndex& index) const = 0;
    // The painted buttons of the card at their rectangles within card.
    virtual std::vector<std::pair<QRect, CardAction>> actions(const QRect& card, const QModelIndex& index) const = 0;

private:
    Margins m_margins;
    int m_listWidth = 440;
    std::optional<std::pair<QPersistentModelIndex, int>> m_pressed;
};

class CardListView : public QListView {
public:
    // onChoose: the person chose the card at row (a click, Return, the arrow keys or assistive
    // technology's selection). onAction: a painted button of the card at row was clicked.
    CardListView(CardDelegate* delegate, std::function<void(int row)> onChoose,
                 std::function<void(int row, int action)> onAction, QWidget* parent = nullptr);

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::optional<std::pair<QPersistentModelIndex, CardAction>> actionUnder(QPoint point) const;

    CardDelegate* m_delegate;
    std::function<void(int)> m_onChoose;
    std::function<void(int, int)> m_onAction;
    std::optional<std::pair<QPersistentModelIndex, int>> m_pressed;
    bool m_showing = false;
};

}
