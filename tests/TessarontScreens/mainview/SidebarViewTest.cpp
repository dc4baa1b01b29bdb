// The sidebar's widget: built once and updated in place (a press keeps the focus on its row, a
// count or a computer's change keeps the row and card objects, a card that goes away hands its
// focus on), the current section read by assistive technology as the checked one of the rows, the arrow keys moving
// along the rows and cards, and a focus ring on each of them; the cards scroll within the sidebar,
// whose least height is the same for any number of them.
#include "TessarontScreens/mainview/SidebarView.h"
#include "TessarontScreens/mainview/Sections.h"
#include "TessarontKit/mainview/SidebarModel.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/WidgetChecks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::named;

Runner computer(const char* id, const char* name, const char* seen) {
    Runner value;
    value.id = id;
    value.machineName = name;
    value.platform = RunnerPlatform::linux;
    value.lastSeenAt = std::string(seen);
    return value;
}

class SidebarViewTest : public ::testing::Test, protected test::ModelHarness {
protected:
    SidebarViewTest() {
        view.resize(SidebarView::width, 700);
        view.show();
        QApplication::setActiveWindow(&view);
        QApplication::processEvents();
    }

    QAbstractButton* row(const QString& name) { return named<QAbstractButton>(view, name); }
    // The shown buttons whose accessible name starts with prefix.
    std::vector<QAbstractButton*> cards(const QString& prefix) {
        std::vector<QAbstractButton*> found;
        for (auto* button : view.findChildren<QAbstractButton*>())
            if (button->isVisible() && button->accessibleName().startsWith(prefix))
                found.push_back(button);
        return found;
    }

    QApplication& app = test::offscreenApplication(); // first: the widgets below need it
    Navigation navigation;
    Instant now = *parseTimestamp("2026-03-02T09:30:00Z");
    std::shared_ptr<SidebarModel> model =
        SidebarModel::create({queue, pool}, navigation, WallClock([this] { return now; }, *date::locate_zone("UTC")));
    SidebarView view{model};
};

TEST_F(SidebarViewTest, SpaceOnTheFocusedRowSelectsItAndKeepsTheFocusThere) {
    QPointer<QAbstractButton> projects = row("Projects");
    ASSERT_NE(projects, nullptr);
    projects->setFocus(Qt::TabFocusReason);
    QTest::keyClick(projects, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(navigation.state().section, SidebarSection::projects);
    ASSERT_NE(projects, nullptr) << "the row was deleted";
    EXPECT_EQ(QApplication::focusWidget(), projects.data());
    EXPECT_TRUE(projects->isChecked());

    // Return presses it too.
    QPointer<QAbstractButton> settings = row("Settings");
    settings->setFocus(Qt::TabFocusReason);
    QTest::keyClick(settings, Qt::Key_Return);
    EXPECT_EQ(navigation.state().section, SidebarSection::settings);
    EXPECT_EQ(QApplication::focusWidget(), settings.data());
}

TEST_F(SidebarViewTest, ChangesKeepTheRowAndCardObjects) {
    std::vector<QPointer<QAbstractButton>> rows;
    for (auto* button : view.findChildren<QAbstractButton*>())
        rows.emplace_back(button);
    ASSERT_EQ(rows.size(), 5u);
    QPointer<QAbstractButton> inbox = row("Inbox");

    model->setCount(3);
    QApplication::processEvents();
    EXPECT_EQ(inbox->accessibleName(), "Inbox, 3");
    model->setCount(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(inbox->accessibleName(), "Inbox");
    for (const auto& each : rows)
        EXPECT_NE(each, nullptr) << "a row object was replaced";

    model->setRunners({computer("r1", "studio-desk", "2026-03-02T09:29:00Z"), computer("r2", "travel-laptop", "2026-03-02T09:29:00Z")});
    QApplication::processEvents();
    auto shown = cards("studio-desk, ");
    ASSERT_EQ(shown.size(), 1u);
    QPointer<QAbstractButton> desk = shown.front();
    QPointer<QAbstractButton> laptop = cards("travel-laptop, ").front();
    EXPECT_EQ(desk->accessibleName(), "studio-desk, Runner online");

    // The desk's heartbeat ages past the online limit; the laptop is renamed and goes first.
    auto renamed = computer("r2", "road-laptop", "2026-03-02T09:29:00Z");
    model->setRunners({renamed, computer("r1", "studio-desk", "2026-03-02T08:00:00Z")});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_NE(desk, nullptr) << "the card of a computer still listed was replaced";
    ASSERT_NE(laptop, nullptr);
    EXPECT_TRUE(desk->accessibleName().startsWith("studio-desk, Offline")) << desk->accessibleName().toStdString();
    EXPECT_EQ(laptop->accessibleName(), "road-laptop, Runner online");
    EXPECT_LT(laptop->y(), desk->y());

    // The focused card goes away: its neighbour takes the focus, and only that card is gone.
    desk->setFocus(Qt::TabFocusReason);
    model->setRunners({renamed});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(desk, nullptr);
    ASSERT_NE(laptop, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), laptop.data());
    for (const auto& each : rows)
        EXPECT_NE(each, nullptr);
}

TEST_F(SidebarViewTest, TheCurrentSectionReadsAsChecked) {
    for (const auto& section : Sections::all()) {
        auto title = QString::fromStdString(std::string(section.title));
        SCOPED_TRACE(title.toStdString());
        navigation.select(section.id);
        for (const auto& other : Sections::all()) {
            auto* button = row(QString::fromStdString(std::string(other.title)));
            ASSERT_NE(button, nullptr);
            auto* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->role(), QAccessible::RadioButton); // one of the sections
            EXPECT_TRUE(accessible->state().checkable);
            EXPECT_EQ(bool(accessible->state().checked), other.id == section.id);
        }
    }
    // A press asks the navigation; it is the navigation that checks the row.
    auto* inbox = row("Inbox");
    inbox->click();
    EXPECT_TRUE(inbox->isChecked());
    inbox->click();
    EXPECT_TRUE(inbox->isChecked()) << "a second press unchecked the current row";

    // Assistive technology toggles the row instead of clicking it: the section follows.
    auto* journal = row("Journal");
    auto* accessible = QAccessible::queryAccessibleInterface(journal);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QApplication::processEvents();
    EXPECT_EQ(navigation.state().section, SidebarSection::journal);
}

