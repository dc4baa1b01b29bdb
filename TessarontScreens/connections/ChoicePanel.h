// ChoicePanel: the pressable panel of the connection views: a list row, a type card, a suggestion.
#pragma once

#include "TessarontScreens/controls/ChoiceButton.h"
#include "TessarontScreens/controls/Shapes.h"

#include <QColor>

#include <optional>

namespace tessaront {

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

}
