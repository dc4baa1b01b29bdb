// ConnectionPanel: a rounded fill with an optional border, behind whatever layout it holds.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace tessaront {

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

}
