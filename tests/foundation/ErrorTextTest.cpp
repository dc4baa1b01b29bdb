/*
 * Runs errorText and shortErrorText over one table of captured failures: errors of the project's
 * own kind, a standard exception, a thrown integer and a null pointer. A row holds both expected
 * texts, so one loop checks the full and the short form of the same failure.
 */
#include "foundation/ErrorText.h"

#include "foundation/Error.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessaront {
namespace {

class SampleError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "SampleError"; }
    // Differs from the messages in the table, so a row fails if its text is taken from what()
    // instead of the message.
    const char* what() const noexcept override { return "what() of a sample"; }
};

TEST(ErrorTextTest, OneTextForEveryKindOfFailure)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::string text;
        std::string shortText;
    };
    // One hundred units more than the short text keeps, so the full text must stay at 300 while
    // the short one loses its tail.
    const std::string longLine(300, 'x');
    const std::vector<Case> cases = {
        {"our own error gives its message", std::make_exception_ptr(SampleError("The sentence.")), "The sentence.",
         "The sentence."},
        {"a standard exception gives what()", std::make_exception_ptr(std::runtime_error("broken pipe")), "broken pipe",
         "broken pipe"},
        {"the short text stops at the first line", std::make_exception_ptr(SampleError("first\nsecond")),
         "first\nsecond", "first"},
        {"a carriage return and line feed do not end the line", std::make_exception_ptr(SampleError("a\r\nb\nc")),
         "a\r\nb\nc", "a\r\nb"},
        {"the short text is cut to 200 units", std::make_exception_ptr(SampleError(longLine)), longLine,
         std::string(200, 'x')},
        {"something that is no exception", std::make_exception_ptr(42), "an unexpected failure",
         "an unexpected failure"},
        {"no failure", nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText(c.failure), c.text);
        EXPECT_EQ(shortErrorText(c.failure), c.shortText);
    }
}

}
}
