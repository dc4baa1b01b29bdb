// PageInstructions: the Instructions tab's state as the project page keeps it: the projects'
// instruction and message model, with the page's own tab load: the instructions, then the
// messages, one after the other, each time the tab opens. Both are the frame's keyed reads of the
// data the model's saves and sends write, so only the latest load is applied and a slow load
// cannot undo a save or a send.
#pragma once

#include "TessarontKit/projects/InstructionsModel.h"

#include <functional>
#include <string>

namespace tessaront {

class PageInstructions : public InstructionsModel {
public:
    PageInstructions(ProjectRepository repository, std::string projectId, WorkContext context,
                     std::function<void()> onSignedOut);

    // The tab opened: a new load; the answers of every earlier one are dropped.
    void loadTab();

private:
    void loadMessages();

    ProjectRepository m_repository;
    std::string m_projectId;
};

}
