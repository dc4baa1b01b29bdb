#include "TessarontKit/service/ApiPath.h"

#include "TessarontKit/service/ApiError.h"
#include "foundation/net/URLRules.h"

namespace tessaront {

std::string apiPath(std::string_view prefix, std::string_view id, std::string_view rest) {
    auto segment = URLRules::pathSegment(id);
    if (!segment)
        throw ApiError::badPath(std::string(prefix) + std::string(id) + std::string(rest));
    return std::string(prefix) + *segment + std::string(rest);
}

}
