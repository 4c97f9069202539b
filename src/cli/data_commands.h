// The command-line entry's soil data commands: import and export.
#pragma once

#include <string>
#include <vector>

namespace cli {

// import FILE: prints the soil records read from FILE as indented UTF-8 JSON
// and exits 0; when none are read, prints the reason on standard error and
// exits 4.
// import FILE --check [--bank BANK_FILE] [--convert]: prints one JSON line
// per data row of FILE with its status, whether it is 存疑, the record
// matched in BANK_FILE's soil records, the values changed and the problems
// found, and the plot fields the file gives (经度 … 样品编号) as they would
// be stored; with --convert, after the values that read as a unit slip are
// converted and the coordinates that read right only swapped are exchanged,
// as the review window's buttons do (each column's conversion and its count
// of values said on standard error); exits 0
// when no row is 有误, 5 when some are, 4 when FILE gives no rows, 1 when
// BANK_FILE cannot be read.
int import_command(const std::vector<std::string>& args);

// export BANK_FILE OUT.xlsx: writes the export workbook of the data bank in
// BANK_FILE to OUT.xlsx (the bank file itself is never written); exits 0, or
// 1 when the bank cannot be read or the workbook cannot be written.
// export BANK_FILE OUT.gpkg (a name ending in .gpkg): writes the point layer
// "地块" of the records with coordinates as a GeoPackage instead, and says
// on standard error how many records have none and were left out.
int export_command(const std::vector<std::string>& args);

// Exit code of an import that read no records.
inline constexpr int kNoRecords = 4;
// Exit code of a check that found rows that cannot be stored.
inline constexpr int kRowErrors = 5;

}  // namespace cli
