// The backup file: one JSON object, the local time of each backup -> the
// whole data bank as it was then, oldest first, at most 61 entries.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/app_state.h"
#include "store/messages.h"

namespace store {

inline constexpr size_t kBackupsKeptBeforeNew = 60;

// The key of a backup taken now: local time in ISO 8601 extended form,
// with ".ffffff" microseconds unless they are zero.
std::string backup_time_key();

// Adds `bank_text` (a data bank in file form) under `key` to the backup file.
// When the file already holds more than 60 entries, the oldest are dropped so
// that the 60 newest and the new one remain. Entries are not re-parsed: the
// file is appended to in place when it can be, and an index of entry
// positions kept beside it avoids rescanning it.
// An error among the messages means that the entry was not written; a
// warning tells of an unreadable file set aside before a new one was started
// with the entry.
Messages add_backup_entry(const std::filesystem::path& backup_file, const std::string& key,
                          std::string_view bank_text);

// The backup operation: records the data bank as it is now.
Messages 备份数据(const AppState& state);

// Top-level layout of a backup file: where each entry starts and where the
// closing brace stands. No value when the text is not a JSON object.
struct BackupLayout {
    std::vector<std::string> keys;
    std::vector<size_t> starts;  // offset of each entry's key
    std::vector<size_t> ends;    // offset just after each entry's value
    size_t close = 0;            // offset of the closing brace
};
std::optional<BackupLayout> scan_backup(std::string_view text);

// The layout of a backup file's text for reading its entries: the whole
// object, or, when the last append was cut short, the entries before it that
// are whole. No value when the text is neither.
std::optional<BackupLayout> read_backup_layout(std::string_view text);

// The file beside the backup file that keeps its layout.
std::filesystem::path backup_index_path(const std::filesystem::path& backup_file);

}  // namespace store
