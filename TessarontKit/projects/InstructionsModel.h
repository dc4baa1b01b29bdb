// InstructionsModel: what the project page keeps for its Instructions tab: the project's loaded
// instructions and team messages, the instruction being edited in the sheet with its versions,
// the message being written, and the busy flags and messages of a save and a send. The page
// holds one per open project and hands its state to the instruction and message views; every
// call goes through the project calls' words.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/projects/InstructionText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/service/WallClock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

struct InstructionsState {
    // The project's instructions; none until loaded.
    std::optional<std::vector<Instruction>> instructions;
    // Why they could not be loaded, shown while they are none.
    std::optional<std::string> loadError;
    // The recent messages; a failed load keeps the last list (none at first).
    std::optional<std::vector<TeamMessage>> messages;
    MessageForm messageForm;
    bool sending = false;
    std::optional<std::string> sendError;
    // Sends that succeeded, so a view can confirm each once.
    std::int64_t sent = 0;
    // The instruction sheet's form; none while no sheet is open.
    std::optional<InstructionForm> editing;
    bool saving = false;
    std::optional<std::string> saveError;
    WorkState work;

    friend bool operator==(const InstructionsState&, const InstructionsState&) = default;
};

class InstructionsModel : public ModelFrame<InstructionsState> {
public:
    using State = InstructionsState;

    // clock: the one that picks the first expiry day of a fresh message.
    InstructionsModel(ProjectRepository repository, std::string projectId, WorkContext context,
                      std::function<void()> onSignedOut, WallClock clock = {});

    const std::string& projectId() const { return m_projectId; }

    // Loads the instructions and the messages, each on its own; a load that a save or a send
    // overtook is dropped.
    void load();
    // Opens the sheet for scope with the current instruction the tab shows, then loads the
    // scope's versions; they land only while the sheet still edits that scope.
    void edit(const std::string& scope);
    // The sheet's editor and its Restore (which only sets the text).
    void setEditingText(std::string text);
    void restore(const Instruction& version);
    // Saves the edited text, trimmed; success replaces the scope's instruction and closes the
    // sheet, failure keeps it open with its text and the message. Nothing while a save runs.
    void save();
    void closeSheet();
    // The composer.
    void setMessageForm(MessageForm form);
    // Sends the message; success puts it first and empties the text (recipient and day stay).
    void send();

protected:
    // The instructions' read: a failure's words become loadError, then done hears the end.
    void loadInstructions(Done done = {});
    // The messages' read: a failure keeps the list shown and says nothing.
    void loadMessages();

    // The data of the model's keyed reads: its loads fetch it, a save or a send writes it.
    static constexpr ReadKey instructionsData = "instructions";
    static constexpr ReadKey messagesData = "messages";

private:
    ProjectRepository m_repository;
    std::string m_projectId;
};

}
