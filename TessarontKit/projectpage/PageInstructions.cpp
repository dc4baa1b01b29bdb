#include "TessarontKit/projectpage/PageInstructions.h"

#include "TessarontKit/projects/InstructionCalls.h"

namespace tessaront {

namespace {

ModelFrame<InstructionsState>::Options toCaller() { return {Lane::brief, FailureShown::toCaller, {}}; }

}

PageInstructions::PageInstructions(ProjectRepository repository, std::string projectId, WorkContext context,
                                   std::function<void()> onSignedOut)
    : InstructionsModel(repository, projectId, context, std::move(onSignedOut)), m_repository(std::move(repository)),
      m_projectId(std::move(projectId)) {
    m_writes = observe([this] { noticeWrites(); });
}

// A save ends with the instructions replaced; a send with one more sent.
void PageInstructions::noticeWrites() {
    const auto& now = state();
    if (m_wasSaving && !now.saving && now.instructions != m_seenInstructions)
        m_instructionsWritten = ++m_clock;
    if (now.sent != m_seenSent)
        m_messagesWritten = ++m_clock;
    m_wasSaving = now.saving;
    m_seenInstructions = now.instructions;
    m_seenSent = now.sent;
}

void PageInstructions::loadTab() {
    auto ticket = m_latestLoad = ++m_clock;
    perform([repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
                return InstructionCalls::instructions(repository, id, cancel);
            },
            [this, ticket](State& next, InstructionList& list) {
                if (!applies(ticket, m_instructionsWritten))
                    return;
                next.instructions = std::move(list.instructions);
                next.loadError.reset();
            },
            [this, ticket](const Ended& ended) {
                if (ended.message && applies(ticket, m_instructionsWritten))
                    update([&](State& next) { next.loadError = ended.message; });
                // Whatever the instructions gave, the messages follow, unless a newer load runs.
                if (ticket == m_latestLoad)
                    loadMessages(ticket);
            },
            toCaller());
}

void PageInstructions::loadMessages(std::uint64_t ticket) {
    // A failed messages load keeps what was shown and says nothing.
    perform([repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
                return InstructionCalls::messages(repository, id, cancel);
            },
            [this, ticket](State& next, TeamMessageList& list) {
                if (applies(ticket, m_messagesWritten))
                    next.messages = std::move(list.messages);
            },
            {}, toCaller());
}

}
