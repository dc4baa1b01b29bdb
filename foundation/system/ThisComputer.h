// ThisComputer: facts about the computer the application runs on.
#pragma once

#include <string>

namespace tessaront::ThisComputer {

// The computer's host name, or "this computer" when it has none.
std::string machineName();
// The operating system's name and major version ("Debian GNU/Linux 12") from os-release; "Linux"
// when it says nothing.
std::string operatingSystem();

}
