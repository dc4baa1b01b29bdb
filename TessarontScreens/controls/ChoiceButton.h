// ChoiceButton: one of a group of exclusive choices (filter tabs, option rows) whose checked state
// the model sets, not the press: pressing only asks for the choice. Return presses it as Space does.
#pragma once

#include <QAbstractButton>
#include <QKeyEvent>

namespace tessaront {

class ChoiceButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

}
