/*
 * Reads the restart flag before removing it, and answers false when the removal throws FileError.
 */
#include "TessarontKit/updates/QuietStart.h"

#include "foundation/files/AtomicFile.h"

namespace tessaront {

bool takeQuietStart(UserDefaults& defaults) {
    bool quiet = defaults.boolValue(restartedByUpdateKey);
    try {
        defaults.remove(restartedByUpdateKey);
    } catch (const FileError&) {
        return false;
    }
    return quiet;
}

}
