/*
 * Defines the version string, constant-initialised, so other static initialisers can read it.
 */
#include "contracts/RecordSetVersion.h"

namespace tessaront {

const std::string_view recordSetVersion = "0.1.0";

}
