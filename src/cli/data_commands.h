// The command-line entry's soil data commands: import and export.
#pragma once

#include <string>
#include <vector>

namespace cli {

// import FILE: prints the soil records read from FILE as indented UTF-8 JSON
// and exits 0; when none are read, prints the reason on standard error and
// exits 4.
int import_command(const std::vector<std::string>& args);

// export BANK_FILE OUT.xlsx: writes the export workbook of the data bank in
// BANK_FILE to OUT.xlsx (the bank file itself is never written); exits 0, or
// 1 when the bank cannot be read or the workbook cannot be written.
int export_command(const std::vector<std::string>& args);

// Exit code of an import that read no records.
inline constexpr int kNoRecords = 4;

}  // namespace cli
