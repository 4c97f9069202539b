// The result line of a batch's plot, written straight into a text: the bytes
// are those of the JSON value the command line's `formula` document holds
// (calc::outcome_to_json) dumped compactly, without building the value.
#pragma once

#include <string>
#include <string_view>

#include "calc/formula.h"
#include "calc/json.h"

namespace report {

// Appends `value` as Json::dump(-1, ' ', false, Json::error_handler_t::replace)
// writes it: no blanks, UTF-8 kept as it is, invalid UTF-8 replaced by U+FFFD.
void append_json(const calc::Json& value, std::string& out);

// Appends `text` as a JSON string, quoted and escaped as append_json does.
void append_json_string(std::string_view text, std::string& out);

// Appends a plot's line: {"id": id, then calc::outcome_to_json's members}
// for a plot with an outcome, else {"id": id, "error": error}; "id" only when
// `id` is given.
void append_batch_line(const calc::Json* id, const calc::FormulaOutcome* outcome,
                       std::string_view error, std::string& out);

}  // namespace report
