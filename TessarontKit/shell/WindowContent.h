// WindowContent: what the main window shows: the sign-in screen while nobody is signed in, the
// connect-this-computer screen while the account's computers are loaded and none is listed, and
// the main view otherwise (also while the list is still loading).
#pragma once

namespace tessaront {

enum class WindowContent { signIn, connectThisComputer, mainView };

enum class SignedIn { no, yes };
enum class ComputersListed { notLoaded, none, some };

WindowContent windowContent(SignedIn user, ComputersListed computers);

}
