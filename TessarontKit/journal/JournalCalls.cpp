/*
 * Builds the journal's query from a filter and a cursor, sends it as a cancellable GET and decodes
 * the answer into a page.
 */
#include "TessarontKit/journal/JournalCalls.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"

namespace tessaront {

std::string journalPath(const JournalFilter& filter, const std::optional<std::string>& before) {
    ApiPath path("/v1/journal");
    // The All tab has no kind, so its parameter is left out; the Runs tab sends the raw value of
    // JournalKind::runs.
    if (auto kind = JournalTabs::kind(filter.kind))
        path.query("kind", *kind);
    path.queryWhenSet("projectId", filter.projectId)
        .queryWhenSet(journalRoleKey, filter.role)
        .queryWhenSet("before", before);
    return path.text();
}

JournalPage JournalCalls::page(const ProjectRepository& repository, const JournalFilter& filter,
                               const std::optional<std::string>& before, const CancellationToken& cancel) {
    return decode<JournalPage>(repository.api().send("GET", journalPath(filter, before), std::nullopt, cancel));
}

}
