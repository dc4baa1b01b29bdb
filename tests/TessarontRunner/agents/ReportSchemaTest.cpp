/*
 * Tests ReportSchema::text for its form and its effect. The form tests check size, characters,
 * keyword order and closed objects on the parsed JSON, and the effect is tested by running changed
 * copies of one full report through conforms, a small recursive validator. The schema is parsed as
 * ordered_json, which keeps keys in document order, so key order can be compared and a dump can
 * give the text back. The tests share only helper functions and parse the schema anew in each
 * test.
 */
#include "TessarontRunner/agents/ReportSchema.h"

#include "foundation/json/JSON.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using Ordered = nlohmann::ordered_json;

// A type name not listed here, such as "integer", matches nothing, so conforms reports a wrong
// type instead of letting the value through. "number" takes whole numbers and fractions alike.
bool hasType(const Ordered& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "number") return value.is_number();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    return false;
}

// A validator for the keywords the report schema uses; it fails on any other keyword so a
// schema that grows one cannot pass unnoticed.
bool conforms(const Ordered& value, const Ordered& schema, std::string& why, const std::string& where = "$") {
    // This check covers the schema nodes that the value leads to: with an empty list, the schema
    // under "items" is not looked at.
    for (const auto& [keyword, _] : schema.items()) {
        static const std::vector<std::string> known = {"type", "additionalProperties", "required", "properties",
                                                       "items", "description", "enum"};
        if (std::find(known.begin(), known.end(), keyword) == known.end()) {
            why = where + ": unknown keyword " + keyword;
            return false;
        }
    }
    // "type" may be one name or a list of names; with ["string", "null"] either a string or null
    // matches.
    if (schema.contains("type")) {
        const auto& type = schema["type"];
        bool matches = false;
        if (type.is_string())
            matches = hasType(value, type.get<std::string>());
        // For a single name this loops over an empty array and leaves the match made above as it
        // is.
        for (const auto& alternative : type.is_array() ? type : Ordered::array())
            matches = matches || hasType(value, alternative.get<std::string>());
        if (!matches) {
            why = where + ": wrong type";
            return false;
        }
    }
    // Whole JSON values are compared, so case and type count: "rolled_back" is found among the
    // verdict statuses, "approved" is not.
    if (schema.contains("enum") && std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end()) {
        why = where + ": not in enum";
        return false;
    }
    if (value.is_object()) {
        for (const auto& name : schema.value("required", Ordered::array()))
            if (!value.contains(name.get<std::string>())) {
                // The reason is written where the check fails, and callers return at once, so the
                // innermost place survives. A first hypothesis without its cost gives
                // "$.hypotheses[0]: missing cost".
                why = where + ": missing " + name.get<std::string>();
                return false;
            }
        const auto properties = schema.value("properties", Ordered::object());
        for (const auto& [name, member] : value.items()) {
            if (!properties.contains(name)) {
                // An absent keyword counts as true, which leaves the object open and skips the
                // member. The keyword has to be a boolean: value() converts to the type of its
                // default and throws on a nested schema.
                if (schema.value("additionalProperties", true) == false) {
                    why = where + ": extra " + name;
                    return false;
                }
                continue;
            }
            // The contains test above must come first, because operator[] on a const JSON object
            // is undefined for an absent key.
            if (!conforms(member, properties[name], why, where + "." + name))
                return false;
        }
    }
    // Without "items" the elements of an array go unchecked.
    if (value.is_array() && schema.contains("items")) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!conforms(value[i], schema["items"], why, where + "[" + std::to_string(i) + "]"))
                return false;
    }
    return true;
}

// Parses on each call and throws if the text is not JSON.
Ordered schema() { return Ordered::parse(ReportSchema::text); }

// Each list holds at least one entry, so every item schema is reached and the cases below can
// change element [0]. On an empty list, the non-const operator[] would add a null element there
// instead. The nulls stand where the schema lets a property be null.
Ordered fullReport() {
    return Ordered::parse(R"({
      "title": "Signup funnel checked", "summary": "Looked at the funnel.", "findings": "3% drop at step 2",
      "expected": null, "next": null,
      "metrics": [{"name": "signups", "value": 41, "unit": null}],
      "evidence": [{"label": "query", "url": "https://example.com/q"}],
      "escalations": [{"verdict": "Pause the campaign", "whatWasDone": null, "question": "Pause it?",
        "options": [{"label": "Pause", "consequences": "No spend", "reversible": true, "cost": null},
                    {"label": "Keep", "consequences": "Spend goes on", "reversible": true, "cost": "$20/day"}],
        "recommendation": "Pause", "ifNoAnswer": null, "evidence": ["https://example.com/a"], "urgent": false}],
      "replies": [{"messageId": "m1", "text": "Done."}],
      "hypotheses": [{"title": "t", "evidence": "e", "change": "c", "metric": null, "expect": null,
        "window": null, "stopIf": null, "qualitative": null, "cost": "costs nothing"}],
      "verdicts": [{"hypothesisId": "h1", "status": "kept", "note": "12 of 40"}],
      "audits": [{"hypothesisId": "h1", "note": "Holds."}]
    })");
}

