// Operations on the list of soil records of the data bank.
#pragma once

#include <string>
#include <vector>

#include "calc/json.h"

namespace records {

using calc::Json;

// A soil record with every field empty, in the given field order.
Json 空白记录(const std::vector<std::string>& para_name);

}  // namespace records
