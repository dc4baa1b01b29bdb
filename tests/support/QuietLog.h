// A runner log that keeps nothing, for tests that do not read the log.
#pragma once

#include "TessarontRunner/loop/RunnerLog.h"

namespace tessaront::test {

struct QuietLog final : RunnerLog {
    void write(std::string_view) noexcept override {}
};

}
