// StatusChip: the state of an escalation as a small tinted chip ("NEEDS YOU" with a warning
// triangle while it is open, else its status in capitals).
#pragma once

#include "contracts/EscalationRecords.h"

#include <QWidget>

namespace tessaront {

class StatusChip : public QWidget {
public:
    explicit StatusChip(const Escalation& escalation, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool showsIcon() const { return m_icon; }
    const QColor& colour() const { return m_colour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_colour;
    bool m_icon = false;
};

}
