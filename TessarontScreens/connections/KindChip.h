// KindChip: the chip that names a connection's kind.
#pragma once

#include "contracts/ConnectorRecords.h"

#include <QWidget>

namespace tessaront {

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

}
