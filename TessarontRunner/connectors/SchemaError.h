// SchemaError: the failure of the connector clients, in words that reach the user or the cloud
// unchanged.
#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>
#include <utility>

namespace tessaront {

// Its message is the whole user-facing text; two are equal when their messages are.
class SchemaError : public Error {
public:
    explicit SchemaError(std::string message) : Error(std::move(message)) {}

    std::string_view typeName() const noexcept override { return "SchemaError"; }
    friend bool operator==(const SchemaError& a, const SchemaError& b) { return a.message() == b.message(); }
};

}
