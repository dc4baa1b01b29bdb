// The helpers shared by the agents: text clipping, report reading, stream state, run folders.
#include "TessarontRunner/agents/Agent.h"

#include "foundation/system/Environment.h"
#include "foundation/text/TextUnits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tessaront {

namespace {

std::string systemText(int error) { return std::generic_category().message(error); }

}

std::string_view statusText(AgentOutcome::Status status) {
    return status == AgentOutcome::Status::succeeded ? "succeeded" : "failed";
}

void StreamState::store(const std::string& key, JSON value) {
    std::lock_guard lock(m_mutex);
    m_values[key] = std::move(value);
}

// Returns a copy made under the lock, so a later store from the reader thread cannot change what
// the caller holds.
std::optional<JSON> StreamState::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(std::string(key));
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

std::optional<JSON> streamValue(const StreamState& state, std::string_view key) { return state.value(key); }

// Trimming comes before measuring, so blanks at the ends do not cause a cut. The ellipsis is added
// on top of the limit: "abcdef" with limit 4 gives "…cdef", five units.
std::string clipText(std::string_view text, std::size_t limit) {
    std::string trimmed = TextUnits::trimmed(text);
    if (TextUnits::length(trimmed) <= limit)
        return trimmed;
    return "\u2026" + TextUnits::suffix(trimmed, limit);
}

// Only the summary decides whether there is an outcome. An "escalations" or "replies" member of
// another type is passed over and leaves its list empty, while the full report is still kept.
std::optional<AgentOutcome> readReport(const std::optional<JSON>& report, std::optional<std::int32_t> exitCode) {
    if (!report || !report->objectValue())
        return std::nullopt;
    const JSON* summary = report->find("summary");
    if (!summary || !summary->stringValue())
        return std::nullopt;
    AgentOutcome outcome;
    outcome.status = AgentOutcome::Status::succeeded;
    outcome.summary = clipText(*summary->stringValue(), summaryLimit);
    if (const JSON* escalations = report->find("escalations"); escalations && escalations->arrayValue())
        outcome.escalations = *escalations->arrayValue();
    if (const JSON* replies = report->find("replies"); replies && replies->arrayValue())
        outcome.replies = *replies->arrayValue();
    outcome.report = *report;
    outcome.exitCode = exitCode;
    return outcome;
}

// Call this only for a run known to be aborted: a token without a stop request is read as the time
// limit having passed. The exit code stays empty.
AgentOutcome stoppedOutcome(const std::stop_token& stop) {
    AgentOutcome outcome;
    outcome.status = AgentOutcome::Status::failed;
    outcome.summary = std::string(stop.stop_requested() ? stoppedClosedSummary : stoppedTooLongSummary);
    return outcome;
}

// The role prompt is tested first, so that when it is also among the arguments the message names
// it instead of speaking of some argument. Sizes are bytes, not characters.
void checkArgumentLengths(const std::vector<std::string>& arguments, std::string_view rolePrompt) {
    if (rolePrompt.size() > longestArgumentBytes)
        throw AgentError("The role's instructions are " + std::to_string(rolePrompt.size()) +
                         " bytes long; a command-line argument holds at most " + std::to_string(longestArgumentBytes) +
                         " bytes.");
    for (const auto& argument : arguments) {
        if (argument.size() > longestArgumentBytes)
            throw AgentError("An argument of the command line is " + std::to_string(argument.size()) +
                             " bytes long; a command-line argument holds at most " +
                             std::to_string(longestArgumentBytes) + " bytes.");
    }
}

RunFolder::RunFolder(std::string_view prefix) {
    std::filesystem::path base = "/tmp";
    if (auto tmp = processEnvironmentValue("TMPDIR"); tmp && !tmp->empty())
        base = *tmp;
    // A temporary folder that does not exist (yet) is made, with its missing parents, private
    // like the run folder itself.
    std::filesystem::path made;
    // For /tmp/a/b this calls mkdir on /, /tmp, /tmp/a and /tmp/a/b in turn. EEXIST is the normal
    // answer for the parts already there, and also covers another run making the same folder at
    // the same moment.
    for (const auto& part : std::filesystem::absolute(base)) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            throw AgentError("Could not create the temporary folder " + base.string() + ": " + systemText(errno) + ".");
    }
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
    // path is taken from that string afterwards.
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700.
    if (!mkdtemp(pattern.data()))
        throw AgentError("Could not create a temporary folder in " + base.string() + ": " + systemText(errno) + ".");
    m_path = pattern;
}

RunFolder::~RunFolder() {
    // Removal is best effort: a destructor must not throw, so a failure here is dropped.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path RunFolder::writeFile(std::string_view name, std::string_view bytes) const {
    auto path = m_path / std::string(name);
    // O_EXCL makes an existing name an error, a symbolic link included. O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile by other threads.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw AgentError("Could not create the temporary file " + path.string() + ": " + systemText(errno) + ".");
    std::size_t written = 0;
    // write may take fewer bytes than asked: after 4 of 10, the next call starts at offset 4 with
    // 6 left. Empty bytes skip the loop and leave an empty file.
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is saved before close can change it. A write that returns 0 sets no errno, so
            // EIO stands in for it.
            int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw AgentError("Could not write the temporary file " + path.string() + ": " + systemText(error) + ".");
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts as well.
    if (::close(fd) != 0)
        throw AgentError("Could not write the temporary file " + path.string() + ": " + systemText(errno) + ".");
    return path;
}

}
