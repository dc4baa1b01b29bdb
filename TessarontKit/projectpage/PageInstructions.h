// PageInstructions: the Instructions tab's state as the project page keeps it: the projects'
// instruction and message model, with the page's own tab load: the instructions, then the
// messages, one after the other, each time the tab opens. Loads are numbered: only the latest
// started one is applied, and never one that started before the last successful save of the same
// data (an instruction saved, a message sent), so a slow load cannot undo a save.
#pragma once

#include "TessarontKit/projects/InstructionsModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class PageInstructions : public InstructionsModel {
public:
    PageInstructions(ProjectRepository repository, std::string projectId, WorkContext context,
                     std::function<void()> onSignedOut);

    // The tab opened: a new numbered load; the answers of every earlier one are dropped.
    void loadTab();

private:
    bool applies(std::uint64_t ticket, std::uint64_t lastWrite) const {
        return ticket == m_latestLoad && ticket > lastWrite;
    }
    void loadMessages(std::uint64_t ticket);
    void noticeWrites();

    ProjectRepository m_repository;
    std::string m_projectId;
    std::uint64_t m_clock = 0;
    std::uint64_t m_latestLoad = 0;
    std::uint64_t m_instructionsWritten = 0;
    std::uint64_t m_messagesWritten = 0;
    bool m_wasSaving = false;
    std::optional<std::vector<Instruction>> m_seenInstructions;
    std::int64_t m_seenSent = 0;
    Subscription m_writes;
};

}
