// Writing a table as the single sheet of an ".xlsx" workbook.
#pragma once

#include <string>

#include "calc/json.h"
#include "formats/progress.h"

namespace formats {

// Writes `table` (a list of rows, each a list of cells) as the single sheet
// of an .xlsx workbook at `path`, through a temporary file in the same
// folder that is renamed over it. Numbers become number cells, texts text
// cells; empty texts and null values leave the cell blank. Returns "" on
// success, else the description of the failure.
std::string write_xlsx(const calc::Json& table, const std::string& path,
                       const Progress& progress = {});

}  // namespace formats
