// ConnectThisComputerView: the connect-this-computer screen over its ConnectModel: this computer
// with its agent tools, the connect button, opening at login, and the message box.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace tessaront {

class ConnectModel;
class TessarontButton;
class ToggleSwitch;

class ConnectThisComputerView : public QWidget {
public:
    // onBack (when given) makes the screen start with a back button instead of the step label.
    ConnectThisComputerView(std::shared_ptr<ConnectModel> model, QString machineName, QString systemLine,
                            std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~ConnectThisComputerView() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    std::shared_ptr<ConnectModel> m_model;
    Subscription m_subscription;
    QVBoxLayout* m_rows = nullptr;
    TessarontButton* m_connect = nullptr;
    ToggleSwitch* m_openAtLogin = nullptr;
    QLabel* m_message = nullptr;
};

}
