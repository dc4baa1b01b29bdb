// ToggleSwitch: an on/off switch in the accent colour; its label is its accessible name only.
#pragma once

#include <QAbstractButton>

namespace tessaront {

class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(const QString& accessibleLabel, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
