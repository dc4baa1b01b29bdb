// shortErrorText: any failure as the one line that goes inside another failure's message.
#pragma once

#include <exception>
#include <string>

namespace tessaront {

// The error's message (its what() when it is no tessaront::Error), up to its first line feed
// (a carriage return and line feed together do not end the line), cut to 200 UTF-16 code units.
std::string shortErrorText(const std::exception& error);
// The same for a caught failure of any type.
std::string shortErrorText(std::exception_ptr error);

}
