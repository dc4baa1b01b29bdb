/*
 * Gives assistive technology an object for each painted row of a CardListView and for each control
 * in a row, though none of them is a widget. The list creates these objects when asked, registers
 * them with Qt and keeps them in m_kept by card id and action. The objects store no row or
 * rectangle: they look up their row through the list's id map and ask the view for the rest each
 * time. When the model changes, the map is marked stale and prune() deletes the objects whose row
 * or control is gone. Focus changes are announced through focusMoved(), and presses go back to the
 * view.
 */
#include "TessarontKit/screens/controls/AccessibleCardList.h"

#include "TessarontKit/screens/controls/CardListModel.h"
#include "TessarontKit/screens/controls/CardListView.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

namespace tessaront {

namespace {

// Asks Qt for the view's accessible object, which is created on first use. The cast back relies on
// that object having come from cardListFactory, so install() has to run before the first query.
AccessibleCardList* listOf(CardListView* view) {
    if (!view)
        return nullptr;
    auto* found = QAccessible::queryAccessibleInterface(view);
    return found && found->tableInterface() ? static_cast<AccessibleCardList*>(found->tableInterface()) : nullptr;
}

// The view gives its rectangles relative to the viewport, while accessibility clients expect
// screen positions; the size is the same in both.
QRect onScreen(const CardListView& view, const QRect& rect) {
    return QRect(view.viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// One row of the list, found again by its id at every question.
class AccessibleCard : public QAccessibleInterface {
public:
    // Holds the view weakly and the row by id: a client may keep this object after the view is
    // gone or the rows have moved.
    AccessibleCard(CardListView* view, QString id) : m_view(view), m_id(std::move(id)) {}

    bool isValid() const override { return row() >= 0; }
    // A painted row has no QObject behind it, so Qt cannot tie this object's life to one. The list
    // therefore registers and deletes it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr; }

    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface* child(int index) const override {
        auto all = controls();
        auto* list = listOf(m_view);
        if (!list || index < 0 || index >= int(all.size()))
            return nullptr;
        // Hands out the object the list keeps for this action, the same one at each call.
        // indexOfChild() depends on that, as it compares pointers.
        return list->control(m_id, all[std::size_t(index)].second.action);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (auto* each = child(i); each && each->rect().contains(x, y))
                return each;
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override {
        auto index = modelIndex();
        if (!index.isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            // The row's accessible text goes first; a model that gives none is read out by its
            // display text.
            auto named = index.data(Qt::AccessibleTextRole).toString();
            return named.isEmpty() ? index.data(Qt::DisplayRole).toString() : named;
        }
        case QAccessible::Description: return index.data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_view ? onScreen(*m_view, m_view->rowRect(row())) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        int at = row();
        if (!m_view || at < 0) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isRowSelected(at, {});
        // When the focus is on a control inside the row, that control reports it and the row does
        // not, so the two never claim it together.
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == at && !m_view->focusedControl();
        state.disabled = !m_view->isEnabled();
        // A row scrolled out of view stays a valid child that can be reached and read; it is
        // merely marked as not on screen.
        if (!m_view->rowShows(at)) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    int row() const {
        auto* list = listOf(m_view);
        return list ? list->rowOf(m_id) : -1;
    }
    QModelIndex modelIndex() const {
        int at = row();
        // m_view needs no check here: without a view listOf() gives null and row() is -1.
        return at >= 0 ? m_view->model()->index(at, 0) : QModelIndex();
    }
    RowControls controls() const { return m_view ? m_view->controlsOf(row()) : RowControls(); }

private:
    QPointer<CardListView> m_view;
    QString m_id;
};

// One painted control of a row: a button, or a menu button when it opens a menu.
class AccessibleCardControl : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The action number identifies the control within its row, not its position, so the object
    // stays right when another control before it disappears.
    AccessibleCardControl(CardListView* view, QString id, int action) : m_view(view), m_id(std::move(id)), m_action(action) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return found().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        auto* list = listOf(m_view);
        return list ? list->card(m_id) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        auto control = found();
        return control && kind == QAccessible::Name ? control->second.name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        auto control = found();
        return control && m_view ? onScreen(*m_view, control->first) : QRect();
    }
    // A control that is gone still answers, as a plain button; state() is where it reports itself
    // invalid.
    QAccessible::Role role() const override {
        auto control = found();
        return control && control->second.opensMenu ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        auto control = found();
        if (!control) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        // found() has a value just when the view exists, so m_view can be used from here on
        // without a check.
        state.disabled = !control->second.enabled || !m_view->isEnabled();
        state.hasPopup = control->second.opensMenu;
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == row() &&
                        m_view->focusedControl() == std::optional<int>(m_action);
        if (!m_view->rowShows(row())) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // The row is looked up at the moment of the press, so a press after the list was reordered
        // still reaches the card the client meant.
        if (name == pressAction() && m_view)
            m_view->pressControl(row(), m_action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int row() const {
        auto* list = listOf(m_view);
        return list ? list->rowOf(m_id) : -1;
    }
    // Asks the view afresh each time, so a control's name, place and enabled state are those of
    // now. Nothing is returned once the view, the row or the control is gone, and the methods
    // above turn that into empty answers.
    std::optional<std::pair<QRect, CardAction>> found() const {
        if (!m_view)
            return std::nullopt;
        for (const auto& each : m_view->controlsOf(row()))
            if (each.second.action == m_action)
                return each;
        return std::nullopt;
    }

    QPointer<CardListView> m_view;
    QString m_id;
    int m_action;
};

QAccessibleInterface* cardListFactory(const QString& className, QObject* object) {
    // A CardListView has no meta-object of its own: it is asked for as a QListView.
    if (className != QLatin1String("QListView"))
        return nullptr;
    // Other list views arrive under the same class name. For those the cast fails, and the null
    // returned leaves them to Qt's other factories.
    auto* view = dynamic_cast<CardListView*>(object);
    return view ? new AccessibleCardList(view) : nullptr;
}

}

AccessibleCardList::AccessibleCardList(CardListView* view) : QAccessibleWidget(view, QAccessible::List) {}

// Nothing else deletes the registered rows and controls, since they have no QObject to go with.
// Without this they would stay in Qt's registry after the list is gone.
AccessibleCardList::~AccessibleCardList() {
    for (const auto& kept : std::as_const(m_kept)) {
        for (const auto& [action, id] : kept.controls)
            QAccessible::deleteAccessibleInterface(id);
        if (kept.card)
            QAccessible::deleteAccessibleInterface(kept.card);
    }
}

void AccessibleCardList::install() { QAccessible::installFactory(&cardListFactory); }

void AccessibleCardList::focusMoved(CardListView& view) {
    // Without a client listening nothing is looked up, so no accessible objects are created just
    // for moving through the list.
    if (!QAccessible::isActive() || !view.hasFocus())
        return;
    auto* list = listOf(&view);
    auto current = view.currentIndex();
    if (!list || !current.isValid())
        return;
    auto id = list->idOf(current.row());
    auto control = view.focusedControl();
    QAccessibleInterface* focused = control ? list->control(id, *control) : list->card(id);
    if (!focused)
        return;
    // The event names the row or the control itself rather than the view, so the client reads out
    // what was reached and not the list as a whole.
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

CardListView* AccessibleCardList::view() const { return static_cast<CardListView*>(widget()); }

void* AccessibleCardList::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleCardList::rowCount() const { return view()->model() ? view()->model()->rowCount() : 0; }

int AccessibleCardList::childCount() const { return rowCount(); }

QString AccessibleCardList::idOf(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    // In a model without ids, row 3 is known as "#3". Such an object belongs to the position, not
    // to the card, and after a reordering speaks for whatever is then at row 3.
    auto id = view()->model()->index(row, 0).data(cardIdRole).toString();
    // A model without ids keeps its objects by row.
    return id.isEmpty() ? QStringLiteral("#%1").arg(row) : id;
}

int AccessibleCardList::rowOf(const QString& id) const {
    // The map is built on the first question after a change and then reused, so asking about each
    // of a thousand rows costs one pass over the model and not a thousand. If two rows share an
    // id, the later one is found.
    if (!m_rowsKnown) {
        m_rows.clear();
        for (int row = 0; row < rowCount(); ++row)
            m_rows.insert(idOf(row), row);
        m_rowsKnown = true;
    }
    auto found = m_rows.constFind(id);
    if (found == m_rows.constEnd())
        return -1;
    // A change the model told nobody of (a row's data): checked before it is trusted.
    if (idOf(*found) != id) {
        // The retry runs at most once more: the new map is filled by the same idOf() that the
        // check uses, so the id is either missing or at its true row.
        m_rowsKnown = false;
        return rowOf(id);
    }
    return *found;
}

QAccessibleInterface* AccessibleCardList::card(const QString& id) const {
    // idOf() gives an empty id for a row out of range, so child(12) in a list of ten rows ends
    // here with null.
    if (id.isEmpty() || rowOf(id) < 0)
        return nullptr;
    auto& kept = m_kept[id];
    // Zero means not registered yet. The object is made once and then handed out again, so clients
    // see one identity for a row as long as its id stays in the model.
    if (!kept.card)
        kept.card = QAccessible::registerAccessibleInterface(new AccessibleCard(view(), id));
    return QAccessible::accessibleInterface(kept.card);
}

QAccessibleInterface* AccessibleCardList::control(const QString& id, int action) const {
    // Also creates the row's entry, so a control is not kept without the row it belongs to.
    // Whether the row has such a control now is not asked here; the object itself answers that
    // through isValid().
    if (!card(id))
        return nullptr;
    auto& kept = m_kept[id];
    auto found = kept.controls.find(action);
    if (found == kept.controls.end())
        found = kept.controls.emplace(action, QAccessible::registerAccessibleInterface(
                                                  new AccessibleCardControl(view(), id, action)))
                    .first;
    return QAccessible::accessibleInterface(found->second);
}

QAccessibleInterface* AccessibleCardList::child(int index) const { return card(idOf(index)); }

int AccessibleCardList::indexOfChild(const QAccessibleInterface* child) const {
    auto* card = dynamic_cast<const AccessibleCard*>(child);
    // The parent is compared because a card of another list has the right type too, and its row
    // number would mean nothing here.
    return card && card->parent() == this ? card->row() : -1;
}

QAccessibleInterface* AccessibleCardList::childAt(int x, int y) const {
    // The client gives a screen position and indexAt() expects one within the viewport, the
    // reverse of onScreen().
    auto point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    auto index = view()->indexAt(point);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* AccessibleCardList::focusChild() const {
    auto current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    auto id = idOf(current.row());
    auto control = view()->focusedControl();
    // Makes the same choice as focusMoved(), so a client that asks for the focus gets the object
    // that was announced to it.
    return control ? this->control(id, *control) : card(id);
}

QAccessibleInterface* AccessibleCardList::cellAt(int row, int column) const {
    // The list is a table of one column, so a cell and its row are the same object.
    return column == 0 ? child(row) : nullptr;
}

QList<int> AccessibleCardList::selectedRows() const {
    QList<int> rows;
    if (auto* selection = view()->selectionModel())
        for (const auto& index : selection->selectedRows())
            rows.append(index.row());
    return rows;
}

int AccessibleCardList::selectedRowCount() const { return int(selectedRows().size()); }
int AccessibleCardList::selectedCellCount() const { return selectedRowCount(); }

QList<QAccessibleInterface*> AccessibleCardList::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows())
        if (auto* cell = child(row))
            cells.append(cell);
    return cells;
}

bool AccessibleCardList::isRowSelected(int row) const {
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
}

bool AccessibleCardList::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    // Goes through the view and not straight to the selection model, so the view's own handling of
    // a choice takes part.
    view()->choose(row);
    return true;
}

void AccessibleCardList::modelChange(QAccessibleTableModelChangeEvent*) {
    // Marked before pruning, so that prune() judges by a map built from the rows as they are now.
    // The kind of change is not looked at; each one starts a new map.
    m_rowsKnown = false;
    prune();
}

// Both loops erase while they iterate: they go on from the iterator erase() returns and advance by
// themselves just when an entry stays.
void AccessibleCardList::prune() {
    for (auto kept = m_kept.begin(); kept != m_kept.end();) {
        bool stays = rowOf(kept.key()) >= 0;
        if (stays) {
            // A control the row no longer has (Approve of an answered card) goes on its own.
            auto now = view()->controlsOf(rowOf(kept.key()));
            for (auto control = kept->controls.begin(); control != kept->controls.end();) {
                bool has = std::any_of(now.begin(), now.end(), [&](const auto& each) { return each.second.action == control->first; });
                if (has) {
                    ++control;
                    continue;
                }
                // Deleted in Qt's registry before the entry is erased, because the entry holds the
                // only copy of the id kept here.
                QAccessible::deleteAccessibleInterface(control->second);
                control = kept->controls.erase(control);
            }
            ++kept;
            continue;
        }
        // With the row gone its controls go too, even those the card had until the end.
        for (const auto& [action, id] : kept->controls)
            QAccessible::deleteAccessibleInterface(id);
        if (kept->card)
            QAccessible::deleteAccessibleInterface(kept->card);
        kept = m_kept.erase(kept);
    }
}

}
