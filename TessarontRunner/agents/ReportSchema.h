// ReportSchema: the JSON Schema that both agents follow in the final report of a run. Its
// descriptions are instructions the agent reads; the text goes to the agents unchanged.
#pragma once

#include <string_view>

namespace tessaront::ReportSchema {

// Compact ASCII JSON: every object closed to extra properties and requiring all of them.
extern const std::string_view text;

}
