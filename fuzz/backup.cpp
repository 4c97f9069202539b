// The backup file scanner, and adding an entry to whatever a backup file
// holds: the entries it finds parse, and after the backup the file is a JSON
// object whose last entry is the new one.
#include <filesystem>

#include "fuzz_support.h"
#include "store/backup.h"
#include "store/json_form.h"
#include "store/restore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz_support::check;
    namespace fs = std::filesystem;
    const std::string_view text = fuzz_support::text(data, size);

    if (auto whole = store::scan_backup(text)) {
        auto parsed = store::parse_json(text, store::kMaxJsonDepth + 1);
        check(parsed && parsed->is_object(), "a whole backup file is a JSON object");
        for (const std::string& key : whole->keys) check(parsed->contains(key), "its keys");
    }
    if (auto layout = store::read_backup_layout(text)) {
        check(layout->keys.size() == layout->starts.size() &&
                  layout->keys.size() == layout->ends.size(),
              "one start and end per key");
        for (size_t i = 0; i < layout->keys.size(); ++i) {
            check(layout->starts[i] < layout->ends[i] && layout->ends[i] <= text.size(),
                  "entries lie inside the text");
            std::string one =
                "{" +
                std::string(text.substr(layout->starts[i], layout->ends[i] - layout->starts[i])) +
                "}";
            check(calc::Json::accept(one), "every entry found parses");
        }
    }

    // A backup added to a file holding these bytes.
    const fs::path folder = fuzz_support::folder() / "backup";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / "data_bank_施肥备份.txt";
    fuzz_support::input_file("backup/data_bank_施肥备份.txt", text);
    const std::string key = "2099-01-01T00:00:00.000001";
    store::Messages messages = store::add_backup_entry(file, key, R"({"n": 1})");
    for (const auto& m : messages) check(m.kind != store::Message::Kind::error, "written");
    auto after = store::parse_json(files::read_file(file).value_or(""), store::kMaxJsonDepth + 1);
    check(after && after->is_object(), "the backup file is a JSON object");
    auto entry = store::backup_entry(file, key);
    check(entry && entry->value("n", 0) == 1, "the new entry reads back");
    return 0;
}
