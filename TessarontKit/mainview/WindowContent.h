// WindowContent: what the main window shows: nothing but its background while the session kept
// in the keyring is being read (so a kept session never flashes the sign-in screen), the sign-in
// screen while nobody is signed in, the connect-this-computer screen while the account's computers
// are loaded and none is listed, and the main view otherwise (also while the list is still
// loading).
#pragma once

namespace tessaront {

enum class WindowContent { restoring, signIn, connectThisComputer, mainView };

enum class SignedIn { no, yes, restoring };
enum class ComputersListed { notLoaded, none, some };

WindowContent windowContent(SignedIn user, ComputersListed computers);

}
