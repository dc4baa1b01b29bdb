// JournalStatusChip: the status of one journal entry as a status pill (its word in its tone's
// colour), as a widget and painted for the rows of the journal list.
#pragma once

#include "TessarontScreens/controls/StatusPill.h"
#include "contracts/JournalRecords.h"

class QPainter;

namespace tessaront {

class JournalStatusChip : public StatusPill {
public:
    explicit JournalStatusChip(const JournalEntry& entry, QWidget* parent = nullptr);
    void set(const JournalEntry& entry);

    // The pill of label in tone drawn at topLeft, for lists that paint their rows; its size.
    static QSize paintAt(QPainter& painter, QPoint topLeft, const QString& label, StatusTone tone);
    static QSize measure(const QString& label);
};

}
