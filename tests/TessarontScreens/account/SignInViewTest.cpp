// The sign-in screen's widget over its model: Return in each input, one press one operation,
// the whole column disabled while busy or not set up, typing clearing the message, text set
// through the accessibility interface reaching the form, and an accessible name on every control;
// the focus given back once the column takes input again, Return as the primary button of every
// page wherever the focus is, Escape leaving the reset pages, and the focus shown on every Tab stop.
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontScreens/account/SignInView.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ScriptedAuth.h"
#include "tests/support/WidgetChecks.h"

#include "TessarontKit/account/SignInError.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::named;

class SignInViewTest : public ::testing::Test {
protected:
    SignInViewTest() {
        view.resize(1280, 800);
        view.show();
        QApplication::setActiveWindow(&view);
        QApplication::processEvents();
    }
    ~SignInViewTest() override {
        auth.release();
        worker.waitIdle(std::chrono::seconds(10));
        queue.drain();
    }

    QLineEdit& email() { return *named<QLineEdit>(view, "Email"); }
    QLineEdit& password() { return *named<QLineEdit>(view, "Password"); }
    QAbstractButton* button(const QString& name) { return named<QAbstractButton>(view, name); }
    void settle() { ASSERT_TRUE(queue.runUntil([&] { return !model->form().busy; })); }

    QApplication& app = test::offscreenApplication(); // first: the widgets below need it
    test::ManualMainQueue queue;
    test::ScriptedAuth auth;
    ThreadPool worker{2};
    std::shared_ptr<SignInModel> model = SignInModel::create(auth, WorkContext{queue, worker});
    SignInView view{model};
};

// Typing right away goes into the email input: as its own window, and as the page a window's
// stack turns to (the main window after a sign-out).
TEST_F(SignInViewTest, TheScreenOpensWithTheFocusInTheEmailInput) {
    EXPECT_EQ(QApplication::focusWidget(), &email());
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &view, "ada@example.org");
    EXPECT_EQ(model->form().email, "ada@example.org");

    QWidget window;
    auto* stack = new QStackedLayout(&window);
    auto* before = new QWidget(&window);
    stack->addWidget(before);
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto fresh = SignInModel::create(auth, WorkContext{queue, worker});
    auto* page = new SignInView(fresh, &window);
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), named<QLineEdit>(*page, "Email"));
}

TEST_F(SignInViewTest, ReturnMovesOnThenSubmits) {
    email().setFocus();
    QTest::keyClicks(&email(), "ada@example.org");
    QTest::keyClick(&email(), Qt::Key_Return);
    EXPECT_TRUE(password().hasFocus());
    EXPECT_EQ(model->form().email, "ada@example.org");
    EXPECT_TRUE(auth.calls().empty());

    QTest::keyClicks(&password(), "secret");
    QTest::keyClick(&password(), Qt::Key_Return);
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"signIn ada@example.org secret"}));
}

TEST_F(SignInViewTest, ReturnOnTheResetPageSendsTheLink) {
    QTest::mouseClick(button("Forgot password?"), Qt::LeftButton);
    ASSERT_EQ(model->page(), SignInModel::Page::reset);
    email().setFocus();
    QTest::keyClicks(&email(), "ada@example.org");
    QTest::keyClick(&email(), Qt::Key_Return);
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"reset ada@example.org"}));
    EXPECT_NE(button("Back to sign in"), nullptr);
    EXPECT_NE(button("Didn't get it? Send again"), nullptr);
}

TEST_F(SignInViewTest, DisabledWhileBusyAndOnePressOneOperation) {
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    auth.hold();
    auto* signIn = button("Sign in");
    ASSERT_NE(signIn, nullptr);
    QTest::mouseClick(signIn, Qt::LeftButton);
    QTest::mouseClick(signIn, Qt::LeftButton);
    ASSERT_TRUE(auth.waitForCalls(1));
    for (auto* control : view.findChildren<QAbstractButton*>())
        EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
    EXPECT_FALSE(email().isEnabled());
    EXPECT_FALSE(password().isEnabled());
    QTest::keyClick(&view, Qt::Key_Return);

    auth.release();
    settle();
    EXPECT_EQ(auth.calls().size(), 1u);
    EXPECT_TRUE(signIn->isEnabled());
    EXPECT_TRUE(email().isEnabled());
}

