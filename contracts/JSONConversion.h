// Conversions between the wire records' JSONValue and the runner's JSON, kind for kind.
#pragma once

#include "contracts/JSONValue.h"
#include "foundation/json/JSON.h"

namespace tessaront {

JSON toJSON(const JSONValue& value);
JSONValue toJSONValue(const JSON& value);

}
