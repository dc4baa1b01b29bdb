// ConnectComputerView: the connect-a-computer screen for a device other than the computer itself:
// how to connect a computer (install, sign in with the same account, press connect) and a state
// row that follows its ComputerWatcher: waiting, the last failed look, or connected. A moment after
// connected (the watcher's settle) it runs onConnected once, unless the screen went away first.
// The desktop application does not open it (it connects the computer it runs on itself).
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tessaront {

class ComputerWatcher;

class ConnectComputerView : public QWidget {
public:
    static constexpr std::string_view downloadPage = "https://tessaront.app/download";

    // onBack (when given) puts a back button where the step label would be.
    ConnectComputerView(std::shared_ptr<ComputerWatcher> watcher, std::function<void()> onConnected,
                        std::function<void()> onBack = {}, QWidget* parent = nullptr);
    // What this showing started ends with the screen.
    ~ConnectComputerView() override;
    QString stateText() const;
    QColor stateColour() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    std::shared_ptr<ComputerWatcher> m_watcher;
    std::function<void()> m_onConnected;
    std::optional<CancellationSource> m_showing; // one showing of the screen
    Subscription m_subscription;
    QWidget* m_dot = nullptr;
    QLabel* m_state = nullptr;
    bool m_told = false;
};

}