TEST_F(SignInViewTest, TypingClearsTheMessage) {
    QTest::mouseClick(button("Sign in"), Qt::LeftButton);
    settle();
    auto* message = named<QLabel>(view, "Enter an email address.");
    ASSERT_NE(message, nullptr);
    email().setFocus();
    QTest::keyClicks(&email(), "a");
    EXPECT_FALSE(message->isVisible());
}

// Assistive technology sets an input's text through its accessible interface, as a whole, not
// key by key; the form sees it like typing, and the message goes as it would.
TEST_F(SignInViewTest, TextSetThroughAccessibilityReachesTheForm) {
    QTest::mouseClick(button("Sign in"), Qt::LeftButton);
    settle();
    ASSERT_NE(named<QLabel>(view, "Enter an email address."), nullptr);
    for (auto* input : {&email(), &password()}) {
        auto* accessible = QAccessible::queryAccessibleInterface(input);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->editableTextInterface(), nullptr);
        auto text = input == &email() ? QString("ada@example.org") : QString("secret");
        accessible->editableTextInterface()->replaceText(0, accessible->textInterface()->characterCount(), text);
    }
    EXPECT_EQ(model->form().email, "ada@example.org");
    EXPECT_EQ(model->form().password, "secret");
    EXPECT_FALSE(model->message().has_value());

    QTest::mouseClick(button("Sign in"), Qt::LeftButton);
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"signIn ada@example.org secret"}));
}

TEST_F(SignInViewTest, NotSetUpDisablesEverything) {
    test::ScriptedAuth unconfigured;
    unconfigured.configured = false;
    auto other = SignInModel::create(unconfigured, WorkContext{queue, worker});
    SignInView screen(other);
    screen.show();
    QApplication::processEvents();
    EXPECT_NE(named<QLabel>(screen, "Sign-in is not set up in this build."), nullptr);
    for (auto* control : screen.findChildren<QAbstractButton*>())
        EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
    for (auto* input : screen.findChildren<QLineEdit*>())
        EXPECT_FALSE(input->isEnabled());
}

TEST_F(SignInViewTest, EveryControlHasAnAccessibleName) {
    for (auto page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        if (page == 1)
            model->openReset();
        if (page == 2) {
            model->setEmail("ada@example.org");
            model->sendReset();
            settle();
        }
        for (auto* control : view.findChildren<QAbstractButton*>())
            EXPECT_FALSE(control->accessibleName().isEmpty());
        for (auto* input : view.findChildren<QLineEdit*>())
            EXPECT_FALSE(input->accessibleName().isEmpty());
    }
}

// What the keyboard sends next goes to whatever has the focus now (nothing: the window).
void type(QWidget& window, const char* text) {
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &window, text);
}

TEST_F(SignInViewTest, TheFocusComesBackAfterALocalCheckAndAfterAFailure) {
    // "Use at least 6 characters": the check runs as an operation, which disables the column.
    QTest::mouseClick(button("No account yet? Create one"), Qt::LeftButton);
    model->setEmail("ada@example.org");
    password().setFocus();
    QTest::keyClicks(&password(), "abc");
    QTest::keyClick(&password(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(model->message().has_value());
    type(view, "def");
    EXPECT_EQ(model->form().password, "abcdef");
    EXPECT_TRUE(password().hasFocus());

    // A failure of the service: the same.
    auth.setOutcome([] { throw SignInError("The email or password is wrong."); });
    QTest::keyClick(&password(), Qt::Key_Return);
    settle();
    ASSERT_EQ(model->message(), "The email or password is wrong.");
    type(view, "g");
    EXPECT_EQ(model->form().password, "abcdefg");
}

TEST_F(SignInViewTest, ReturnIsThePrimaryButtonOfEveryPage) {
    // Nothing focused yet: Return still signs in.
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"signIn ada@example.org secret"}));

    // The reset page: "Send link", from the email input.
    QTest::mouseClick(button("Forgot password?"), Qt::LeftButton);
    email().setFocus();
    QTest::keyClick(&email(), Qt::Key_Return);
    settle();
    ASSERT_EQ(model->page(), SignInModel::Page::checkEmail);
    EXPECT_EQ(auth.calls().back(), "reset ada@example.org");

    // The check-email page has no input; the focus went to its primary button, and Return there,
    // or on the link, or with the focus nowhere, is "Back to sign in".
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "Back to sign in");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(model->page(), SignInModel::Page::signIn);

    for (bool onLink : {true, false}) {
        SCOPED_TRACE(onLink);
        model->openReset();
        model->sendReset();
        settle();
        ASSERT_EQ(model->page(), SignInModel::Page::checkEmail);
        if (onLink)
            button("Didn't get it? Send again")->setFocus(Qt::TabFocusReason);
        else if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Return);
        EXPECT_EQ(model->page(), SignInModel::Page::signIn);
    }
}

