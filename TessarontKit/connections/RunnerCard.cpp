/*
 * Decides what a connection's card shows and runs the actions behind its buttons. The block is
 * chosen from the connector's status and the facts of this computer, and the words are then built
 * from that block without touching any state. The model supplies those facts from its borrowed
 * services and its stored state. Its three actions follow one path: a busy flag goes up, copies of
 * the inputs go to a task, success updates the state, and ended lowers the flag and asks the page
 * to refresh. Exceptions become card words through runnerCardFailure.
 */
#include "TessarontKit/connections/RunnerCard.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "foundation/Error.h"

#include <fmt/format.h>

namespace tessaront {

// The order of the tests matters. A connector waiting for a sign-in gets a sign-in block even when
// facts.signedIn is true, because the server's request outranks what is stored here. A failed
// connector skips the two middle rules, so a stored sign-in or a missing key cannot hide the
// failure reason and the key form.
RunnerCardBlock runnerCardBlock(const Connector& connector, const RunnerCardFacts& facts) {
    bool failed = connector.status == ConnectorStatus::failed;
    if (connector.status == ConnectorStatus::signIn)
        return facts.signer ? RunnerCardBlock::signInHere : RunnerCardBlock::signInElsewhere;
    if (facts.signedIn && !failed)
        return RunnerCardBlock::signedIn;
    // Once a key is saved, a server reached by address falls through to statusAndKeys, where the
    // key can be replaced.
    if (ConnectionText::isURLServer(connector) && !failed && !facts.hasKey)
        return RunnerCardBlock::connecting;
    return RunnerCardBlock::statusAndKeys;
}

// Four of the blocks fill their own rows and return from the switch. Only statusAndKeys leaves it
// and goes on to the key form or the directions to another computer, so in the other blocks those
// fields keep their empty defaults.
RunnerCardText runnerCardText(const Connector& connector, const std::string& computer, const RunnerCardFacts& facts,
                              bool signingIn) {
    using Tone = RunnerCardText::Tone;
    RunnerCardText text;
    text.block = runnerCardBlock(connector, facts);
    const auto& name = connector.name;
    bool command = ConnectionText::runsCommand(connector);
    bool mcp = connector.kind == ConnectorKind::mcp;
    switch (text.block) {
    case RunnerCardBlock::signInHere:
        text.header = "Sign in to " + name;
        text.lines.push_back({name + " asks you to sign in before the runner can list its tools. Tessaront opens it "
                                     "in your browser. The sign-in stays in the keyring on this computer: the cloud "
                                     "never sees it."});
        // While a sign-in runs only the button's title changes; the header and the explanation
        // stay put.
        text.signInButton = signingIn ? "Waiting for the browser\u2026" : "Sign in to " + name;
        return text;
    case RunnerCardBlock::signInElsewhere: {
        auto elsewhere = ConnectionText::signInElsewhereText(connector, computer);
        text.header = elsewhere.title;
        text.lines.push_back({name + " asks you to sign in before the runner can list its tools."});
        text.lines.push_back({elsewhere.text});
        return text;
    }
    case RunnerCardBlock::signedIn:
        text.header = computer + " reads the tools";
        text.signedInLine = "Signed in to " + name + ". The sign-in stays in the keyring on this computer.";
        text.lines.push_back({"The runner reads the tools on its next check, usually within a minute. Then each one "
                              "shows up here with its mode, and new ones wait for you to confirm them."});
        return text;
    case RunnerCardBlock::connecting:
        text.header = computer + " reads the tools";
        text.lines.push_back({"The runner connects to the server on its next check, usually within a minute. If the "
                              "server asks you to sign in or for a key, you do it here. Then each tool shows up with "
                              "its mode, and new ones wait for you to confirm them."});
        return text;
    case RunnerCardBlock::statusAndKeys:
        break;
    }
    if (connector.status == ConnectorStatus::failed) {
        text.failureTitle = "The runner could not read the tools";
        // The service's own message is optional, so a fixed sentence stands in when it is absent.
        // The header is left empty in this branch because failureTitle takes its place.
        text.lines.push_back({connector.message.value_or("No reason was given."), Tone::danger});
        text.lines.push_back({"Fix the source or the key, then tap Refresh tools."});
    } else if (facts.keys && command) {
        text.header = computer + " starts this server";
    } else {
        text.header = computer + (mcp ? " reads the tools" : " reads the schema");
        text.lines.push_back({std::string("The runner reads the ") + (mcp ? "tools" : "operations") +
                              " on its next check, usually within a minute. Then each one shows up here with its "
                              "mode, and new ones wait for you to confirm them."});
    }
    // Exactly one of the two sections is filled: the form when the keys are at hand, otherwise the
    // pointer to the computer that has them.
    if (facts.keys) {
        text.commandRows = command;
        text.commandNote = "Tessaront runs this command on this computer to start the MCP server, with your "
                           "user\u2019s rights. Allow it only if you trust where it comes from. If the command "
                           "changes, it waits for you again.";
        text.keyForm = true;
        text.keyTitle = command ? "If the server needs a key" : "If the API needs a key";
        text.keyNote = command ? "The server reads the key from an environment variable. It stays in the keyring on "
                                 "this computer: the cloud never sees it, and Tessaront never shows it again."
                               : "The key stays in the keyring on this computer: the cloud never sees it, and "
                                 "Tessaront never shows it again.";
        // A started server takes its key from an environment variable, so the form must ask for
        // the variable's name. saveKey uses the same runsCommand test when it checks the form.
        text.envField = command;
    } else {
        text.elsewhereTitle = command ? "Allow the command" : "If the API needs a key";
        text.elsewhereText =
            "Open Tessaront on " + computer +
            (command ? " to allow the command and enter a key, if the server needs one. The key stays in the keyring "
                       "on that computer: the cloud never sees it."
                     : " and enter it on this connection there. The key stays in the keyring on that computer: the "
                       "cloud never sees it.");
    }
    return text;
}

std::string visibleCommand(std::string_view command) {
    std::string shown;
    std::size_t i = 0;
    while (i < command.size()) {
        auto byte = static_cast<unsigned char>(command[i]);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\\') {
            // A backslash is doubled so that escapes stay unambiguous: a real line break shows as
            // \n, while a typed backslash followed by n shows as \\n.
            shown += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += fmt::format("\\x{:02X}", byte);
        } else if (byte >= 0x80) {
            // Decode one UTF-8 sequence; a broken one shows its bytes.
            std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            char32_t point = length == 4 ? byte & 0x07 : length == 3 ? byte & 0x0F : byte & 0x1F;
            // The length test comes before the loop because the loop reads ahead by index; a
            // sequence cut off at the end of the command must not be read past it.
            bool valid = length > 1 && i + length <= command.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                auto next = static_cast<unsigned char>(command[i + k]);
                valid = (next & 0xC0) == 0x80;
                point = (point << 6) | (next & 0x3F);
            }
            if (!valid) {
                shown += fmt::format("\\x{:02X}", byte);
                // Moves on by one byte, not by the expected length, so readable characters after a
                // broken lead byte are still examined and shown.
                ++i;
                continue;
            }
            // These are the C1 controls, the Arabic letter mark, the soft hyphen, zero-width
            // characters and direction marks, line and paragraph separators, bidirectional
            // embeddings, overrides and isolates, the word joiner and its invisible neighbours,
            // and the byte order mark.
            bool hidden = (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x00AD ||
                          (point >= 0x200B && point <= 0x200F) || (point >= 0x2028 && point <= 0x202E) ||
                          (point >= 0x2060 && point <= 0x2069) || point == 0xFEFF;
            if (hidden)
                shown += fmt::format("\\u{{{:04X}}}", static_cast<std::uint32_t>(point));
            else
                shown.append(command.substr(i, length));
            // Skips the whole sequence, then continues past the shared increment at the bottom,
            // which would otherwise drop the following byte.
            i += length;
            continue;
        } else {
            shown += static_cast<char>(byte);
        }
        ++i;
    }
    return shown;
}

