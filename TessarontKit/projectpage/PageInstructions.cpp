#include "TessarontKit/projectpage/PageInstructions.h"

#include "TessarontKit/projects/InstructionCalls.h"

namespace tessaront {

PageInstructions::PageInstructions(ProjectRepository repository, std::string projectId, WorkContext context,
                                   std::function<void()> onSignedOut)
    : InstructionsModel(repository, projectId, context, std::move(onSignedOut)), m_repository(std::move(repository)),
      m_projectId(std::move(projectId)) {}

void PageInstructions::loadTab() {
    performRead(
        instructionsData,
        [repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
            return InstructionCalls::instructions(repository, id, cancel);
        },
        [](State& next, InstructionList& list) {
            next.instructions = std::move(list.instructions);
            next.loadError.reset();
        },
        [this](const Ended& ended) {
            if (ended.message)
                update([&](State& next) { next.loadError = ended.message; });
            // Whatever the instructions gave, the messages follow, unless a newer load runs.
            if (!ended.superseded())
                loadMessages();
        },
        Options::toCaller());
}

void PageInstructions::loadMessages() {
    // A failed messages load keeps what was shown and says nothing.
    performRead(
        messagesData,
        [repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
            return InstructionCalls::messages(repository, id, cancel);
        },
        [](State& next, TeamMessageList& list) { next.messages = std::move(list.messages); }, {}, Options::toCaller());
}

}
