/*
 * Assembles an API path step by step: segments are appended to the path at once, query items are
 * collected and encoded only in text(). Starting from "/v1/a", id("x/y") and query("q", "a b")
 * give "/v1/a/x%2Fy?q=a%20b".
 */
#include "TessarontKit/service/ApiPath.h"

#include "TessarontKit/service/ApiError.h"
#include "TessarontKit/service/URLText.h"
#include "foundation/net/URLRules.h"

namespace tessaront {

ApiPath::ApiPath(std::string_view fixed) : m_path(fixed) {}

ApiPath& ApiPath::id(std::string_view id) {
    auto segment = URLRules::pathSegment(id);
    // The error carries the id unencoded, as the caller gave it, and the path stays unchanged.
    if (!segment)
        throw ApiError::badPath(m_path + "/" + std::string(id));
    m_path += "/" + *segment;
    return *this;
}

ApiPath& ApiPath::fixed(std::string_view fixed) {
    m_path += "/";
    m_path += fixed;
    return *this;
}

ApiPath& ApiPath::query(std::string_view name, std::string_view value) {
    m_query.emplace_back(name, value);
    return *this;
}

ApiPath& ApiPath::queryWhenSet(std::string_view name, const std::optional<std::string>& value) {
    if (value)
        query(name, *value);
    return *this;
}

std::string ApiPath::text() const {
    if (m_query.empty())
        return m_path;
    return m_path + "?" + URLText::encodeQuery(m_query);
}

}
