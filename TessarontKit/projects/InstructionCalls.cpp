#include "TessarontKit/projects/InstructionCalls.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"

namespace tessaront::InstructionCalls {

namespace {

std::string scopePath(const std::string& projectId, const std::string& scope, std::string_view rest = {}) {
    return apiPath(apiPath("/v1/projects/", projectId, "/instructions/"), scope, rest);
}

}

InstructionList instructions(const ProjectRepository& projects, const std::string& projectId,
                             const CancellationToken& cancel) {
    auto path = apiPath("/v1/projects/", projectId, "/instructions");
    return decode<InstructionList>(projects.api().send("GET", path, std::nullopt, cancel));
}

Instruction saveInstruction(const ProjectRepository& projects, const std::string& projectId, const std::string& scope,
                            const std::string& text, const CancellationToken& cancel) {
    auto path = scopePath(projectId, scope);
    return decode<Instruction>(projects.api().send("PUT", path, encode(InstructionInput{text}), cancel));
}

InstructionList instructionVersions(const ProjectRepository& projects, const std::string& projectId,
                                    const std::string& scope, const CancellationToken& cancel) {
    auto path = scopePath(projectId, scope, "/versions");
    return decode<InstructionList>(projects.api().send("GET", path, std::nullopt, cancel));
}

TeamMessageList messages(const ProjectRepository& projects, const std::string& projectId,
                         const CancellationToken& cancel) {
    auto path = apiPath("/v1/projects/", projectId, "/messages");
    return decode<TeamMessageList>(projects.api().send("GET", path, std::nullopt, cancel));
}

TeamMessage sendMessage(const ProjectRepository& projects, const std::string& projectId, const TeamMessageInput& input,
                        const CancellationToken& cancel) {
    auto path = apiPath("/v1/projects/", projectId, "/messages");
    return decode<TeamMessage>(projects.api().send("POST", path, encode(input), cancel));
}

}
