// StatusChip: the state of an escalation as a small tinted chip ("NEEDS YOU" with a warning
// triangle while it is open, else its status in capitals).
#pragma once

#include "contracts/EscalationRecords.h"

#include <QWidget>

class QPainter;

namespace tessaront {

class StatusChip : public QWidget {
public:
    explicit StatusChip(const Escalation& escalation, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool showsIcon() const { return m_icon; }
    const QColor& colour() const { return m_colour; }

    // Shows the state of another escalation (or the same one changed) in place.
    void set(const Escalation& escalation);

    QSize sizeHint() const override;

    // The chip of escalation drawn at topLeft, for lists that paint their rows; its size.
    static QSize paintAt(QPainter& painter, QPoint topLeft, const Escalation& escalation);
    static QSize measure(const Escalation& escalation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_colour;
    bool m_icon = false;
};

}
