#include "store/restore.h"

#include <algorithm>

#include "files/files.h"
#include "store/backup.h"
#include "store/json_form.h"

namespace store {

namespace fs = std::filesystem;
namespace {

// The file's text and layout; no value when it is missing or unreadable.
struct BackupText {
    std::string text;
    BackupLayout layout;
};

std::optional<BackupText> read_backup(const fs::path& file) {
    auto bytes = files::read_file(file);
    if (!bytes) return std::nullopt;
    auto layout = read_backup_layout(*bytes);
    if (!layout) return std::nullopt;
    return BackupText{std::move(*bytes), std::move(*layout)};
}

// Only the one entry is parsed, not the whole file. A key found twice counts
// as JSON readers take it: the last one.
std::optional<Json> entry_of(const BackupText& backup, const std::string& key) {
    const BackupLayout& l = backup.layout;
    for (size_t i = l.keys.size(); i-- > 0;) {
        if (l.keys[i] != key) continue;
        std::string one = "{";
        one.append(backup.text, l.starts[i], l.ends[i] - l.starts[i]);
        one += "}";
        auto parsed = parse_json(one);
        if (!parsed || parsed->size() != 1 || !parsed->begin().value().is_object())
            return std::nullopt;
        return std::move(parsed->begin().value());
    }
    return std::nullopt;
}

Message not_restored(const std::string& text) {
    return Message{Message::Kind::warning, "还原数据", text + "\n\n没有还原任何数据。"};
}

}  // namespace

std::vector<std::string> backup_keys(const fs::path& backup_file) {
    auto backup = read_backup(backup_file);
    if (!backup) return {};
    return std::move(backup->layout.keys);
}

std::optional<Json> backup_entry(const fs::path& backup_file, const std::string& key) {
    auto backup = read_backup(backup_file);
    if (!backup) return std::nullopt;
    return entry_of(*backup, key);
}

Outcome 数据还原(AppState& state, const std::string& date_time) {
    const fs::path file = backup_path(state);
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    auto backup = exists ? read_backup(file) : std::nullopt;
    if (exists && !backup)
        return {false, not_restored("备份文件无法读取：\n" + files::path_text(file))};

    const bool named = backup && std::find(backup->layout.keys.begin(), backup->layout.keys.end(),
                                           date_time) != backup->layout.keys.end();
    if (!named) {
        if (date_time.empty()) return {false, not_restored("没有选择备份记录。")};
        return {false, not_restored("备份记录“" + date_time + "”不存在。")};
    }
    auto entry = entry_of(*backup, date_time);
    if (!entry) return {false, not_restored("备份记录“" + date_time + "”无法读取。")};

    state.data_bank_施肥 = std::move(*entry);
    state.data_change = 1;
    // The restored list may be shorter than the one shown before.
    const Json& bank = state.data_bank_施肥;
    auto list = bank.find("土壤养分");
    const size_t count = list != bank.end() && list->is_array() ? list->size() : 0;
    if (state.current_record_index < 0 || static_cast<size_t>(state.current_record_index) >= count)
        state.current_record_index = 0;
    return {true, Message{Message::Kind::information, "还原数据", "已完成数据还原！"}};
}

Outcome 清空备份(const fs::path& backup_file) {
    std::string err = files::write_file_atomic(backup_file, "{}");
    if (!err.empty())
        return {false,
                error_message("无法清空备份文件：\n" + files::path_text(backup_file) + "\n" + err)};
    // The index describes the old file; it would be refused anyway, as the
    // file it names has changed.
    std::error_code ec;
    fs::remove(backup_index_path(backup_file), ec);
    return {true, Message{Message::Kind::information, "清空数据", "备份数据已清空！"}};
}

}  // namespace store
