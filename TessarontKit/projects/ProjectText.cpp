#include "TessarontKit/projects/ProjectText.h"

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace tessaront {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The length in UTF-16 units of the first grapheme of whole.
int32_t firstGrapheme(const icu::UnicodeString& whole) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks)
        return whole.moveIndex32(0, 1);
    breaks->setText(whole);
    auto end = breaks->following(0);
    return end == icu::BreakIterator::DONE ? whole.length() : end;
}

}

std::string monogram(std::string_view text) {
    auto whole = unicode(text);
    if (whole.isEmpty())
        return "";
    icu::UnicodeString first(whole, 0, firstGrapheme(whole));
    first.toUpper(icu::Locale::getRoot());
    return utf8(first);
}

std::string withFirstUpper(std::string_view text) {
    auto whole = unicode(text);
    if (whole.isEmpty())
        return "";
    auto length = firstGrapheme(whole);
    icu::UnicodeString first(whole, 0, length);
    first.toUpper(icu::Locale::getRoot());
    return utf8(first) + utf8(icu::UnicodeString(whole, length));
}

std::string rolesSummary(const Project& project, std::int64_t openCount) {
    auto count = project.roles ? project.roles->size() : 0;
    std::string text = count == 0 ? "No roles yet" : count == 1 ? "1 role" : fmt::format("{} roles", count);
    if (openCount == 1)
        text += " · 1 needs you";
    else if (openCount != 0)
        text += fmt::format(" · {} need you", openCount);
    return text;
}

std::string projectCountText(std::int64_t count) {
    return count == 1 ? std::string("1 project") : fmt::format("{} projects", count);
}

bool isOpen(const Escalation& escalation) { return escalation.status == EscalationStatus::open; }

std::int64_t effectiveRunsPerDay(const Project& project) {
    if (project.limits && project.limits->runsPerDay)
        return *project.limits->runsPerDay;
    return RunLimits::defaultRunsPerDay;
}

std::int64_t effectiveParallelRuns(const Project& project) {
    if (project.limits && project.limits->parallelRuns)
        return *project.limits->parallelRuns;
    return RunLimits::defaultParallelRuns;
}

}
