// The one way any failure becomes text: whole for a log or a summary, or as the one line that
// goes inside another failure's message.
#pragma once

#include <exception>
#include <string>

namespace tessaront {

// The failure's sentence: message() of a tessaront::Error, what() of any other exception.
std::string errorText(const std::exception& error);
// The same for a caught failure of any type; "an unexpected failure" for one that is no
// std::exception, nothing for no failure.
std::string errorText(std::exception_ptr error);

// errorText up to its first line feed (a carriage return and line feed together do not end the
// line), cut to 200 UTF-16 code units.
std::string shortErrorText(const std::exception& error);
// The same for a caught failure of any type.
std::string shortErrorText(std::exception_ptr error);

}