// Rethrows to sort the failure by type. An Error carries words fit for the card; anything else
// gets a general sentence so that its technical text stays out of view. The pointer must hold an
// exception, since rethrowing a null one is undefined.
std::string runnerCardErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        return failure.message();
    } catch (...) {
        return "Something went wrong on this computer. Try again.";
    }
}

namespace {

// The card's failures: called off says nothing, the rest in the card's own words.
Failure runnerCardFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return Failure::quiet();
    } catch (...) {
    }
    return Failure::shown(runnerCardErrorText(error));
}

}

std::shared_ptr<RunnerCardModel> RunnerCardModel::make(WorkContext work, Connector connector, ConnectorKeys* keys,
                                                       ConnectorSignIn* signer,
                                                       std::function<void(const Connector&)> refresh) {
    // The constructor is private, so make_shared could not reach it. Handing out a shared_ptr from
    // the start is also what lets signIn call shared_from_this.
    return std::shared_ptr<RunnerCardModel>(new RunnerCardModel(work, std::move(connector), keys, signer, std::move(refresh)));
}

RunnerCardModel::RunnerCardModel(WorkContext work, Connector connector, ConnectorKeys* keys, ConnectorSignIn* signer,
                                 std::function<void(const Connector&)> refresh)
    : ModelFrame(work, &runnerCardFailure, {}), m_connector(std::move(connector)), m_keys(keys), m_signer(signer),
      m_refresh(std::move(refresh)) {}

// Whether the services exist is read from the pointers at the time of the call, not from the
// state, so a change through setServices shows at once without another load.
RunnerCardFacts RunnerCardModel::facts() const {
    const auto& s = state();
    return {m_keys != nullptr, m_signer != nullptr, s.allowed, s.hasKey, s.signedIn};
}

