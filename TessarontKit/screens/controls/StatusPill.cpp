/*
 * Maps each journal tone to its palette colour, which StatusPill uses for its chip.
 */
#include "TessarontKit/screens/controls/StatusPill.h"

#include "TessarontKit/screens/controls/Palette.h"

namespace tessaront {

QColor toneColour(JournalTone tone) {
    switch (tone) {
    case JournalTone::success: return Palette::success();
    case JournalTone::escalation: return Palette::warning();
    case JournalTone::danger: return Palette::danger();
    case JournalTone::neutral: return Palette::secondaryText();
    case JournalTone::running: return Palette::text();
    }
    // Reached only by a value outside the cases above, which is shown as neutral.
    return Palette::secondaryText();
}

}
