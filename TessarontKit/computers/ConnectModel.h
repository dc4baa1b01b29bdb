// ConnectModel: the connect-this-computer screen. It shows this computer with its agent tools,
// connects it to the signed-in account with one press (a pairing code is made for the account
// and redeemed at once as this computer, then the runner starts and the computers are reloaded)
// and switches opening at login. Its state holds what the screen shows, the host's status and
// whether the account lists this computer included, so the screen hears one change at a time.
// GUI thread only.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/computers/ComputersText.h"
#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/hosting/RunnerHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class LoginItem;

struct ConnectState {
    // This computer as the host last worked it out; none while it is being looked at.
    std::optional<RunnerHost::Status> status;
    // This computer's stored runner belongs to the signed-in account.
    bool connected = false;
    std::optional<std::string> keyringProblem;
    bool busy = false;
    std::optional<std::string> error;
    bool openAtLogin = false;

    friend bool operator==(const ConnectState&, const ConnectState&) = default;
};

class ConnectModel : public ModelFrame<ConnectState>, public std::enable_shared_from_this<ConnectModel> {
public:
    using State = ConnectState;
    using ExecutorRow = ComputersText::ExecutorRow;

    // onConnected runs after a successful connection; the model reads openAtLogin from item now.
    static std::shared_ptr<ConnectModel> create(WorkContext context, std::shared_ptr<RunnerHost> host,
                                                std::shared_ptr<RunnersModel> runners, LoginItem& item,
                                                std::function<void()> onConnected);

    const std::optional<RunnerHost::Status>& status() const { return state().status; }
    bool isConnected() const { return state().connected; }
    std::string buttonLabel() const;
    bool buttonEnabled() const;
    // The message box: the last failure, else a keyring that cannot be read, else the note.
    std::string message() const;
    bool messageIsError() const;

    static ExecutorRow executorRow(const ExecutorStatus& status) { return ComputersText::executorRow(status); }

    // The screen came on screen: this computer's status is worked out afresh, within showing.
    void appeared(WorkScope& showing);
    // The connect button; connected (when given) runs after a connection that succeeded, once
    // the model no longer shows it under way.
    void connect(std::function<void()> connected = {});
    // The open-at-login switch; shows the real state afterwards, also after a failure.
    void setOpenAtLogin(bool on);

    // The connection under way and its words belong to the account that leaves: the attempt ends
    // where it is, unheard, and the screen shows this computer as it is now.
    void reset() override;

private:
    ConnectModel(WorkContext context, std::shared_ptr<RunnerHost> host, std::shared_ptr<RunnersModel> runners,
                 LoginItem& item, std::function<void()> onConnected);

    void follow();
    void fail(const std::exception_ptr& error);

    std::shared_ptr<RunnerHost> m_host;
    std::shared_ptr<RunnersModel> m_runners;
    LoginItem& m_item;
    std::function<void()> m_onConnected;
    std::vector<Subscription> m_subscriptions;
};

}
