// The one base of every failure the project throws.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tessaront {

// A failure with a sentence for the user. The message never holds a secret. It is abstract:
// each component throws its own error class, which names the kind of failure.
class Error : public std::exception {
public:
    explicit Error(std::string message) : m_message(std::move(message)) {}

    // The sentence shown to the user or written to the log.
    const std::string& message() const noexcept { return m_message; }
    // The name of the kind of failure, for the rare text that names it.
    virtual std::string_view typeName() const noexcept = 0;
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

}
