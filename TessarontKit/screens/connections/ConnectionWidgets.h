// ConnectionWidgets: the small pieces the connection views share: the status dot, the kind
// chip, the mode menu, a rounded panel, the pressable row of a list or a choice, and a line of
// text that gives way to its row.
#pragma once

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/screens/controls/ChoiceButton.h"
#include "TessarontKit/screens/controls/Shapes.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace tessaront {

// The palette colour of a connection tone.
QColor connectionColour(ConnectionText::Tone tone);

class ConnectionDot : public QWidget {
public:
    explicit ConnectionDot(const QColor& colour, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    const QColor& colour() const { return m_colour; }
    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

class KindChip : public QWidget {
public:
    explicit KindChip(const ConnectorKind& kind, QWidget* parent = nullptr);
    void setKind(const ConnectorKind& kind);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// A rounded fill with an optional border, behind whatever layout it holds.
class ConnectionPanel : public QWidget {
public:
    ConnectionPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent = nullptr);
    void setColours(QColor fill, std::optional<QColor> border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    std::optional<QColor> m_border;
    double m_radius;
};

// A pressable panel (a list row, a type card, a suggestion): it draws its fill and border by its
// checked state, which the owner sets, and the focus ring; its children are its content.
class ChoicePanel : public ChoiceButton {
public:
    struct Look {
        QColor fill, checkedFill;
        std::optional<QColor> border, checkedBorder;
        double radius = Radius::card;
    };
    ChoicePanel(const QString& accessibleName, Look look, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Labels inside keep their own colours instead of the button's text colour.
    void childEvent(QChildEvent* event) override;

private:
    Look m_look;
};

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
