// ConnectModel: the connect-this-computer screen. It shows this computer with its agent tools,
// connects it to the signed-in account with one press (a pairing code is made for the account
// and redeemed at once as this computer, then the runner starts and the computers are reloaded)
// and switches opening at login. GUI thread only.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/computers/RunnerHost.h"
#include "TessarontKit/computers/RunnersModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

class LoginItem;

class ConnectModel : public std::enable_shared_from_this<ConnectModel> {
public:
    // One agent tool's row on the screen.
    struct ExecutorRow {
        enum class Tone { success, warning, secondary };
        std::string title;
        std::string detail;
        std::string chip;
        Tone tone;

        friend bool operator==(const ExecutorRow&, const ExecutorRow&) = default;
    };

    struct State {
        bool busy = false;
        std::optional<std::string> error;
        bool openAtLogin = false;

        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr std::string_view lookingForTools = "Looking for Claude Code and Codex…";
    static constexpr std::string_view note =
        "The cloud gives this computer a token for your account only. You can disconnect it in Settings.";

    // onConnected runs after a successful connection; the model reads openAtLogin from item now.
    static std::shared_ptr<ConnectModel> create(std::shared_ptr<RunnerHost> host, std::shared_ptr<RunnersModel> runners,
                                                LoginItem& item, std::function<void()> onConnected);

    const State& state() const { return m_state.get(); }
    // Runs after a change of the screen's own state, the host's status or the computers list.
    [[nodiscard]] Subscription observe(std::function<void()> callback);

    const std::optional<RunnerHost::Status>& status() const { return m_host->status().get(); }
    // This computer's stored runner belongs to the signed-in account.
    bool isConnected() const;
    std::string buttonLabel() const;
    bool buttonEnabled() const;
    // The message box: the last failure, else a keyring that cannot be read, else the note.
    std::string message() const;
    bool messageIsError() const;

    static ExecutorRow executorRow(const ExecutorStatus& status);

    // The screen came on screen: refresh this computer's status.
    void appeared();
    // The connect button.
    void connect();
    // The open-at-login switch; shows the real state afterwards, also after a failure.
    void setOpenAtLogin(bool on);

private:
    ConnectModel(std::shared_ptr<RunnerHost> host, std::shared_ptr<RunnersModel> runners, LoginItem& item,
                 std::function<void()> onConnected);

    void fail(const std::exception_ptr& error);
    void update(const std::function<void(State&)>& change);

    std::shared_ptr<RunnerHost> m_host;
    std::shared_ptr<RunnersModel> m_runners;
    LoginItem& m_item;
    std::function<void()> m_onConnected;
    Observable<State> m_state;
};

}
