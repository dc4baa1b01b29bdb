/*
 * Answers the application's journal, weekly summary and hypothesis calls from data the test has
 * set. Route picks the handler by path and method; each handler checks its input first, then takes
 * m_mutex, records the call in m_seen, wakes waitUntil and builds the reply. An accepted answer is
 * written back into the stored summaries, so later summary calls show the decision. Paths it does
 * not know are left to the cloud's other routes.
 */
#include "tests/support/FakeJournalCloud.h"

#include "contracts/RecordCoding.h"
#include "contracts/ServiceRecords.h"
#include "foundation/net/URLQuery.h"
#include "foundation/time/ISO8601.h"

#include <algorithm>

namespace tessaront::test {

namespace {

ServerResponse refused(int status, std::string code, std::string message) {
    return ServerResponse::json(status, encode(ErrorBody{std::move(code), std::move(message)}));
}

// A wire instant as the summary's bounds are sent: UTC with whole seconds.
bool isWholeSecondUTC(const std::string& text) {
    // The text has to survive a round trip: parsed and written again with whole seconds in UTC, it
    // must come out the same. "2030-01-07T00:00:00.5Z" fails, since the fraction is lost on the
    // way, and so does a time with another offset.
    auto parsed = ISO8601::parse(text);
    return parsed && ISO8601::format(*parsed, ISO8601::Precision::seconds) == text;
}

bool fieldsChanged(const Hypothesis& before, const HypothesisFields& after) {
    return before.change != after.change || before.metric != after.metric || before.expect != after.expect ||
           before.window != after.window || before.stopIf != after.stopIf;
}

}

FakeJournalCloud::FakeJournalCloud(FakeCloud& cloud) {
    cloud.addUserRoutes([this](const ServerRequest& request) { return route(request); });
}

void FakeJournalCloud::setJournal(std::vector<JournalEntry> entries, std::size_t pageSize) {
    std::lock_guard lock(m_mutex);
    m_entries = std::move(entries);
    // A page size of 0 is raised to 1; otherwise a first page would end at 0 and the cursor would
    // be read from listed[end - 1], before the start of the list.
    m_pageSize = std::max<std::size_t>(1, pageSize);
}

// Summaries are looked up by their from alone, and the first one added wins if two share it.
void FakeJournalCloud::addSummary(WeeklySummary summary) {
    std::lock_guard lock(m_mutex);
    m_summaries.push_back(std::move(summary));
}

// Stands in for weeks without a summary of their own. It is one stored record, so a hypothesis
// answered in it is answered for all those weeks; nullopt makes them empty.
void FakeJournalCloud::setEveryWeek(std::optional<WeeklySummary> summary) {
    std::lock_guard lock(m_mutex);
    m_everyWeek = std::move(summary);
}

FakeJournalCloud::Snapshot FakeJournalCloud::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_seen;
}

// done runs with m_mutex held, so it must use only the snapshot it is given: calling this fake
// from it would deadlock. It is checked before the first wait, and the result at the time limit is
// returned.
bool FakeJournalCloud::waitUntil(const std::function<bool(const Snapshot&)>& done, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return done(m_seen); });
}

std::optional<ServerResponse> FakeJournalCloud::route(const ServerRequest& request) {
    if (request.path == "/v1/journal")
        return request.method == "GET" ? journal(request) : refused(405, "method", "Use GET.");
    if (request.path == "/v1/summary")
        return request.method == "GET" ? summary(request) : refused(405, "method", "Use GET.");
    constexpr std::string_view prefix = "/v1/hypotheses/";
    constexpr std::string_view suffix = "/answer";
    std::string_view path = request.path;
    // The size test demands at least one character of id and keeps the subtraction below from
    // wrapping. "/v1/hypotheses/answer" matches both prefix and suffix by sharing a slash, but has
    // 21 characters against 15 + 7, so it is not taken.
    if (path.starts_with(prefix) && path.ends_with(suffix) && path.size() > prefix.size() + suffix.size()) {
        auto segment = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
        // The id is one encoded segment: an unencoded slash would be a path of its own.
        if (segment.find('/') != std::string_view::npos)
            return refused(404, "not_found", "No such call.");
        if (request.method != "POST")
            return refused(405, "method", "Use POST.");
        return answer(request, URLQuery::percentDecoded(segment));
    }
    return std::nullopt;
}

