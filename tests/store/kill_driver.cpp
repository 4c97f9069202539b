// The driver of scripts/kill-test: saves a data bank that changes every time,
// over and over, until it is killed; then checks what the kill left.
//
//   kill_driver save HOME INSTALL LOG    start up, then save states 1, 2, …
//   kill_driver check HOME INSTALL LOG   start up and check the data folder
//
// LOG tells which states were begun and which saved ("begin N", "end N");
// state N is made again from N alone (bank_for), so a file can be compared
// with the state it claims to hold. A kill with SIGKILL leaves what was
// written to the log before it, as it does the files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "files/files.h"
#include "store/backup.h"
#include "store/data_bank.h"
#include "store/json_form.h"
#include "store/restore.h"
#include "store/startup.h"

namespace {

namespace fs = std::filesystem;
using store::Json;

// State n: some hundred records, a tenth of which change with n, a list
// that grows and shrinks, and n itself.
Json bank_for(std::int64_t n) {
    Json records = Json::array();
    const std::int64_t count = 200 + (n % 50) * 4;
    for (std::int64_t j = 0; j < count; ++j) {
        Json r = Json::object();
        r["省"] = j % 2 == 0 ? "山东省" : "河南省";
        r["村"] = "村" + std::to_string(j / 40);
        r["地块"] = std::to_string(j % 40 + 1);
        const std::int64_t turn = j % 10 == n % 10 ? n : 0;
        for (const char* key : {"氮", "磷", "钾", "钙", "镁", "硫"})
            r[key] = static_cast<double>(j * 7 + turn) / 4.0;
        r["pH"] = 5.5 + static_cast<double>(j % 30) / 10.0;
        records.push_back(std::move(r));
    }
    Json bank = Json::object();
    bank["土壤养分"] = std::move(records);
    bank["作物养分"] = Json{{"花生", Json{{"收获物", "荚果"}, {"氮(N)", 6.8}}}};
    bank["状态"] = n;
    return bank;
}

struct Log {
    std::set<std::int64_t> begun, saved;
    std::int64_t last_begun() const { return begun.empty() ? 0 : *begun.rbegin(); }
};

Log read_log(const std::string& path) {
    Log log;
    std::ifstream in(path);
    std::string word;
    std::int64_t n = 0;
    while (in >> word >> n) (word == "begin" ? log.begun : log.saved).insert(n);
    return log;
}

void append(int fd, const std::string& line) {
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(3);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "kill_driver check: %s\n", why.c_str());
    return 1;
}

int save(store::AppState& state, const std::string& log_path) {
    int fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 3;
    for (std::int64_t n = read_log(log_path).last_begun() + 1;; ++n) {
        append(fd, "begin " + std::to_string(n) + "\n");
        state.data_bank_施肥 = bank_for(n);
        state.data_change = 1;
        state.current_record_index = n % 200;
        store::Messages messages = store::保存数据库(state);
        for (const auto& m : messages)
            std::fprintf(stderr, "save %lld: %s\n", static_cast<long long>(n), m.text.c_str());
        if (!messages.empty()) return 2;
        append(fd, "end " + std::to_string(n) + "\n");
    }
}

int check(const store::AppState& state, const store::Messages& messages, const Log& log) {
    if (!messages.empty()) return fail("start-up message: " + messages.front().text);
    auto state_of = [](const Json& bank) -> std::int64_t {
        auto n = bank.find("状态");
        return n != bank.end() && n->is_number_integer() ? n->get<std::int64_t>() : -1;
    };

    // The data bank: the newest state saved, or one begun after it: a save
    // may have written the file before its kill, and a later run's save
    // been killed before writing it.
    const std::int64_t newest_saved = log.saved.empty() ? 0 : *log.saved.rbegin();
    if (!fs::exists(state.data_path_施肥)) {
        if (!log.saved.empty()) return fail("the data bank file is gone");
    } else {
        const std::int64_t n = state_of(state.data_bank_施肥);
        if (n < newest_saved || (n != newest_saved && log.begun.count(n) == 0))
            return fail("the data bank holds state " + std::to_string(n) +
                        ", the newest saved is " + std::to_string(newest_saved));
        if (!store::identical(state.data_bank_施肥, bank_for(n)))
            return fail("the data bank is not state " + std::to_string(n));
    }

    // The backups: both files are JSON objects whose every entry is the state
    // it names, oldest first, as the restore window lists them; none of the
    // saves since the oldest kept one is missing.
    std::vector<std::int64_t> kept;
    std::vector<std::string> keys;
    const fs::path backup = store::backup_path(state);
    for (const fs::path& file : {store::earlier_backup_path(backup), backup}) {
        if (!fs::exists(file)) continue;
        auto whole =
            store::parse_json(files::read_file(file).value_or(""), store::kMaxJsonDepth + 1);
        if (!whole || !whole->is_object()) return fail(file.string() + " is no JSON object");
        for (auto it = whole->begin(); it != whole->end(); ++it) {
            const std::int64_t n = state_of(it.value());
            if (!store::identical(it.value(), bank_for(n))) return fail("backup entry " + it.key());
            if (!kept.empty() && n <= kept.back()) return fail("backup entries out of order");
            kept.push_back(n);
            keys.push_back(it.key());
        }
    }
    if (store::backup_keys(backup) != keys) return fail("the restore list differs");
    if (!log.saved.empty()) {
        if (kept.empty()) return fail("no backup entry");
        for (std::int64_t n : log.saved)
            if (n >= kept.front() && !std::binary_search(kept.begin(), kept.end(), n))
                return fail("backup entry of state " + std::to_string(n) + " lost");
        // 62 or more once the backup file has been full, but 61 when the save
        // was killed after the full file became the earlier one and before
        // the new file was written: the state of that save is not kept, the
        // 61 before it are.
        if (kept.size() < std::min<size_t>(log.saved.size(), store::kBackupEntriesMax))
            return fail("only " + std::to_string(kept.size()) + " backup entries");
    }

    // Nothing of an interrupted save is left after the start-up.
    for (const auto& entry : fs::directory_iterator(state.back_path)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) return fail("left behind: " + name);
    }
    if (fs::exists(state.record_path) &&
        !store::parse_json(files::read_file(state.record_path).value_or("")))
        return fail("the record position does not parse");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kill_driver save|check HOME INSTALL LOG\n");
        return 2;
    }
    try {
        const std::string mode = argv[1];
        store::AppState state;
        store::Messages messages = store::启动(state, argv[2], argv[3]);
        if (mode == "save") {
            for (const auto& m : messages) std::fprintf(stderr, "start-up: %s\n", m.text.c_str());
            return messages.empty() ? save(state, argv[4]) : 2;
        }
        return check(state, messages, read_log(argv[4]));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
