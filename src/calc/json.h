// The JSON value type of the data bank: keys keep their insertion order.
#pragma once

#include <nlohmann/json.hpp>

namespace calc {
using Json = nlohmann::ordered_json;
}  // namespace calc
