// ComputerRow: one computer of the settings' computers card as one widget that paints its own
// content: the line above it (but for the first row), the laptop icon, the computer's name over
// its detail line, each on one line and cut with an ellipsis where it does not fit, and the
// Online/Offline chip at the row's end. An account can have hundreds of computers, and a row of
// an icon, two labels, a chip and their layouts cost every one of them five widgets to make,
// polish and place; a painted row is one. Assistive technology still reads the row as the panel
// it was, named by the name and the chip's word, holding the icon, the two texts and the chip.
#pragma once

#include "TessarontScreens/controls/PaintedParts.h"

#include <QWidget>

#include <array>

namespace tessaront {

class ComputerRow : public QWidget, public PaintedParts {
public:
    // What the row shows, in reading order; each is a child of the row for assistive technology.
    enum class Part { icon, name, line, chip };
    static constexpr std::array<Part, 4> parts{Part::icon, Part::name, Part::line, Part::chip};
    enum class Divider { none, above };

    explicit ComputerRow(QWidget* parent);

    // Repaints (and measures again) only when something changed.
    void render(const QString& name, const QString& line, bool online);
    void setDivider(Divider divider);

    // The whole text of a part, also where the row cuts it.
    QString text(Part part) const;
    bool online() const { return m_online; }
    // Where the part is painted at the row's present width, in the row's coordinates.
    QRect rectOf(Part part) const;

    int partCount() const override { return int(parts.size()); }
    QString partText(int part) const override { return text(Part(part)); }
    bool showsPart(int) const override { return true; }
    QRect partRect(int part) const override { return rectOf(Part(part)); }
    QAccessible::Role partRole(int part) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Placed {
        QRect icon, name, line, chip;
    };
    Placed placedAt(int width) const;
    int contentHeight() const;
    QString chipLabel() const;
    // Width of everything but the texts.
    int fixedWidth() const;
    void changed(Part part);

    QString m_name;
    QString m_line;
    bool m_online = false;
    Divider m_divider = Divider::none;
    int m_textWidth = 0; // the wider of the two texts, whole
};

}
