// The section table: the titles in the order of the sidebar's rows and the raw values they are
// read from; and the main view making each section's page from its row, a section's own model
// made in the service graph and kept there, so a sign-out empties the model the page shows.
#include "TessarontScreens/mainview/MainView.h"
#include "TessarontScreens/mainview/Sections.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontKit/composition/AppServices.h"
#include "TessarontScreens/journal/JournalView.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/RouteTransport.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <set>

namespace tessaront {
namespace {

// Checks the section table as plain data, then drives a real MainView over a service graph with
// that same table. The page is changed by selecting in the graph's navigation and read back at
// once, with no events processed in between, so the view has to follow a selection synchronously.
// Pages and models are compared by address, because what counts is that the same object comes
// back.
TEST(Sections, TitlesInTheOrderOfTheRowsAndTheRawValuesTheyAreReadFrom) {
    std::vector<std::string_view> titles;
    std::set<SidebarSection> ids;
    for (const auto& section : Sections::all()) {
        titles.push_back(section.title);
        ids.insert(section.id);
        // Compares addresses: of() has to hand back the table's own entry, and an equal copy would
        // fail.
        EXPECT_EQ(&Sections::of(section.id), &section);
    }
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Inbox", "Projects", "Journal", "Summary", "Settings"}));
    EXPECT_EQ(ids.size(), titles.size()) << "a section has two rows";
    struct Case {
        const char* text;
        std::optional<SidebarSection> section;
    } cases[] = {{"Inbox", SidebarSection::inbox},       {"Settings", SidebarSection::settings},
                 {"Summary", SidebarSection::summary},   {"inbox", std::nullopt},
                 {"Computers", std::nullopt},            {"", std::nullopt},
                 {"Inbox ", std::nullopt}};
    // The match is exact: "inbox" fails by its case and "Inbox " by its trailing space.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Sections::fromTitle(c.text), c.section);
    }
}

// Members are built in declaration order, so app stands before the widget and secrets and
// transport before services, whose initializer calls platform(). The queue and pool come from the
// base, which is built before them and outlives them.
class SectionPagesTest : public ::testing::Test, protected test::ModelHarness {
protected:
    AppServices::Platform platform() {
        AppServices::Platform made{queue, secrets, transport, nullptr, nullptr, std::nullopt, "http://127.0.0.1:9"};
        made.pool = &pool;
        return made;
    }

    QApplication& app = test::offscreenApplication();
    MemorySecretStore secrets;
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    AppServices services{platform()};
    QWidget window;
    SheetHost sheets{window};
};

TEST_F(SectionPagesTest, EachRowMakesItsPageOnceAndTheSectionsOwnModelStaysInTheGraph) {
    auto* view = new MainView(services, sheets, &window);
    std::set<QWidget*> pages;
    for (const auto& section : Sections::all()) {
        SCOPED_TRACE(std::string(section.title));
        services.navigation().select(section.id);
        auto* page = view->currentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(pages.insert(page).second) << "two sections show one page";
    }
    services.navigation().select(SidebarSection::journal);
    auto* journalPage = view->currentPage();
    services.navigation().select(SidebarSection::inbox);
    services.navigation().select(SidebarSection::journal);
    EXPECT_EQ(view->currentPage(), journalPage) << "a section keeps its page";

    // The page shows the graph's journal: what it shows, a sign-out empties.
    auto journal = services.sectionModel<JournalModel>();
    JournalState held;
    held.error = "No connection. Check the network and try again.";
    journal->seed(held);
    auto* shown = static_cast<JournalView*>(journalPage);
    EXPECT_EQ(shown->statusLine()->text().toStdString(), *held.error);
    services.signOut();
    // Asks only that the old error is gone, leaving the wording after a sign-out open.
    EXPECT_NE(shown->statusLine()->text().toStdString(), *held.error);
    EXPECT_EQ(services.sectionModel<JournalModel>(), journal) << "the graph made a second journal";
    // The window would delete its child only after the sheets are destroyed; deleting the view
    // here ends it while the sheets and services it was given still exist.
    delete view;
}

}
}
