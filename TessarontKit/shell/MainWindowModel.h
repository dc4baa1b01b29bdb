// MainWindowModel: the main window without Qt: what it shows (sign-in, connect this computer or
// the main view, as the signed-in user and the computers list say), and its background work: the
// main view's first loads when it appears (the computers, then the inbox), the activity watch
// while it shows, a reload each time the window becomes active again (the inbox, then the
// computers), and the launcher badge on the open count.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/shell/WindowContent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class FirebaseSession;
class InboxModel;
class RunnersModel;
struct SignedInUser;

struct MainWindowState {
    WindowContent content = WindowContent::signIn;

    friend bool operator==(const MainWindowState&, const MainWindowState&) = default;
};

class MainWindowModel : public ModelFrame<MainWindowState> {
public:
    using State = MainWindowState;

    struct Parts {
        const Observable<std::optional<SignedInUser>>& user;
        // True while the session kept in the keyring is being read.
        const Observable<bool>& restoring;
        std::shared_ptr<RunnersModel> runners;
        std::shared_ptr<InboxModel> inbox;
        const Observable<std::int64_t>& openCount;
        // Shows a count on the launcher badge (0 or less hides it).
        std::function<void(std::int64_t)> showBadge;
    };

    static std::shared_ptr<MainWindowModel> create(WorkContext context, Parts parts);

    // The window's active state, told at every change (and once at the start); becoming active
    // again while the main view shows reloads what it shows.
    void windowActive(bool active);
    // The window is the active one, as last told.
    bool active() const { return m_active; }

    // What the window shows is worked out from the user and the computers, so nothing of an
    // account stays in the state; the main view's loads and watch of the account that leaves end.
    void reset() override;
    // The main view's work ends with the model's own.
    void endWork() override;

private:
    MainWindowModel(WorkContext context, Parts parts);

    void follow();
    void mainViewAppeared();

    Parts m_parts;
    bool m_active = false;
    WorkScope m_mainView; // one showing of the main view
    std::vector<Subscription> m_subscriptions;
};

}
