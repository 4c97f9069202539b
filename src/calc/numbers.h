// Number formatting and reading shared by every layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calc {

// Shortest text that reads back as the same double, written the way the data
// bank and the windows show numbers: a whole value keeps ".0" (450.0), very
// small or very large values use an exponent with at least two digits (1e-05,
// 1e+16). Non-finite values, which never belong in data, are written "nan",
// "inf" or "-inf".
std::string shortest_text(double value);
// The same text, appended to `out` without other allocations.
void append_shortest_text(double value, std::string& out);
// The same text written to `buf` (room for 32 characters); returns its length.
size_t write_shortest_text(double value, char* buf);

// Rounds to `decimals` places, half to even on the exact binary value of
// `value` (2.675 -> 2.67, 0.125 -> 0.12). Non-finite values pass through.
double round_half_even(double value, int decimals);

// Reads a real number in decimal notation: optional blanks around it, an
// optional sign, digits with an optional decimal point, an optional exponent.
// "inf", "nan", hexadecimal and anything else gives no value.
std::optional<double> parse_real(std::string_view text);

}  // namespace calc
