// The version the wire record set declares. Nothing reads it; it names the record set.
#pragma once

#include <string_view>

namespace tessaront {

extern const std::string_view recordSetVersion;

}
