// The command-line entry's batch command: many formulas from JSON Lines.
#pragma once

#include <string>
#include <vector>

namespace cli {

// batch [INPUT|-] --bank FILE [--docx-dir DIR] [--summary OUT.xlsx] [--jobs N]
// Reads one formula "input" object per line (standard input when INPUT is -
// or missing) and prints one JSON result line per input line, in order.
// Exits 0 when every plot got a formula, 3 when some stopped, 1 for unusable
// lines (line number and reason on standard error) or files that cannot be
// written, 2 for wrong arguments (the reason on standard error).
int batch_command(const std::vector<std::string>& args);

}  // namespace cli
