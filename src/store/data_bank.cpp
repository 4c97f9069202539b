#include "store/data_bank.h"

#include "files/files.h"
#include "store/backup.h"
#include "store/json_form.h"

namespace store {
namespace {

Message write_failure(const std::string& path, const std::string& reason) {
    return error_message("无法写入文件：\n" + path + "\n" + reason +
                         "\n\n数据仍保留在程序中，请检查该文件夹后再保存一次。");
}

}  // namespace

std::string record_position_text(std::int64_t index) {
    return "[" + std::to_string(index) + "]";
}

Messages 保存数据库(const AppState& state) {
    Messages messages;
    if (state.data_change == 1) {
        // One serialisation serves both the backup entry and the file.
        std::string text = to_file_form(state.data_bank_施肥);
        messages = add_backup_entry(backup_path(state), backup_time_key(), text);
        std::string err = files::write_file_atomic(state.data_path_施肥, text);
        if (!err.empty()) messages.push_back(write_failure(state.data_path_施肥, err));
    }
    std::string err = files::write_file_atomic(state.record_path,
                                               record_position_text(state.current_record_index));
    if (!err.empty()) messages.push_back(write_failure(state.record_path, err));
    return messages;
}

}  // namespace store