void RunnerCardModel::setServices(ConnectorKeys* keys, ConnectorSignIn* signer) {
    m_keys = keys;
    m_signer = signer;
    // The pointers live outside State, so replacing them alone would leave the state equal to what
    // it was. The counter makes it differ.
    update([](State& s) { ++s.given; });
}

void RunnerCardModel::setConnector(Connector connector) {
    m_connector = std::move(connector);
    update([](State& s) { ++s.given; });
}

// Shared ending of the three actions; the member pointer names which busy flag to lower, on
// success and failure alike. An end without a message leaves the current error as it is. The
// connector passed in is the one the action started with, which may no longer be m_connector.
void RunnerCardModel::ended(bool RunnerCardState::*busy, const Ended& end, const Connector& connector) {
    update([&](State& s) {
        s.*busy = false;
        if (end.message)
            s.error = end.message;
    });
    if (end.succeeded && m_refresh)
        m_refresh(connector);
}

void RunnerCardModel::load() {
    if (!m_keys) {
        // With no store to ask, the answers are settled at once, and loaded is still set so that
        // the card does not wait for a read.
        update([](State& s) {
            s.loaded = true;
            s.allowed = s.hasKey = s.signedIn = false;
        });
        return;
    }
    struct Read {
        bool allowed, hasKey, signedIn;
    };
    // The task works on these copies, so setConnector or setServices can change the members while
    // it runs.
    auto* keys = m_keys;
    auto id = m_connector.id;
    auto source = m_connector.source;
    // A read that fails shows the card as knowing none of the three.
    perform(
        [keys, id, source](const CancellationToken&) {
            try {
                return Read{keys->isCommandAllowed(id, source), keys->hasKey(id), keys->isSignedIn(id, source)};
            } catch (...) {
                return Read{false, false, false};
            }
        },
        [](State& s, Read& read) {
            s.loaded = true;
            s.allowed = read.allowed;
            s.hasKey = read.hasKey;
            s.signedIn = read.signedIn;
        });
}

void RunnerCardModel::editForm(ConnectorKeyForm form) {
    update([&](State& s) { s.form = std::move(form); });
}

void RunnerCardModel::signIn() {
    // The flag is raised before the task starts, so a second tap returns here and does not open
    // another sign-in.
    if (!m_signer || state().signingIn)
        return;
    update([](State& s) {
        s.signingIn = true;
        s.error.reset();
    });
    auto* signer = m_signer;
    auto connector = m_connector;
    auto options = Options::toCaller();
    // A sign-in blocks for as long as the user takes in the browser, so it goes to the lane for
    // long waits, apart from the short keyring work.
    options.lane = Lane::longWait;
    // The ending lambda captures a bare this. Passing a shared pointer along ties the model's
    // lifetime to the task, so ended can still run after the card has gone.
    options.outlives = shared_from_this();
    perform([signer, connector](const CancellationToken& cancel) { signer->signIn(connector.id, connector.source, cancel.stopToken()); },
            [](State& s) { s.signedIn = true; },
            [this, connector](const Ended& end) { ended(&State::signingIn, end, connector); }, std::move(options));
}

void RunnerCardModel::allowCommand() {
    if (!m_keys || state().allowing)
        return;
    update([](State& s) { s.allowing = true; });
    auto* keys = m_keys;
    auto connector = m_connector;
    // Allows the source as it stood when the user tapped. A source that changes meanwhile is a
    // different command and needs its own permission.
    perform([keys, connector](const CancellationToken&) { keys->allowCommand(connector.id, connector.source); },
            [](State& s) { s.allowed = true; },
            [this, connector](const Ended& end) { ended(&State::allowing, end, connector); }, Options::toCaller());
}

void RunnerCardModel::saveKey() {
    bool needsEnv = ConnectionText::runsCommand(m_connector);
    // The form is checked here too, with the environment variable required only for a server
    // started by a command, so an incomplete form never reaches the store.
    if (!m_keys || state().saving || !state().form.canSave(needsEnv))
        return;
    update([](State& s) { s.saving = true; });
    auto* keys = m_keys;
    auto connector = m_connector;
    // Copied out of the state on this side, because the task must not read the model's state while
    // the user may be editing it.
    auto form = state().form;
    perform([keys, connector, form](const CancellationToken&) { keys->saveKey(connector.id, form); },
            [](State& s) {
                // The key leaves the form once it is stored, so the card's state does not go on
                // holding it; the other fields of the form remain.
                s.form.key.clear();
                s.hasKey = true;
                // Saving a key replaces a stored sign-in, so the card no longer claims one.
                s.signedIn = false;
                s.error.reset();
                s.saved = std::string(RunnerCardWords::saved);
            },
            [this, connector](const Ended& end) { ended(&State::saving, end, connector); }, Options::toCaller());
}

}
