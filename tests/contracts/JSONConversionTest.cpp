/*
 * Checks that converting between JSONValue and JSON keeps kind and content, by running each table
 * row through toJSON, through toJSONValue and through the two chained.
 */
#include "contracts/JSONConversion.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

TEST(JSONConversion, FromAndToTheWireValueKindForKind) {
    struct Case { const char* name; JSONValue wire; JSON runner; };
    const Case cases[] = {
        {"null", JSONValue(nullptr), JSON(nullptr)},
        {"bool", JSONValue(true), JSON(true)},
        {"number", JSONValue(2.5), JSON(2.5)},
        {"string", JSONValue("t\xC3\xA9"), JSON("t\xC3\xA9")},
        {"empty array", JSONValue(JSONValue::Array{}), JSON::array()},
        {"empty object", JSONValue(JSONValue::Object{}), JSON::object()},
        {"array order kept", JSONValue(JSONValue::Array{3, "x", nullptr, false}), JSON::array({3, "x", nullptr, false})},
        {"object keys kept, nested",
         JSONValue(JSONValue::Object{{"b", JSONValue(JSONValue::Array{JSONValue(JSONValue::Object{{"c", 1}})})}, {"a", nullptr}}),
         JSON::object({{"b", JSON::array({JSON::object({{"c", 1}})})}, {"a", nullptr}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toJSON(c.wire), c.runner);
        EXPECT_EQ(toJSONValue(c.runner), c.wire);
        // Chained, a mistake in one direction could be undone by the other, so this check adds to
        // the two one-way checks above and cannot replace them.
        EXPECT_EQ(toJSON(toJSONValue(c.runner)), c.runner);
    }
}

}
}