TEST_F(SignInViewTest, EscapeLeavesTheResetPages) {
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(model->page(), SignInModel::Page::signIn);
    EXPECT_EQ(model->form().password, "secret") << "Escape on the sign-in page changed the form";

    model->openReset();
    email().setFocus();
    QTest::keyClick(&email(), Qt::Key_Escape);
    EXPECT_EQ(model->page(), SignInModel::Page::signIn);
    EXPECT_EQ(model->form().email, "ada@example.org");

    model->openReset();
    model->sendReset();
    settle();
    ASSERT_EQ(model->page(), SignInModel::Page::checkEmail);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Escape);
    EXPECT_EQ(model->page(), SignInModel::Page::signIn);
}

TEST_F(SignInViewTest, EveryTabStopShowsTheKeyboardFocus) {
    struct Page {
        const char* name;
        std::function<void()> open;
        QStringList stops;
    } pages[] = {
        {"sign-in", [] {},
         {"Continue with Google", "Email", "Password", "Forgot password?", "Sign in", "No account yet? Create one",
          "Continue with Apple"}},
        {"reset", [&] { model->openReset(); }, {"Send link", "Back to sign in", "Email"}},
        {"check email", [&] {
             model->setEmail("ada@example.org");
             model->sendReset();
             settle();
         },
         {"Didn't get it? Send again", "Back to sign in"}},
    };
    for (auto& page : pages) {
        SCOPED_TRACE(page.name);
        page.open();
        QApplication::processEvents();
        auto names = test::expectEveryTabStopShowsFocus(view, 40);
        // Every control is reached, and nothing else: no stop that shows nothing.
        QStringList expected = page.stops;
        expected.sort();
        EXPECT_EQ(names, expected) << names.join(" | ").toStdString();
    }
}

}
}

namespace tessaront {
namespace {

TEST_F(SignInViewTest, ABrowserSignInCanBeCancelledFromTheScreen) {
    EXPECT_EQ(button("Cancel"), nullptr); // nothing to cancel
    auth.hold();
    button("Continue with Google")->click();
    ASSERT_TRUE(auth.waitForCalls(1));
    queue.drain();
    auto* cancel = button("Cancel");
    ASSERT_NE(cancel, nullptr) << "no way out while the browser waits";
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(email().isEnabled());
    cancel->click();
    QApplication::processEvents();
    EXPECT_TRUE(email().isEnabled());
    EXPECT_EQ(button("Cancel"), nullptr);
    auth.setOutcome([] { throw std::runtime_error("late"); });
    auth.release();
    ASSERT_TRUE(worker.waitIdle(std::chrono::seconds(10)));
    queue.drain();
    EXPECT_EQ(model->message(), std::nullopt); // the abandoned attempt says nothing afterwards

    // A password sign-in is no browser wait: no cancel link.
    auth.hold();
    email().setText("ada@example.org");
    password().setText("secret1");
    button("Sign in")->click();
    ASSERT_TRUE(auth.waitForCalls(2));
    queue.drain();
    EXPECT_EQ(button("Cancel"), nullptr);
    auth.release();
    settle();
}

}
}
