// JournalCalls: the journal's one call, a page of entries for a filter, over the project
// repository's client.
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/journal/JournalQuery.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "contracts/JournalRecords.h"

#include <optional>
#include <string>

namespace tessaront {

// "/v1/journal" with the parameters kind, projectId, role and before, in that order, each only
// when set (an empty value still sends its key), each value encoded (ApiPath).
std::string journalPath(const JournalFilter& filter, const std::optional<std::string>& before);

namespace JournalCalls {
// GET one page. Throws what the client throws, and RecordError for an answer that does not decode.
JournalPage page(const ProjectRepository& repository, const JournalFilter& filter,
                 const std::optional<std::string>& before, const CancellationToken& cancel = {});
}

}
