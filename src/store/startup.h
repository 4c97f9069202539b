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

// The same without the data bank (read_data_bank and take_data_bank, or
// load_data_bank, follow): names, folders, the lock of the data folder and
// clearing what an interrupted save left, flags, the saved record index.
Messages start_without_data_bank(AppState& state, const std::filesystem::path& home,
                                 const std::filesystem::path& install_dir);

// What reading the data bank found: the data bank (or the seed, or an empty
// object), what the user must be told, and why this run must not write the
// data folder ("" when it may).
struct LoadedBank {
    Json bank = Json::object();
    Messages messages;
    std::string write_refused;
};

// The files that reading the data bank reads, as start-up named them.
struct BankFiles {
    std::string bank;    // the data bank file
    std::string seed;    // the seed
    std::string backup;  // the backup file, named in the messages
    bool may_write;      // false when this run must not write the data folder
};
BankFiles bank_files(const AppState& state);

// Reads the data bank file, else the seed; a file that exists but holds no
// JSON object is reported, and moved aside when this run may write the data
// folder. Reads and writes no program state, so it may run on a thread of
// its own.
LoadedBank read_data_bank(const BankFiles& files);

// Puts what was read into `state`; returns what the user must be told.
Messages take_data_bank(AppState& state, LoadedBank loaded);

// Loads the data bank file of `state` (or the seed): read_data_bank, then
// take_data_bank.
Messages load_data_bank(AppState& state);

// Reads the record-position file: an integer or a list starting with one.
std::int64_t read_record_index(const std::filesystem::path& record_file);

}  // namespace store
