// The command-line entry's summary command: the statistics of a data bank's
// soil records by township, county or village, with the report and workbook.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// summary --bank FILE [--by 乡|县|村] [--where 县=莒南县,乡=大店镇]
//         [--docx FILE] [--xlsx FILE] [--grades FILE]
extern const Command kSummary;

// The grading file the command reads without --grades: the installation
// folder's (share/ardavel beside the program's folder) when there is one;
// else the working folder's, else the one in the source tree's data/
// folder the program was built from (`source_data`, may be empty), when
// either exists; else the working folder's, which is then missing.
std::filesystem::path grading_file(const std::filesystem::path& program_folder,
                                   const std::filesystem::path& working_folder,
                                   const std::filesystem::path& source_data);

}  // namespace cli
