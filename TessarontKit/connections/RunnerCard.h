// RunnerCard: what the card in place of a connection's tool groups says and does on the computer
// that runs the agents: sign in through the browser, allow the start command, save a key. Its
// words and block rule are pure functions; RunnerCardModel, on the model frame, keeps the card's
// own state and does the keyring work off the GUI thread.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/connections/ConnectionActions.h"
#include "TessarontKit/connections/ConnectionForms.h"
#include "TessarontKit/connections/ConnectorKeys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// The card's five blocks, by the first rule that holds.
enum class RunnerCardBlock {
    signInHere,      // waiting for a sign-in, and this computer can do it
    signInElsewhere, // waiting for a sign-in on the computer that runs the agents
    signedIn,        // a sign-in is stored here and the connection has not failed
    connecting,      // a server reached by address, no key saved, not failed
    statusAndKeys,   // where the reading stands, and the key form (here) or where to go
};

// What the card knows of this computer.
struct RunnerCardFacts {
    bool keys = false;   // this computer runs the agents (the keys are at hand)
    bool signer = false; // and can sign in through the browser
    bool allowed = false;
    bool hasKey = false;
    bool signedIn = false;
};

RunnerCardBlock runnerCardBlock(const Connector& connector, const RunnerCardFacts& facts);

// The card's rows as words; the widget lays them out.
struct RunnerCardText {
    enum class Tone { secondary, danger };
    struct Line {
        std::string text;
        Tone tone = Tone::secondary;
    };
    RunnerCardBlock block;
    // The header row beside the laptop icon; empty for a failed connection, which has failureTitle.
    std::string header;
    std::optional<std::string> failureTitle;
    std::vector<Line> lines;
    // Block C's check-mark line.
    std::optional<std::string> signedInLine;
    // Block A: the sign-in button's title.
    std::optional<std::string> signInButton;
    // This computer starts the server: the command rows.
    bool commandRows = false;
    std::string commandNote;
    // The key form of this computer: its title, its note and the field that names the carrier.
    bool keyForm = false;
    std::string keyTitle;
    std::string keyNote;
    bool envField = false;
    // Another computer runs the agents: the section that sends the user there.
    std::optional<std::string> elsewhereTitle;
    std::optional<std::string> elsewhereText;
};

RunnerCardText runnerCardText(const Connector& connector, const std::string& computer, const RunnerCardFacts& facts,
                              bool signingIn);

namespace RunnerCardWords {
inline constexpr std::string_view saved = "Saved on this computer. The runner reads the tools again.";
inline constexpr std::string_view keyPlaceholder = "Paste the key";
inline constexpr std::string_view keySavedPlaceholder = "A key is saved";
inline constexpr std::string_view keyLater = "To change it later, paste a new one here";
inline constexpr std::string_view allow = "Allow command";
inline constexpr std::string_view allowed = "Command allowed";
inline constexpr std::string_view saveKey = "Save key";
}

// The command as it will run, with what a terminal would hide made visible: line breaks, tabs and
// other control characters as escapes (\n, \t, \x1B), and bidirectional and invisible format
// characters as \u{202E}, so a command cannot look like another.
std::string visibleCommand(std::string_view command);

// The card's own state; it starts over for every connection id and source.
struct RunnerCardState {
    bool loaded = false; // the three values were read
    bool signingIn = false;
    bool allowing = false;
    bool saving = false;
    ConnectorKeyForm form;
    std::optional<std::string> saved;
    std::optional<std::string> error;
    bool allowed = false;
    bool hasKey = false;
    bool signedIn = false;
    // Counts changes of what the card is given (the connection, this computer's services).
    std::uint64_t given = 0;
    WorkState work;

    friend bool operator==(const RunnerCardState&, const RunnerCardState&) = default;
};

class RunnerCardModel : public ModelFrame<RunnerCardState>, public std::enable_shared_from_this<RunnerCardModel> {
public:
    using State = RunnerCardState;

    // keys and signer are borrowed (none: another computer runs the agents) and outlive every
    // task; refresh is the page's action, run on the GUI thread after each success.
    static std::shared_ptr<RunnerCardModel> make(WorkContext work, Connector connector, ConnectorKeys* keys,
                                                 ConnectorSignIn* signer, std::function<void(const Connector&)> refresh);

    const Connector& connector() const { return m_connector; }
    ConnectorKeys* keys() const { return m_keys; }
    ConnectorSignIn* signer() const { return m_signer; }
    RunnerCardFacts facts() const;

    // The runner started or stopped: this computer's rows come and go, the read values stay.
    void setServices(ConnectorKeys* keys, ConnectorSignIn* signer);
    // Reads the three values once, when the card comes on screen.
    void load();
    void editForm(ConnectorKeyForm form);
    // Not tied to the card: a sign-in that ends after the card went away still asks the page to
    // refresh.
    void signIn();
    void allowCommand();
    void saveKey();
    // A new source or status from the page (same id and source keep the card's state).
    void setConnector(Connector connector);

private:
    RunnerCardModel(WorkContext work, Connector connector, ConnectorKeys* keys, ConnectorSignIn* signer,
                    std::function<void(const Connector&)> refresh);
    // The end of an action: busy off, a failure's words in the card, the page's refresh after a
    // success.
    void ended(bool RunnerCardState::*busy, const Ended& end, const Connector& connector);

    Connector m_connector;
    ConnectorKeys* m_keys;
    ConnectorSignIn* m_signer;
    std::function<void(const Connector&)> m_refresh;
};

// The words of a failure shown in the card.
std::string runnerCardErrorText(const std::exception_ptr& error);

}
