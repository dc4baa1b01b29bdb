// ConnectComputerView: the connect-a-computer screen for a device other than the computer itself:
// how to connect a computer (install, sign in with the same account, press connect) and a state
// row that follows its ComputerWatcher: waiting, the last failed look, or connected. A moment after
// connected (the watcher's settle) it runs onConnected once, unless the screen went away first.
// The desktop application does not open it (it connects the computer it runs on itself).
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

class QLabel;

namespace tessaront {

class ComputerWatcher;

class ConnectComputerView : public QWidget {
public:

    // onBack (when given) puts a back button where the step label would be.
    ConnectComputerView(std::shared_ptr<ComputerWatcher> watcher, std::function<void()> onConnected,
                        std::function<void()> onBack = {}, QWidget* parent = nullptr);
    QString stateText() const;
    QColor stateColour() const;

private:
    void render();

    std::shared_ptr<ComputerWatcher> m_watcher;
    std::function<void()> m_onConnected;
    Subscription m_subscription;
    QWidget* m_dot = nullptr;
    QLabel* m_state = nullptr;
    bool m_told = false;
};

}
