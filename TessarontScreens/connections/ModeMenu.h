// ModeMenu: the pop-up menu of a tool's or a group's mode, and the face that lists paint of it.
#pragma once

#include "contracts/ConnectorRecords.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

class QMenu;
class QPainter;

namespace tessaront {

// A pop-up menu whose face shows a mode (dot, label, chevron). Every mode is offered, and
// "Follow the group" after a divider when asked for; choosing calls onSelect, also with the mode
// already shown.
class ModeMenu : public QAbstractButton {
public:
    ModeMenu(const QString& accessibleName, std::function<void(const std::optional<ToolMode>&)> onSelect,
             QWidget* parent = nullptr);
    void set(const ToolMode& mode, bool followGroup);
    const ToolMode& mode() const { return m_mode; }
    QMenu* menu();
    QSize sizeHint() const override;

    // The face of a mode menu, for lists that paint theirs: its size, and how it is drawn.
    static QSize faceSize(const ToolMode& mode);
    static void paintFace(QPainter& painter, const QRect& bounds, const ToolMode& mode, bool enabled);
    // Fills menu with the modes and, with followGroup, "Follow the group" after a divider.
    static void fill(QMenu& menu, bool followGroup, const std::function<void(const std::optional<ToolMode>&)>& onSelect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildMenu();

    std::function<void(const std::optional<ToolMode>&)> m_onSelect;
    ToolMode m_mode;
    bool m_followGroup = false;
    QMenu* m_menu = nullptr;
};

}
