// ResultBody: the one builder of a job's result body; its keys and statuses are named here and
// nowhere else.
#pragma once

#include "contracts/Enumerations.h"
#include "foundation/json/JSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

class ResultBody {
public:
    // The keys of the role's outputs, in the report the agent wrote and in the result alike.
    static constexpr std::string_view hypothesesKey = "hypotheses";
    static constexpr std::string_view verdictsKey = "verdicts";
    static constexpr std::string_view auditsKey = "audits";

    // The members every result has.
    ResultBody(const JobResultStatus& status, std::string startedAt, std::string finishedAt, std::string summary);

    // The job's "used" record; nothing when there is none.
    ResultBody& used(const std::optional<JSON>& used);
    ResultBody& guardRefusals(std::int64_t count);
    ResultBody& exitCode(std::int64_t code);
    // The checked run report.
    ResultBody& report(JSON report);
    // The checked escalations; nothing when there are none.
    ResultBody& escalations(JSON::Array escalations);
    // The checked replies; nothing when there are none.
    ResultBody& replies(JSON::Array replies);
    // The role's checked outputs, keyed by the keys above.
    ResultBody& roleOutputs(const JSON::Object& outputs);

    // Moves the body out, once every member is in.
    JSON take();

private:
    JSON m_body;
};

}
