// StatusPill: a status as a coloured pill (a dot and a short word on a faint capsule of the same
// colour), for any label and tone: the journal's entries, the project list and the project page.
#pragma once

#include "TessarontKit/journal/JournalTone.h"
#include "TessarontKit/screens/controls/Chip.h"
#include "TessarontKit/screens/controls/Fonts.h"

namespace tessaront {

// The one colour of each tone.
QColor toneColour(JournalTone tone);

class StatusPill : public Chip {
public:
    StatusPill(const QString& label, JournalTone tone, QWidget* parent = nullptr)
        : Chip(label, toneColour(tone), parent), m_tone(tone) {
        setFont(Fonts::captionMedium());
    }

    JournalTone tone() const { return m_tone; }
    void set(const QString& label, JournalTone tone) {
        m_tone = tone;
        Chip::set(label, toneColour(tone));
    }

private:
    JournalTone m_tone;
};

}
