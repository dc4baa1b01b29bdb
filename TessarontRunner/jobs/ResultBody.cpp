/*
 * Collects the members of a result in one JSON object, which starts with the four that are
 * mandatory. The setters return the builder so that calls can be chained, and take ends the chain
 * by handing the object over.
 */
#include "TessarontRunner/jobs/ResultBody.h"

#include <utility>

namespace tessaront {

ResultBody::ResultBody(const JobResultStatus& status, std::string startedAt, std::string finishedAt, std::string summary)
    : m_body(JSON::object({
          {"status", status.rawValue()},
          {"startedAt", std::move(startedAt)},
          {"finishedAt", std::move(finishedAt)},
          {"summary", std::move(summary)},
      })) {}

ResultBody& ResultBody::used(const std::optional<JSON>& used) {
    if (used)
        m_body.set("used", *used);
    return *this;
}

// Written even when the count is 0, unlike the lists below, whose key is absent when they are
// empty.
ResultBody& ResultBody::guardRefusals(std::int64_t count) {
    m_body.set("guardRefusals", count);
    return *this;
}

ResultBody& ResultBody::exitCode(std::int64_t code) {
    m_body.set("exitCode", code);
    return *this;
}

ResultBody& ResultBody::report(JSON report) {
    m_body.set("report", std::move(report));
    return *this;
}

ResultBody& ResultBody::escalations(JSON::Array escalations) {
    if (!escalations.empty())
        m_body.set("escalations", JSON(std::move(escalations)));
    return *this;
}

ResultBody& ResultBody::replies(JSON::Array replies) {
    if (!replies.empty())
        m_body.set("replies", JSON(std::move(replies)));
    return *this;
}

ResultBody& ResultBody::roleOutputs(const JSON::Object& outputs) {
    for (const auto& [key, value] : outputs)
        m_body.set(key, value);
    return *this;
}

// Moves m_body out, so the builder must not be filled or taken from again afterwards.
JSON ResultBody::take() { return std::move(m_body); }

}