TEST_F(SidebarViewTest, ArrowKeysMoveAlongTheRowsAndCards) {
    model->setRunners({computer("r1", "studio-desk", "2026-03-02T09:29:00Z")});
    QApplication::processEvents();
    auto* inbox = row("Inbox");
    inbox->setFocus(Qt::TabFocusReason);
    auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString(); };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), "Projects");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), "Settings");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), "studio-desk, Runner online");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), "studio-desk, Runner online") << "moved past the last card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusedName(), "Settings");
    // Moving the focus chooses nothing.
    EXPECT_EQ(navigation.state().section, SidebarSection::inbox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(navigation.state().section, SidebarSection::settings);
}

// The rows are one choice: Tab enters them at the row that last had the focus and goes on to the
// cards; the arrow keys reach the other rows. Each of them draws the focus ring.
TEST_F(SidebarViewTest, EveryRowAndCardShowsTheKeyboardFocus) {
    model->setRunners({computer("r1", "studio-desk", "2026-03-02T09:29:00Z")});
    navigation.select(SidebarSection::projects);
    row("Projects")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    auto names = test::expectEveryTabStopShowsFocus(view, 100);
    EXPECT_EQ(names, (QStringList{"Projects", "studio-desk, Runner online"}));

    auto* inbox = row("Inbox");
    inbox->setFocus(Qt::TabFocusReason);
    for (const auto& section : Sections::all()) {
        auto* shown = QApplication::focusWidget();
        ASSERT_EQ(shown->accessibleName().toStdString(), section.title);
        auto focused = shown->grab().toImage();
        QTest::keyClick(shown, section.id == SidebarSection::settings ? Qt::Key_Up : Qt::Key_Down);
        SCOPED_TRACE(shown->accessibleName().toStdString());
        EXPECT_GT(test::clearlyDifferent(focused, shown->grab().toImage()), 100);
    }
}

}
}

namespace tessaront {
namespace {

// 200 computers: each card keeps its height, they scroll within what the rows leave (Down reaches
// the last one and shows it), and the sidebar asks for no more height than with none; a few sit
// at the bottom.
TEST_F(SidebarViewTest, TwoHundredComputersScrollWithinTheSidebar) {
    auto least = view.minimumSizeHint();
    view.resize(SidebarView::width, 600);
    std::vector<Runner> many;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("computer-" + std::to_string(i));
        many.push_back(computer(("r" + std::to_string(i)).c_str(), names.back().c_str(), "2026-03-02T09:29:00Z"));
    }
    model->setRunners(many);
    QApplication::processEvents();
    EXPECT_EQ(view.minimumSizeHint(), least) << "the least size follows the data";
    EXPECT_LE(view.minimumSizeHint().height(), 600);

    auto* area = view.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    auto* settings = row("Settings");
    EXPECT_GE(area->geometry().top(), settings->geometry().bottom()) << "the cards cover the rows";
    EXPECT_LE(area->geometry().bottom(), view.height());
    auto all = cards("computer-");
    ASSERT_EQ(all.size(), 200u);
    for (auto* card : all)
        ASSERT_EQ(card->height(), 60) << card->accessibleName().toStdString();
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);

    settings->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 200; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto* last = QApplication::focusWidget();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->accessibleName().startsWith("computer-199, ")) << last->accessibleName().toStdString();
    QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << "the focused card is scrolled out of sight";

    // Two computers fit: they sit at the bottom and nothing scrolls.
    model->setRunners({many[0], many[1]});
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    auto two = cards("computer-");
    ASSERT_EQ(two.size(), 2u);
    auto* lower = two[0]->y() > two[1]->y() ? two[0] : two[1];
    EXPECT_EQ(lower->mapTo(area->viewport(), QPoint(0, lower->height())).y(), area->viewport()->height());
}

}
}
