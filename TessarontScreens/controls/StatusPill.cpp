/*
 * Maps each status tone to a palette colour, which StatusPill passes on to its Chip.
 */
#include "TessarontScreens/controls/StatusPill.h"

#include "TessarontScreens/controls/Palette.h"

namespace tessaront {

QColor toneColour(StatusTone tone) {
    switch (tone) {
    case StatusTone::success: return Palette::success();
    case StatusTone::escalation: return Palette::warning();
    case StatusTone::danger: return Palette::danger();
    case StatusTone::neutral: return Palette::secondaryText();
    case StatusTone::running: return Palette::text();
    }
    // Reached only by a value outside the enumerators, which is then shown like neutral.
    return Palette::secondaryText();
}

}
