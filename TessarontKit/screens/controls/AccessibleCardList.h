// AccessibleCardList: what assistive technology sees of a CardListView: a list whose items are its
// rows (named by the model's accessible text, described by its description, selectable, the
// current one focused), each row holding its painted controls as buttons that are named,
// focusable, pressable and disabled while the row takes no presses. A row keeps its object while
// the list keeps the row's id, so what a reader holds survives a reload; the objects of rows that
// are gone are let go at the model's next change.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

#include <map>

namespace tessaront {

class CardListView;

class AccessibleCardList : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleCardList(CardListView* view);
    ~AccessibleCardList() override;

    // Makes every CardListView use this interface; any number of times.
    static void install();
    // Tells assistive technology where the keyboard focus is in view now (a control or the row).
    static void focusMoved(CardListView& view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The table of one column that AT-SPI selects rows through.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    CardListView* view() const;
    // The row that holds the card with this id now; -1 when the list holds none.
    int rowOf(const QString& id) const;
    // The interface of a row's control, made once per row and action.
    QAccessibleInterface* control(const QString& id, int action) const;
    QAccessibleInterface* card(const QString& id) const;

private:
    QString idOf(int row) const;
    // Lets go of the objects of rows and controls the list no longer holds.
    void prune();

    struct Kept {
        QAccessible::Id card = 0;
        std::map<int, QAccessible::Id> controls; // by action
    };
    mutable QHash<QString, Kept> m_kept; // by the row's id
    mutable QHash<QString, int> m_rows;  // each id's row, made again after a change
    mutable bool m_rowsKnown = false;
};

}
