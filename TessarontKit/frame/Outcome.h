// Outcome: the value or the failure of work done elsewhere, carried back to the GUI thread.
#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace tessaront {

// Holds a value or an exception, and m_error alone tells which. The error given to failure must
// therefore not be null: a null one would count as success with no value behind it.
template <typename T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value), nullptr); }
    static Outcome failure(std::exception_ptr error) { return Outcome(std::nullopt, std::move(error)); }

    bool succeeded() const noexcept { return !m_error; }
    const std::exception_ptr& error() const noexcept { return m_error; }
    // The value; rethrows the failure.
    T& get() {
        // The reference returned below points into this Outcome, so it must not be used after the
        // Outcome is gone.
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

private:
    Outcome(std::optional<T> value, std::exception_ptr error) : m_value(std::move(value)), m_error(std::move(error)) {}
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

// std::optional cannot hold void, so this form keeps the error alone, and a null error is the
// whole of success.
template <>
class Outcome<void> {
public:
    static Outcome success() { return Outcome(nullptr); }
    static Outcome failure(std::exception_ptr error) { return Outcome(std::move(error)); }

    bool succeeded() const noexcept { return !m_error; }
    const std::exception_ptr& error() const noexcept { return m_error; }
    void get() const {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    explicit Outcome(std::exception_ptr error) : m_error(std::move(error)) {}
    std::exception_ptr m_error;
};

}
