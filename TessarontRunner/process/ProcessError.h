// ProcessError: a program that could not be started.
#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>
#include <utility>

namespace tessaront {

// A program that could not be started. It holds no words for the user: the message is the
// executable name as given (notFound) or the system's description of the failure
// (couldNotStart), and each caller words its own sentence around it.
class ProcessError : public Error {
public:
    enum class Kind { notFound, couldNotStart };

    ProcessError(Kind kind, std::string detail) : Error(detail), m_kind(kind), m_detail(std::move(detail)) {}

    static ProcessError notFound(std::string name) { return {Kind::notFound, std::move(name)}; }
    static ProcessError couldNotStart(std::string description) { return {Kind::couldNotStart, std::move(description)}; }

    Kind kind() const noexcept { return m_kind; }
    // The name as given, or the system's description.
    const std::string& detail() const noexcept { return m_detail; }
    std::string_view typeName() const noexcept override { return "ProcessError"; }

    bool operator==(const ProcessError& other) const { return m_kind == other.m_kind && m_detail == other.m_detail; }

private:
    Kind m_kind;
    std::string m_detail;
};

}
