/*
 * Each call builds its path under /v1/projects, sends it through the repository's client and
 * decodes the answer into a record. No state is kept between calls, and the cancel token is handed
 * straight to the client. Reads send no body; the two writes send an encoded record.
 */
#include "TessarontKit/projects/InstructionCalls.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"

namespace tessaront::InstructionCalls {

namespace {

// Gives the path object rather than its text, so that instructionVersions can append "versions" to
// the same scope path that saveInstruction writes to.
ApiPath scopePath(const std::string& projectId, const std::string& scope) {
    return ApiPath("/v1/projects").id(projectId).fixed("instructions").id(scope);
}

}

InstructionList instructions(const ProjectRepository& projects, const std::string& projectId,
                             const CancellationToken& cancel) {
    auto path = ApiPath("/v1/projects").id(projectId).fixed("instructions").text();
    return decode<InstructionList>(projects.api().send("GET", path, std::nullopt, cancel));
}

Instruction saveInstruction(const ProjectRepository& projects, const std::string& projectId, const std::string& scope,
                            const std::string& text, const CancellationToken& cancel) {
    auto path = scopePath(projectId, scope).text();
    // The text goes out exactly as received; trimming is the caller's part, and
    // InstructionsModel::save does it.
    return decode<Instruction>(projects.api().send("PUT", path, encode(InstructionInput{text}), cancel));
}

InstructionList instructionVersions(const ProjectRepository& projects, const std::string& projectId,
                                    const std::string& scope, const CancellationToken& cancel) {
    auto path = scopePath(projectId, scope).fixed("versions").text();
    // Versions arrive in the same record type as the current instructions, so only the call made
    // tells the two lists apart.
    return decode<InstructionList>(projects.api().send("GET", path, std::nullopt, cancel));
}

TeamMessageList messages(const ProjectRepository& projects, const std::string& projectId,
                         const CancellationToken& cancel) {
    auto path = ApiPath("/v1/projects").id(projectId).fixed("messages").text();
    return decode<TeamMessageList>(projects.api().send("GET", path, std::nullopt, cancel));
}

TeamMessage sendMessage(const ProjectRepository& projects, const std::string& projectId, const TeamMessageInput& input,
                        const CancellationToken& cancel) {
    auto path = ApiPath("/v1/projects").id(projectId).fixed("messages").text();
    return decode<TeamMessage>(projects.api().send("POST", path, encode(input), cancel));
}

}
