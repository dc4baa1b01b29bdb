// SectionLabel: the small heading above a group of rows, its text shown unchanged.
#pragma once

#include <QLabel>

namespace tessaront {

class SectionLabel : public QLabel {
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
};

}