TEST(ReportSchemaText, IsCompactASCIIJSONOfItsExactSize) {
    // Pins the length: an edit that adds or removes characters has to change this number too.
    EXPECT_EQ(ReportSchema::text.size(), 4325u);
    // Line breaks and tabs lie below 0x20 and fail. Bytes above 0x7f fail whether char is signed,
    // where they are negative, or unsigned.
    EXPECT_TRUE(std::all_of(ReportSchema::text.begin(), ReportSchema::text.end(),
                            [](char c) { return c >= 0x20 && c < 0x7f; }));
    // Ends the test here on text that parseJSON refuses, before schema() parses it again.
    ASSERT_TRUE(parseJSON(ReportSchema::text).has_value());
    // dump() without an indent writes no white space and keeps key order, so equality shows that
    // the text has no spare characters.
    EXPECT_EQ(schema().dump(), ReportSchema::text);
}

// Each object schema closes itself and requires all of its properties, in their order, and
// the keywords stand in their fixed order.
TEST(ReportSchemaText, ClosesAndRequiresEveryObject) {
    std::vector<std::string> problems;
    int objects = 0;
    // A lambda cannot name itself, so it is handed in as self. The return type is spelled out
    // because the recursive call comes before it could be deduced.
    const auto walk = [&](const auto& self, const Ordered& node, const std::string& where) -> void {
        std::vector<std::string> keywords;
        for (const auto& [keyword, _] : node.items())
            keywords.push_back(keyword);
        if (node["type"] == "object") {
            ++objects;
            // The whole list is compared, so a missing or additional keyword is reported as well
            // as a wrong order.
            if (keywords != std::vector<std::string>{"type", "additionalProperties", "required", "properties"})
                problems.push_back(where + ": keyword order");
            if (node["additionalProperties"] != false)
                problems.push_back(where + ": open to extra properties");
            std::vector<std::string> names;
            for (const auto& [name, member] : node["properties"].items()) {
                names.push_back(name);
                self(self, member, where + "." + name);
            }
            // Array equality respects order. Since every property is required, one with no value
            // is sent as null, not left out.
            if (node["required"] != Ordered(names))
                problems.push_back(where + ": required differs from properties");
            return;
        }
        if (keywords.empty() || keywords.front() != "type")
            problems.push_back(where + ": type is not first");
        if (node.contains("items"))
            self(self, node["items"], where + "[]");
    };
    walk(walk, schema(), "$");
    // The root and the items of metrics, evidence, escalations, options, replies, hypotheses,
    // verdicts and audits make 1 + 8 = 9. The count also shows that the walk reached them, as an
    // empty problem list alone would not.
    EXPECT_EQ(objects, 9);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(ReportSchemaText, AcceptsAndRefusesReports) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Ordered&);
        bool valid;
    };
    const Case cases[] = {
        {"full report", [](Ordered&) {}, true},
        {"empty lists", [](Ordered& r) {
             // "required" asks for the key, not for entries, so these lists are emptied and not
             // erased.
             for (const char* key : {"metrics", "evidence", "escalations", "replies", "hypotheses", "verdicts", "audits"})
                 r[key] = Ordered::array();
         }, true},
        {"audits missing", [](Ordered& r) { r.erase("audits"); }, false},
        {"findings missing rather than null", [](Ordered& r) { r.erase("findings"); }, false},
        {"extra top-level property", [](Ordered& r) { r["confidence"] = 0.9; }, false},
        {"extra property in an option", [](Ordered& r) { r["escalations"][0]["options"][0]["note"] = "x"; }, false},
        {"extra property in a metric", [](Ordered& r) { r["metrics"][0]["source"] = "x"; }, false},
        {"summary null", [](Ordered& r) { r["summary"] = nullptr; }, false},
        {"verdict status outside the enum", [](Ordered& r) { r["verdicts"][0]["status"] = "approved"; }, false},
        {"verdict status rolled_back", [](Ordered& r) { r["verdicts"][0]["status"] = "rolled_back"; }, true},
        {"metric value as text", [](Ordered& r) { r["metrics"][0]["value"] = "41"; }, false},
        {"urgent missing", [](Ordered& r) { r["escalations"][0].erase("urgent"); }, false},
        {"escalation evidence holds objects", [](Ordered& r) { r["escalations"][0]["evidence"][0] = Ordered::object(); }, false},
        {"hypothesis cost missing", [](Ordered& r) { r["hypotheses"][0].erase("cost"); }, false},
    };
    const Ordered rules = schema();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new report for each case keeps one change from reaching the next.
        Ordered report = fullReport();
        c.change(report);
        std::string why;
        // The reason helps when a good report is refused; when a bad one is accepted it is empty.
        EXPECT_EQ(conforms(report, rules, why), c.valid) << why;
    }
}

TEST(ReportSchemaText, CarriesTheInstructionsTheAgentsRead) {
    const Ordered rules = schema();
    EXPECT_EQ(rules["properties"]["hypotheses"]["description"],
              "Up to three hypotheses to propose for the week. Only the PM role proposes; others leave it empty.");
    EXPECT_EQ(rules["properties"]["hypotheses"]["items"]["properties"]["cost"]["description"],
              "Money or risk, or \"costs nothing\".");
    EXPECT_EQ(rules["properties"]["escalations"]["items"]["properties"]["options"]["description"], "Two or three.");
    // The order of the statuses counts here too, as both sides are arrays.
    EXPECT_EQ(rules["properties"]["verdicts"]["items"]["properties"]["status"]["enum"],
              Ordered({"kept", "rolled_back", "inconclusive"}));
}

}
}
