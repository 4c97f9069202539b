// The command-line entry's regional command: a county's compound grades
// designed from its plots' needs, each plot's rate and top-up.
#pragma once

#include "cli/command.h"

namespace cli {

// regional [INPUT|-] --bank FILE [--grades K] [--min-total T] [--tolerance X]
// [--fixed LIST] [--docx FILE] [--xlsx FILE] [--card-dir DIR] [--jobs N]
extern const Command kRegional;

}  // namespace cli
