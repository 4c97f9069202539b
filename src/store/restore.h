// Reading the backup file back: its keys, one entry, bringing an earlier
// state of the data bank back, and clearing the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/app_state.h"
#include "store/messages.h"

namespace store {

// The keys of the earlier backup file and then of the backup file, each in
// file order, so oldest first; none of a file that is missing or unreadable.
// When the last backup was cut short, the keys of the whole entries before
// it.
std::vector<std::string> backup_keys(const std::filesystem::path& backup_file);

// The data bank kept under `key` in the backup file, or else in the earlier
// backup file; no value when neither holds an object under that key.
std::optional<Json> backup_entry(const std::filesystem::path& backup_file, const std::string& key);

// What an operation did and the message that tells the user.
struct Outcome {
    bool done = false;
    Message message;
};

// Replaces the data bank by the entry named `date_time` of the backup file and
// raises the data-changed flag; a current record index outside the restored
// list becomes 0. The message: "还原数据" / "已完成数据还原！" when restored,
// else a warning that nothing was restored (no entry of that name, an
// unreadable file or an unreadable entry); the data bank is then unchanged.
Outcome 数据还原(AppState& state, const std::string& date_time);

// Writes an empty JSON object to the backup file (creating it if needed) in
// one step and removes the earlier backup file. The message: "清空数据" /
// "备份数据已清空！", or an error when a file could not be written or removed.
Outcome 清空备份(const std::filesystem::path& backup_file);
// The same for the backup file of `state`; nothing is written when the data
// folder may not be written in this run.
Outcome 清空备份(const AppState& state);

}  // namespace store
