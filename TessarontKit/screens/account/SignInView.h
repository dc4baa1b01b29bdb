// SignInView: the sign-in screen over the SignInModel: sign in or create an account with email
// and password, continue with Apple or Google, or get a link to set a new password. The screen
// opens with the keyboard focus in the email input, Return is the primary button of every page,
// Escape leaves the reset pages, and the keyboard focus comes back when the column takes input
// again after an operation.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace tessaront {

class SignInModel;
class TessarontButton;
class TextLink;

class SignInView : public QWidget {
public:
    SignInView(std::shared_ptr<SignInModel> model, QWidget* parent = nullptr);
    ~SignInView() override;

    // Moves the keyboard focus to the email input.
    void focusEmail();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void pressPrimary();
    void pressLink();
    // Return: the page's primary button (from the sign-in page's email input: on to the password).
    void pressReturn();
    // Escape: from the reset pages back to the sign-in page.
    void pressEscape();
    // Enables or disables the whole column, and gives the focus back to where it was.
    void setColumnEnabled(bool enabled);

    std::shared_ptr<SignInModel> m_model;
    Subscription m_subscription;

    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_providers = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_emailGroup = nullptr;
    QWidget* m_passwordGroup = nullptr;
    QWidget* m_forgotRow = nullptr;
    QWidget* m_messageRow = nullptr;
    QWidget* m_primaryRow = nullptr;
    QWidget* m_linkRow = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_message = nullptr;
    TessarontButton* m_primary = nullptr;
    TextLink* m_link = nullptr;
    QWidget* m_cancelRow = nullptr;
    TextLink* m_cancel = nullptr;
    QPointer<QWidget> m_focusBefore;
    bool m_hadFocus = false;
};

}