ServerResponse FakeJournalCloud::journal(const ServerRequest& request) {
    auto question = request.target.find('?');
    auto items = URLQuery::queryItems(question == std::string::npos ? std::string_view() : std::string_view(request.target).substr(question + 1));
    JournalQuery query;
    for (const auto& [name, value] : items) {
        // Each known name maps to its field in the query. A filled field means the parameter came
        // twice, and a parameter without a value counts as an empty string.
        std::optional<std::string>* slot = name == "kind"        ? &query.kind
                                           : name == "projectId" ? &query.projectId
                                           : name == "role"      ? &query.role
                                           : name == "before"    ? &query.before
                                                                 : nullptr;
        if (!slot || slot->has_value())
            return refused(400, "bad_query", "Unknown or repeated parameter " + name + ".");
        *slot = value.value_or("");
    }
    if (query.kind && *query.kind != "runs" && *query.kind != "decisions")
        return refused(400, "bad_query", "kind is runs or decisions.");
    std::lock_guard lock(m_mutex);
    // Recorded before the cursor is checked, so a query with a bad cursor is seen by tests, while
    // one with bad parameters is not.
    m_seen.journal.push_back(query);
    m_changed.notify_all();
    std::vector<const JournalEntry*> listed;
    for (const auto& entry : m_entries) {
        // Skips an entry when exactly one side says "run"; "decisions" thus lists every entry that
        // is not a run.
        if (query.kind && (*query.kind == "runs") != (entry.kind == JournalEntryKind::run))
            continue;
        if (query.projectId && entry.projectId != *query.projectId)
            continue;
        if (query.role && entry.role != *query.role)
            continue;
        listed.push_back(&entry);
    }
    std::size_t start = 0;
    if (query.before) {
        // The cursor is searched in the filtered list, so it has to come with filters that still
        // include its entry. The page starts after that entry.
        auto found = std::find_if(listed.begin(), listed.end(),
                                  [&](const JournalEntry* entry) { return cursorAfter(entry->id) == *query.before; });
        if (found == listed.end())
            return refused(400, "bad_cursor", "The cursor is not one of this list.");
        start = std::size_t(found - listed.begin()) + 1;
    }
    JournalPage page;
    auto end = std::min(listed.size(), start + m_pageSize);
    for (auto i = start; i < end; ++i)
        page.entries.push_back(*listed[i]);
    // A cursor is given only if entries remain. With 5 entries and a page size of 2, the pages
    // hold 2, 2 and 1, and the third has no next.
    if (end < listed.size())
        page.next = cursorAfter(listed[end - 1]->id);
    return ServerResponse::json(200, encode(page));
}

ServerResponse FakeJournalCloud::summary(const ServerRequest& request) {
    auto question = request.target.find('?');
    auto items = URLQuery::queryItems(question == std::string::npos ? std::string_view() : std::string_view(request.target).substr(question + 1));
    auto from = URLQuery::queryItemValue("from", items);
    auto to = URLQuery::queryItemValue("to", items);
    // Exactly two items are allowed, so an extra or repeated parameter is refused. Both texts have
    // the same fixed form by then, which lets a plain string comparison order them in time.
    if (items.size() != 2 || !from || !to || !isWholeSecondUTC(*from) || !isWholeSecondUTC(*to) || *from >= *to)
        return refused(400, "bad_query", "from and to are UTC instants with whole seconds, from before to.");
    std::lock_guard lock(m_mutex);
    m_seen.summaries.emplace_back(*from, *to);
    m_changed.notify_all();
    WeeklySummary shown;
    auto found = std::find_if(m_summaries.begin(), m_summaries.end(), [&](const auto& s) { return s.from == *from; });
    if (found != m_summaries.end())
        shown = *found;
    else if (m_everyWeek)
        shown = *m_everyWeek;
    // The bounds asked for replace the stored ones, so the every-week summary, or an empty one,
    // fits the requested week.
    shown.from = *from;
    shown.to = *to;
    return ServerResponse::json(200, encode(shown));
}

ServerResponse FakeJournalCloud::answer(const ServerRequest& request, const std::string& id) {
    std::optional<HypothesisAnswer> given;
    try {
        given = decode<HypothesisAnswer>(request.body);
    } catch (const std::exception&) {
        return refused(400, "bad_body", "The answer does not read.");
    }
    if (given->kind != HypothesisAnswerKind::approve && given->kind != HypothesisAnswerKind::reject)
        return refused(400, "bad_body", "kind is approve or reject.");
    std::lock_guard lock(m_mutex);
    // The same hypothesis can be listed in several summaries. All its copies are gathered, so that
    // one answer changes them together and a second gets 409 whichever week it was read from.
    std::vector<Hypothesis*> matches;
    for (auto& summary : m_summaries)
        for (auto& hypothesis : summary.proposed)
            if (hypothesis.id == id)
                matches.push_back(&hypothesis);
    if (m_everyWeek)
        for (auto& hypothesis : m_everyWeek->proposed)
            if (hypothesis.id == id)
                matches.push_back(&hypothesis);
    if (matches.empty())
        return refused(404, "not_found", "No such hypothesis.");
    if (matches.front()->status != HypothesisStatus::proposed)
        return refused(409, "already_answered", "Already answered.");
    m_seen.answers.emplace_back(id, *given);
    m_changed.notify_all();
    auto answered = *matches.front();
    answered.status = given->kind == HypothesisAnswerKind::approve ? HypothesisStatus::approved : HypothesisStatus::rejected;
    answered.decidedAt = ISO8601::format(std::chrono::system_clock::now(), ISO8601::Precision::seconds);
    if (given->changes) {
        // Compared before the assignments below, which would make both sides equal. Changes that
        // repeat the proposed text leave edited false.
        answered.edited = fieldsChanged(answered, *given->changes);
        answered.change = given->changes->change;
        answered.metric = given->changes->metric;
        answered.expect = given->changes->expect;
        answered.window = given->changes->window;
        answered.stopIf = given->changes->stopIf;
    } else {
        answered.edited = false;
    }
    // Still under the lock, so a test woken by the recorded answer finds the summaries already
    // updated.
    for (auto* match : matches)
        *match = answered;
    return ServerResponse::json(200, encode(answered));
}

}
