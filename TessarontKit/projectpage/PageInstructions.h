// PageInstructions: the Instructions tab's state as the project page keeps it: the projects'
// instruction and message model, with the page's own tab load: the instructions, then the
// messages, one after the other, each time the tab opens. Both are the frame's keyed reads of the
// data the model's saves and sends write, so only the latest load is applied and a slow load
// cannot undo a save or a send.
#pragma once

#include "TessarontKit/projects/InstructionsModel.h"

namespace tessaront {

class PageInstructions : public InstructionsModel {
public:
    using InstructionsModel::InstructionsModel;

    // The tab opened: a new load; the answers of every earlier one are dropped.
    void loadTab();
};

}
