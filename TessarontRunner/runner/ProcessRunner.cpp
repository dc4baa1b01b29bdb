/*
 * Running a process always throws a ProcessError naming the executable, and resolving a name
 * always gives none.
 */
#include "TessarontRunner/runner/ProcessRunner.h"

namespace tessaront {

ProcessResult runProcess(const ProcessRequest& request, std::stop_token) {
    throw ProcessError::couldNotStart("not built yet: " + request.executable);
}

std::optional<std::filesystem::path> resolveExecutable(std::string_view, std::optional<std::string_view>) {
    return std::nullopt;
}

}
