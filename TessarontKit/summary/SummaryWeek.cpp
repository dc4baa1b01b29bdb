#include "TessarontKit/summary/SummaryWeek.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"
#include "foundation/time/ISO8601.h"

namespace tessaront {

namespace {

// The first instant whose wall-clock time in zone is at or after the start of day.
Instant firstInstantOf(date::local_days day, const date::time_zone& zone) {
    auto midnight = date::local_seconds(day);
    auto info = zone.get_info(midnight);
    switch (info.result) {
    case date::local_info::unique:
    case date::local_info::ambiguous:
        // Of a midnight that happens twice, the earlier one.
        return Instant(midnight.time_since_epoch() - info.first.offset);
    case date::local_info::nonexistent:
        // The clock jumps over midnight: the day begins when the new offset takes over.
        return Instant(info.first.end.time_since_epoch());
    }
    return Instant(midnight.time_since_epoch() - info.first.offset);
}

date::local_days mondayOf(Instant now, const date::time_zone& zone, std::int64_t offset) {
    auto day = date::floor<date::days>(zone.to_local(now));
    auto sinceMonday = date::weekday(day).iso_encoding() - 1;
    return day - date::days(sinceMonday) - date::days(7 * offset);
}

std::string encodedInstant(Instant instant) {
    static constexpr char hex[] = "0123456789ABCDEF";
    auto text = ISO8601::format(instant, ISO8601::Precision::seconds);
    std::string out;
    for (unsigned char c : text) {
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("-._~!$'()*,;@").find(char(c)) != std::string_view::npos;
        if (kept) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

}

const std::array<Week, 4>& Week::recent() {
    static const std::array<Week, 4> weeks{Week{0}, Week{1}, Week{2}, Week{3}};
    return weeks;
}

Instant SummaryText::weekStart(Instant now, const date::time_zone& zone, std::int64_t offset) {
    return firstInstantOf(mondayOf(now, zone, offset), zone);
}

std::pair<Instant, Instant> SummaryText::weekRange(Instant now, const date::time_zone& zone, std::int64_t offset) {
    auto monday = mondayOf(now, zone, offset);
    return {firstInstantOf(monday, zone), firstInstantOf(monday + date::days(7), zone)};
}

std::string summaryPath(Instant from, Instant to) {
    return "/v1/summary?from=" + encodedInstant(from) + "&to=" + encodedInstant(to);
}

WeeklySummary SummaryCalls::summary(const ProjectRepository& repository, Instant from, Instant to,
                                    const CancellationToken& cancel) {
    return decode<WeeklySummary>(repository.api().send("GET", summaryPath(from, to), std::nullopt, cancel));
}

Hypothesis SummaryCalls::answer(const ProjectRepository& repository, const std::string& hypothesisId,
                                const HypothesisAnswer& answer, const CancellationToken& cancel) {
    auto path = apiPath("/v1/hypotheses/", hypothesisId, "/answer");
    return decode<Hypothesis>(repository.api().send("POST", path, encode(answer), cancel));
}

}
