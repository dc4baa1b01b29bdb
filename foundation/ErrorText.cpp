// Error texts, whole and cut to one line.
#include "foundation/ErrorText.h"

#include "foundation/Error.h"
#include "foundation/text/TextUnits.h"

#include <string_view>

namespace tessaront {

namespace {

constexpr std::size_t longestErrorText = 200;

std::string firstLineCut(std::string_view text)
{
    std::size_t end = 0;
    // In "a\r\nb\nc" the feed at 2 follows a carriage return and is skipped; the one at 4 ends the
    // line, leaving "a\r\nb".
    while ((end = text.find('\n', end)) != std::string_view::npos) {
        if (end == 0 || text[end - 1] != '\r')
            break;
        // Without this step, find would return the same feed forever.
        ++end;
    }
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    return TextUnits::prefix(text, longestErrorText);
}

}

std::string errorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return error.what();
}

std::string errorText(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it must be caught here.
    if (!error)
        return {};
    // An exception_ptr gives no direct access to its object; rethrowing lets the handlers tell
    // types apart.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return errorText(caught);
    } catch (...) {
        return "an unexpected failure";
    }
}

std::string shortErrorText(const std::exception& error) { return firstLineCut(errorText(error)); }

std::string shortErrorText(std::exception_ptr error) { return firstLineCut(errorText(error)); }

}
