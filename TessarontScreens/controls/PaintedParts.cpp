/*
 * Lets assistive technology walk the painted texts of a row as if each were a child widget.
 * install() registers a factory with Qt; for a widget that is also PaintedParts the factory builds
 * an AccessibleRow, which registers one AccessiblePart for each part. The row reaches its parts
 * through the ids Qt gave them, and a part asks the widget for its text, place and visibility
 * whenever it is questioned. install() must run before Qt first builds a row's interface, since Qt
 * keeps the one it has built.
 */
#include "TessarontScreens/controls/PaintedParts.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tessaront {

namespace {

// PaintedParts is no base of QWidget, so this casts across to the other base of the row's class;
// null for a widget that is not PaintedParts.
PaintedParts* partsOf(QWidget* row) { return dynamic_cast<PaintedParts*>(row); }

// One part of a row, asked of its row at every question.
class AccessiblePart : public QAccessibleInterface {
public:
    AccessiblePart(QWidget* row, int part) : m_row(row), m_part(part) {}

    bool isValid() const override { return m_row; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_row ? m_row->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_row ? QAccessible::queryAccessibleInterface(m_row) : nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        return m_row && kind == QAccessible::Name ? partsOf(m_row)->partText(m_part) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_row)
            return {};
        // The row answers in its own coordinates, while Qt expects screen coordinates: a part at
        // (10, 4) in a row whose corner is at (200, 300) reads at (210, 304), its size unchanged.
        auto shown = partsOf(m_row)->partRect(m_part);
        return QRect(m_row->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return m_row ? partsOf(m_row)->partRole(m_part) : QAccessible::NoRole; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!m_row) {
            state.invalid = true;
            return state;
        }
        // A hidden row hides all its parts, whatever showsPart() answers.
        if (!m_row->isVisible() || !partsOf(m_row)->showsPart(m_part))
            state.invisible = true;
        if (!m_row->isEnabled())
            state.disabled = true;
        return state;
    }

private:
    // Turns null when the widget is destroyed, so a part that is still held then answers as
    // invalid and empty instead of reaching a dead row.
    QPointer<QWidget> m_row;
    int m_part;
};

QAbstractButton* buttonOf(QWidget* row) { return qobject_cast<QAbstractButton*>(row); }

// The row, whose children are its parts in reading order; the parts' objects live as long as the
// row's.
class AccessibleRow : public QAccessibleWidget {
public:
    explicit AccessibleRow(QWidget* row)
        : QAccessibleWidget(row, buttonOf(row) ? QAccessible::Button : QAccessible::Client) {
        // partCount() is read only here, so the number of children is fixed for the life of this
        // object: a count of 3 gives children 0 to 2, and child(3) is null. Registering hands each
        // part to Qt's cache, which owns it from then on.
        for (int i = 0; i < partsOf(row)->partCount(); ++i)
            m_parts.push_back(QAccessible::registerAccessibleInterface(new AccessiblePart(row, i)));
    }
    ~AccessibleRow() override {
        // The parts have no QObject whose end would remove them from the cache, so they are
        // deleted by id here.
        for (auto id : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(m_parts.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? QAccessible::accessibleInterface(m_parts[std::size_t(index)]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < m_parts.size(); ++i)
            if (QAccessible::accessibleInterface(m_parts[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Hidden parts are passed over even when their rectangle holds the point; where shown
        // parts overlap, the first in reading order wins.
        for (int i = 0; i < childCount(); ++i)
            if (auto* each = child(i); each && !each->state().invisible && each->rect().contains(x, y))
                return each;
        return nullptr;
    }

    QAccessible::State state() const override {
        auto state = QAccessibleWidget::state();
        if (auto* button = buttonOf(widget()))
            state.pressed = button->isDown();
        return state;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (buttonOf(widget()) && widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (auto* button = buttonOf(widget()); button && name == pressAction() && button->isEnabled())
            button->animateClick();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    std::vector<QAccessible::Id> m_parts;
};

// A painted row has no meta-object of its own: it is asked for as the Qt class it derives from.
QAccessibleInterface* paintedRowFactory(const QString&, QObject* object) {
    auto* row = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    // Null tells Qt that this factory does not know the object, and the search for an interface
    // goes on.
    return row && partsOf(row) ? new AccessibleRow(row) : nullptr;
}

}

namespace PaintedPartsAccess {

void install() { QAccessible::installFactory(&paintedRowFactory); }

void changed(QWidget& row, int part) {
    if (!QAccessible::isActive())
        return;
    auto* shown = QAccessible::queryAccessibleInterface(&row);
    // child() answers null for an index outside the row's parts, so such a change is dropped
    // without an event.
    if (auto* element = shown ? shown->child(part) : nullptr) {
        // The event is built from the interface because a part has no QObject to name as its
        // source.
        QAccessibleEvent event(element, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

}

}
