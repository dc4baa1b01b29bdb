// RecordError: the failure of reading or writing a wire record.
#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>
#include <utility>

namespace tessaront {

// A wire record (or the JSON text holding it) could not be read or written. The message names
// the failing place, such as job.connectors[0].tools, and never quotes a value.
class RecordError : public Error {
public:
    RecordError(std::string message, std::string path) : Error(std::move(message)), m_path(std::move(path)) {}

    // Where reading or writing failed; empty for the text as a whole.
    const std::string& path() const noexcept { return m_path; }
    std::string_view typeName() const noexcept override { return "RecordError"; }

private:
    std::string m_path;
};

}
