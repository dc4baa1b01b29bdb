// JournalTone: the colour tone of a status pill, shared by the journal and the activity chips.
#pragma once

namespace tessaront {

enum class JournalTone { success, escalation, danger, neutral, running };

}
