// ConnectThisComputerView: the connect-this-computer screen over its ConnectModel: this computer
// with its agent tools, the connect button, opening at login, and the message box. Built once: a
// change of the model sets the controls' state and keeps each tool's row by its executor, so the
// focus and the scroll position survive every change.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessaront {

class ConnectModel;
class ScrollingPage;
class TessarontButton;
class ToggleSwitch;

namespace connect_detail {
class CardRow;
}

class ConnectThisComputerView : public QWidget {
public:
    // onBack (when given) makes the screen start with a back button instead of the step label;
    // onConnected (when given) runs once a connection pressed on this screen succeeded, while the
    // screen is still there.
    ConnectThisComputerView(std::shared_ptr<ConnectModel> model, QString machineName, QString systemLine,
                            std::function<void()> onBack = {}, QWidget* parent = nullptr,
                            std::function<void()> onConnected = {});
    ~ConnectThisComputerView() override;

private:
    void render();
    void renderTools();

    std::shared_ptr<ConnectModel> m_model;
    std::function<void()> m_onConnected;
    Subscription m_subscription;
    ScrollingPage* m_page = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_looking = nullptr;
    std::vector<connect_detail::CardRow*> m_tools;
    TessarontButton* m_connect = nullptr;
    ToggleSwitch* m_openAtLogin = nullptr;
    QLabel* m_message = nullptr;
};

}
