/*
 * Picks the main window's content by testing the session first, so the computer list counts only
 * for a signed-in user.
 */
#include "TessarontKit/mainview/WindowContent.h"

namespace tessaront {

WindowContent windowContent(SignedIn user, ComputersListed computers) {
    if (user == SignedIn::restoring)
        return WindowContent::restoring;
    if (user == SignedIn::no)
        return WindowContent::signIn;
    if (computers == ComputersListed::none)
        return WindowContent::connectThisComputer;
    return WindowContent::mainView;
}

}
