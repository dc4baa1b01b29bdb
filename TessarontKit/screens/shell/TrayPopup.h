// TrayPopup: the frameless window that opens from the tray icon, 360 wide: the header with what
// needs the person and the settings menu, a failed answer's words, up to three escalation cards
// with Approve, Reject and Open, the runner line and "Open Tessaront". It closes when the focus
// leaves it, and on Escape. Built once; cards are kept by escalation id and
// updated in place. Each showing tells the model, which reloads what it shows while it is open.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QLabel;
class QAction;
class QToolButton;
class QVBoxLayout;

namespace tessaront {

class TessarontButton;
class TrayPopupModel;

namespace tray_detail {
class TrayCard;
class RunnerDot;
}

class TrayPopup : public QWidget {
public:
    static constexpr int popupWidth = 360;

    // window: a popup window of its own (the tray's), whose showings the model hears of;
    // embedded: a plain widget that only renders the model (a preview in the gallery).
    enum class Form { window, embedded };
    TrayPopup(std::shared_ptr<TrayPopupModel> model, Form form, QWidget* parent = nullptr);
    ~TrayPopup() override;

    // Shows the popup beside anchor (the tray icon's place, or the pointer's), inside its screen.
    void popUpAt(const QRect& anchor);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void fitHeight();

    std::shared_ptr<TrayPopupModel> m_model;
    Form m_form;
    bool m_hadFocus = false; // the focus came this showing; losing it closes the popup
    Subscription m_subscription;
    QLabel* m_title = nullptr;
    QToolButton* m_settings = nullptr;
    QAction* m_settingsItem = nullptr;
    QLabel* m_error = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    std::map<std::string, tray_detail::TrayCard*> m_cards;
    QWidget* m_runner = nullptr;
    tray_detail::RunnerDot* m_dot = nullptr;
    QLabel* m_runnerLine = nullptr;
};

}
