// The data bank's file form: one line, ", " and ": " separators, every
// non-ASCII character as a \uXXXX escape, keys in insertion order, integers
// as integers and reals in their shortest form ("450.0", "1e-05").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calc/json.h"

namespace store {

using calc::Json;

// Appends the file form of `value` to `out`.
void write_json(const Json& value, std::string& out);
std::string to_file_form(const Json& value);

// Parses any valid JSON text (UTF-8, with or without escapes); no value when
// the text is not valid JSON.
std::optional<Json> parse_json(std::string_view text);

}  // namespace store
