// Start-up: settles the folders, loads the data bank and the record position.
#pragma once

#include <filesystem>

#include "store/app_state.h"
#include "store/messages.h"

namespace store {

// The program folder: home / "ZQ_fold" / "{app_abbr}_dataBank". Not created.
std::filesystem::path 程序文件夹(const AppState& state, const std::filesystem::path& home);

// Runs the start-up steps up to the point where the start window opens: sets
// the names, creates the program folder, settles the data folder, loads the
// data bank (or the seed) and the saved record index. Returns what the user
// must be told (a data bank that could not be read, a folder that could not
// be created).
Messages 启动(AppState& state, const std::filesystem::path& home,
              const std::filesystem::path& install_dir);

// Loads the data bank file of `state` (or the seed); a file that exists but
// holds no JSON object is moved aside and reported.
Messages load_data_bank(AppState& state);

// Reads the record-position file: an integer or a list starting with one.
std::int64_t read_record_index(const std::filesystem::path& record_file);

}  // namespace store
