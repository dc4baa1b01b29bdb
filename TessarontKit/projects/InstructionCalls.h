// InstructionCalls: the calls that read and save a project's standing instructions with their
// versions, and read and send its one-time team messages, over the project calls' client. The
// project id and the instruction scope are each one encoded path segment. Each call throws the
// client's failures, and RecordError for an answer that does not decode, unchanged.
#pragma once

#include "TessarontKit/projects/ProjectRepository.h"
#include "contracts/JobContextRecords.h"

#include <string>
#include <string_view>

namespace tessaront::InstructionCalls {

// The scope of the project's own instruction; every other scope is a role key.
inline constexpr std::string_view projectScope = "project";

// GET /v1/projects/<id>/instructions: the project's current instructions.
InstructionList instructions(const ProjectRepository& projects, const std::string& projectId,
                             const CancellationToken& cancel = {});
// PUT /v1/projects/<id>/instructions/<scope> with the text as given (an empty text clears it):
// the saved version.
Instruction saveInstruction(const ProjectRepository& projects, const std::string& projectId, const std::string& scope,
                            const std::string& text, const CancellationToken& cancel = {});
// GET /v1/projects/<id>/instructions/<scope>/versions: the saved versions of one scope.
InstructionList instructionVersions(const ProjectRepository& projects, const std::string& projectId,
                                    const std::string& scope, const CancellationToken& cancel = {});
// GET /v1/projects/<id>/messages.
TeamMessageList messages(const ProjectRepository& projects, const std::string& projectId,
                         const CancellationToken& cancel = {});
// POST /v1/projects/<id>/messages; an absent recipient (the whole team) and an absent day are
// left out of the body. The message as stored.
TeamMessage sendMessage(const ProjectRepository& projects, const std::string& projectId, const TeamMessageInput& input,
                        const CancellationToken& cancel = {});

}
