// StatusPill: a status as a coloured pill (a dot and a short word on a faint capsule of the same
// colour), for any label and tone: the journal's entries, the project list and the project page.
#pragma once

#include "TessarontKit/service/StatusTone.h"
#include "TessarontScreens/controls/Chip.h"
#include "TessarontScreens/controls/Fonts.h"

namespace tessaront {

// The one colour of each tone.
QColor toneColour(StatusTone tone);

class StatusPill : public Chip {
public:
    StatusPill(const QString& label, StatusTone tone, QWidget* parent = nullptr)
        : Chip(label, toneColour(tone), parent), m_tone(tone) {
        setFont(labelFont());
    }

    // The font of a pill's label.
    static QFont labelFont() { return Fonts::captionMedium(); }

    StatusTone tone() const { return m_tone; }
    void set(const QString& label, StatusTone tone) {
        m_tone = tone;
        Chip::set(label, toneColour(tone));
    }

private:
    StatusTone m_tone;
};

}
