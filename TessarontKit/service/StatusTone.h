// StatusTone: the colour tone of a status pill, shared by the journal, the activity chips and the
// status chips of the screens.
#pragma once

namespace tessaront {

enum class StatusTone { success, escalation, danger, neutral, running };

}
