// TrayPopupModel: what the tray's popup shows and does. Its state is worked out from the signed-in
// user, the inbox and the computers: the header's title, up to three open escalations as cards
// with Approve, Reject and Open, the runner line, what the settings menu offers, and the words of a
// failed answer, kept until the next answer or until the popup closes. Each showing of the popup
// reloads the inbox and then the computers, and the reload is called off when the popup closes.
// The buttons decide what the main window shows through the shared navigation. GUI thread only.
#pragma once

#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/service/WallClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class InboxModel;
class Navigation;
class RunnersModel;

struct TrayPopupState {
    struct Card {
        std::string id;
        std::string source;  // "<Role> · <project>"
        std::string age;     // short form
        std::string verdict;
        // For a held tool call: which tool on which server Approve lets through.
        std::optional<std::string> heldCall;
        // An answer is on its way: the buttons are off.
        bool sending = false;

        friend bool operator==(const Card&, const Card&) = default;
    };

    bool signedIn = false;
    std::string title;
    std::vector<Card> cards;
    // The footer's status; none while nobody is signed in.
    std::optional<std::string> runnerLine;
    bool runnerOnline = false;
    // The tray icon's number: the open escalations, 0 while nobody is signed in.
    std::int64_t count = 0;
    // Why the last answer from the popup failed, until the next answer or the close.
    std::optional<std::string> answerError;
    WorkState work;

    // "Settings…" is offered only to a signed-in user.
    bool settingsEnabled() const { return signedIn; }
    friend bool operator==(const TrayPopupState&, const TrayPopupState&) = default;
};

class TrayPopupModel : public ModelFrame<TrayPopupState>, public std::enable_shared_from_this<TrayPopupModel> {
public:
    using State = TrayPopupState;
    static constexpr std::size_t maxCards = 3;

    struct Parts {
        WorkContext context;
        const Observable<std::optional<SignedInUser>>& user;
        std::shared_ptr<InboxModel> inbox;
        std::shared_ptr<RunnersModel> runners;
        // Outlives the model.
        Navigation& navigation;
        // The time and zone the cards' ages are written in.
        WallClock clock;
        // The application's one quit path.
        std::function<void()> quit;
    };

    static std::shared_ptr<TrayPopupModel> create(Parts parts);

    // The popup came on screen: the state is worked out anew and the reload of this showing
    // starts (nothing to load while nobody is signed in).
    void shown();
    // The popup closed: its reload is called off and a failure's words are forgotten.
    void hidden();
    bool showing() const { return m_showing; }

    // Answers one escalation with "approve" or "reject", neither text nor option; the inbox model
    // sends at most one answer per escalation at a time.
    void approve(const std::string& escalationId);
    void reject(const std::string& escalationId);
    // The inbox in the main window, with this escalation chosen.
    void open(const std::string& escalationId);
    // The main window on the inbox.
    void openTessaront();
    // The main window on the settings; nothing while nobody is signed in.
    void openSettings();
    void quit();

    // A failure's words and an answer still under way belong to the account that leaves; the
    // cards are worked out anew.
    void reset() override;
    // The reload of a showing ends with the model's own work.
    void endWork() override;

private:
    explicit TrayPopupModel(Parts parts);
    void start();
    void rebuild();
    void answer(const std::string& escalationId, const char* kind);

    Parts m_parts;
    WorkScope m_showingScope; // the reload of one showing
    bool m_showing = false;
    std::uint64_t m_showings = 0;
    std::vector<Subscription> m_subscriptions;
};

}
