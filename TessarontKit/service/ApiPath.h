// ApiPath: a path of the service's API with an id in it. The id is always one percent-encoded
// segment, so an id holding "/", "?", "#" or ".." never re-targets a call that carries the
// user's token.
#pragma once

#include <string>
#include <string_view>

namespace tessaront {

// prefix + id as one encoded segment + rest. An id that can be no segment ("", ".", "..") is
// refused with ApiError badPath before anything is sent.
std::string apiPath(std::string_view prefix, std::string_view id, std::string_view rest = {});

}
