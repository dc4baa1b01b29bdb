// ApiPath: the one way a path of the service's API is written. Fixed parts stand as written;
// each id is one percent-encoded segment, so an id holding "/", "?", "#" or ".." never re-targets
// a call that carries the user's token; query names and values are encoded under the same rule
// (only ASCII letters, digits and "-._~" stay as they are), so no value can start an item of its
// own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

class ApiPath {
public:
    // fixed: the start, "/v1/..." as written.
    explicit ApiPath(std::string_view fixed);

    // "/" and id as one encoded segment. An id that can be no segment ("", ".", "..") is refused
    // with ApiError badPath before anything is sent.
    ApiPath& id(std::string_view id);
    // "/" and fixed as written.
    ApiPath& fixed(std::string_view fixed);
    // One query item ("?" before the first, "&" between them), in the order added.
    ApiPath& query(std::string_view name, std::string_view value);
    // The same only when value is present; an empty value still sends its name.
    ApiPath& queryWhenSet(std::string_view name, const std::optional<std::string>& value);

    std::string text() const;

private:
    std::string m_path;
    std::vector<std::pair<std::string, std::string>> m_query;
};

}
