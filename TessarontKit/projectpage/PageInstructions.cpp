#include "TessarontKit/projectpage/PageInstructions.h"

namespace tessaront {

void PageInstructions::loadTab() {
    // Whatever the instructions gave, the messages follow, unless a newer load runs.
    loadInstructions([this](const Ended& ended) {
        if (!ended.superseded())
            loadMessages();
    });
}

}
