/*
 * Runs the loads, edits, saves and sends of the Instructions tab and writes their results into one
 * state through update. A save or send first checks and sets its busy flag, then performs the
 * call; its success handler stores the result, and its end handler clears the flag after a
 * failure. Loads run as keyed reads, and a successful save or send outdates the matching key so
 * that an older load cannot overwrite the result. The work closures hold copies of the repository
 * and project id, not the model.
 */
#include "TessarontKit/projects/InstructionsModel.h"

#include "TessarontKit/projects/InstructionCalls.h"
#include "TessarontKit/projects/ProjectCalls.h"
#include "foundation/text/TextUnits.h"

#include <algorithm>

namespace tessaront {

namespace {

// The scope's instructions replaced by the saved one, where the first of them stood.
void replaceScope(std::vector<Instruction>& instructions, const Instruction& saved) {
    // Takes the saved instruction in at the first match and drops further matches: scopes A, B, C,
    // B with a saved B become A, saved B, C. A scope not yet in the list goes to the end.
    std::vector<Instruction> kept;
    bool placed = false;
    for (auto& instruction : instructions) {
        if (instruction.scope != saved.scope)
            kept.push_back(std::move(instruction));
        else if (!placed)
            kept.push_back(saved), placed = true;
    }
    if (!placed)
        kept.push_back(saved);
    instructions = std::move(kept);
}

}

InstructionsModel::InstructionsModel(ProjectRepository repository, std::string projectId, WorkContext context,
                                     std::function<void()> onSignedOut, WallClock clock)
    : ModelFrame(context, &ProjectCalls::failure, std::move(onSignedOut)), m_repository(std::move(repository)),
      m_projectId(std::move(projectId)) {
    // The clock is read once, so every day choice behind the fresh form is worked out from the
    // same moment.
    auto moment = clock.now();
    update([&](State& next) { next.messageForm = MessageForm::fresh(moment); });
}

void InstructionsModel::load() {
    loadInstructions();
    loadMessages();
}

void InstructionsModel::loadInstructions(Done done) {
    performRead(
        instructionsData,
        [repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
            return InstructionCalls::instructions(repository, id, cancel);
        },
        [](State& next, InstructionList& list) {
            next.instructions = std::move(list.instructions);
            next.loadError.reset();
        },
        [this, done = std::move(done)](const Ended& ended) {
            // An end without a message leaves loadError as it was. The state is updated before
            // done runs, so done already sees the new error.
            if (ended.message)
                update([&](State& next) { next.loadError = ended.message; });
            if (done)
                done(ended);
        },
        Options::toCaller());
}

void InstructionsModel::loadMessages() {
    // A failed messages load keeps what was shown and says nothing.
    performRead(
        messagesData,
        [repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
            return InstructionCalls::messages(repository, id, cancel);
        },
        [](State& next, TeamMessageList& list) { next.messages = std::move(list.messages); }, {}, Options::toCaller());
}

void InstructionsModel::edit(const std::string& scope) {
    // Clears the error of an earlier sheet, then builds the form from the state being updated.
    // Before the instructions are loaded the form simply opens empty.
    update([&](State& next) {
        next.saveError.reset();
        next.editing = InstructionForm::forScope(scope, next.instructions.value_or(std::vector<Instruction>{}));
    });
    auto repository = m_repository;
    auto id = m_projectId;
    // A failed versions load leaves the list empty and says nothing.
    perform(
        [repository, id, scope](const CancellationToken& cancel) {
            return InstructionCalls::instructionVersions(repository, id, scope, cancel);
        },
        [scope](State& next, InstructionList& list) {
            // The sheet may have been closed or opened for another scope while the versions were
            // loading; without this check they would land in the wrong form.
            if (next.editing && next.editing->scope == scope)
                next.editing->versions = std::move(list.instructions);
        },
        {}, Options::toCaller());
}

void InstructionsModel::setEditingText(std::string text) {
    // Holding the text still during a save keeps the editor equal to what was sent, apart from
    // trimming. restore comes through here too, so it is held back in the same way.
    if (state().saving || !state().editing)
        return;
    update([&](State& next) { next.editing->text = std::move(text); });
}

void InstructionsModel::restore(const Instruction& version) { setEditingText(version.text); }

void InstructionsModel::save() {
    const auto& now = state();
    if (now.saving || !now.editing)
        return;
    // Scope and text are copied out before the update, since now refers to the live state and the
    // call needs values that outlast it.
    auto scope = now.editing->scope;
    auto text = TextUnits::trimmed(now.editing->text);
    update([](State& next) {
        next.saving = true;
        next.saveError.reset();
    });
    auto repository = m_repository;
    auto id = m_projectId;
    perform(
        [repository, id, scope, text](const CancellationToken& cancel) {
            return InstructionCalls::saveInstruction(repository, id, scope, text, cancel);
        },
        [this](State& next, Instruction& saved) {
            // A list requested before the save could otherwise arrive after it and bring the old
            // text back.
            outdate(instructionsData);
            next.saving = false;
            if (next.instructions)
                replaceScope(*next.instructions, saved);
            else
                next.instructions = std::vector<Instruction>{saved};
            // Closes the sheet only if it still shows the saved scope; one opened for another
            // scope during the save stays open.
            if (next.editing && next.editing->scope == saved.scope)
                next.editing.reset();
        },
        [this](const Ended& ended) {
            if (ended.succeeded)
                return;
            // The flag is cleared even when there is no message to show; left set, it would block
            // each later save and edit.
            update([&](State& next) {
                next.saving = false;
                if (ended.message)
                    next.saveError = ended.message;
            });
        },
        Options::toCaller());
}

// Leaves saving alone, because a running save is not cancelled here and still resets the flag
// itself when it ends.
void InstructionsModel::closeSheet() {
    update([](State& next) {
        next.editing.reset();
        next.saveError.reset();
    });
}

void InstructionsModel::setMessageForm(MessageForm form) {
    update([&](State& next) { next.messageForm = std::move(form); });
}

void InstructionsModel::send() {
    const auto& now = state();
    if (now.sending || !now.messageForm.canSend())
        return;
    // The input is taken before the update, so the call sends the form as it stood when the check
    // passed.
    auto input = now.messageForm.input();
    update([](State& next) {
        next.sending = true;
        next.sendError.reset();
    });
    auto repository = m_repository;
    auto id = m_projectId;
    perform([repository, id, input](const CancellationToken& cancel) {
                return InstructionCalls::sendMessage(repository, id, input, cancel);
            },
            [this](State& next, TeamMessage& message) {
                // Works like the outdate in save: a message list requested before this send would
                // lack the new message.
                outdate(messagesData);
                next.sending = false;
                // If no list was loaded yet, the sent message starts one.
                auto messages = next.messages.value_or(std::vector<TeamMessage>{});
                messages.insert(messages.begin(), std::move(message));
                next.messages = std::move(messages);
                next.messageForm.text.clear();
                ++next.sent;
            },
            [this](const Ended& ended) {
                if (ended.succeeded)
                    return;
                // Only the flag and the error change, so the typed text remains and can be sent
                // again.
                update([&](State& next) {
                    next.sending = false;
                    if (ended.message)
                        next.sendError = ended.message;
                });
            },
            Options::toCaller());
}

}
