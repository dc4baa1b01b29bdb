// The main window's content over who is signed in and what the computers list holds, with a
// build where sign-in is not set up (nobody can be signed in).
#include "TessarontKit/mainview/WindowContent.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

TEST(WindowContent, Table) {
    struct Case {
        const char* name;
        bool configured;
        bool user;
        ComputersListed computers;
        WindowContent shown;
    } cases[] = {
        {"not set up: never signed in", false, false, ComputersListed::notLoaded, WindowContent::signIn},
        {"signed out, list of the last account loaded", true, false, ComputersListed::some, WindowContent::signIn},
        {"signed out, empty list", true, false, ComputersListed::none, WindowContent::signIn},
        {"signed in, still loading", true, true, ComputersListed::notLoaded, WindowContent::mainView},
        {"signed in, no computers", true, true, ComputersListed::none, WindowContent::connectThisComputer},
        {"signed in, computers", true, true, ComputersListed::some, WindowContent::mainView},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = c.configured && c.user ? SignedIn::yes : SignedIn::no;
        EXPECT_EQ(windowContent(user, c.computers), c.shown);
    }
}

}
}
