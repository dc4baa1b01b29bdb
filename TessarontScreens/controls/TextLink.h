// TextLink: a button without chrome whose title reads like a link (13 points, secondary text).
#pragma once

#include <QAbstractButton>

namespace tessaront {

class TextLink : public QAbstractButton {
public:
    explicit TextLink(const QString& text, QWidget* parent = nullptr);

    void setLabel(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
