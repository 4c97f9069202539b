#include "store/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "files/files.h"
#include "store/json_form.h"

namespace store {

namespace fs = std::filesystem;
namespace {

size_t skip_blanks(std::string_view t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
    return i;
}

// t[i] is the opening quote; returns the offset after the closing quote, or
// npos when the string does not end.
size_t skip_string(std::string_view t, size_t i) {
    ++i;
    while (true) {
        size_t q = t.find_first_of("\"\\", i);
        if (q == std::string_view::npos) return q;
        if (t[q] == '"') return q + 1;
        i = q + 2;
    }
}

// Skips one value starting at t[i]; returns the offset after it, or npos.
size_t skip_value(std::string_view t, size_t i) {
    if (i >= t.size()) return std::string_view::npos;
    char c = t[i];
    if (c == '"') return skip_string(t, i);
    if (c != '{' && c != '[') {
        while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' &&
               t[i] != '\n' && t[i] != '\r' && t[i] != '\t')
            ++i;
        return i;
    }
    size_t depth = 0;
    while (i < t.size()) {
        size_t k = t.find_first_of("\"{}[]", i);
        if (k == std::string_view::npos) return k;
        switch (t[k]) {
            case '"':
                i = skip_string(t, k);
                if (i == std::string_view::npos) return i;
                continue;
            case '{':
            case '[':
                ++depth;
                break;
            default:
                if (--depth == 0) return k + 1;
                break;
        }
        i = k + 1;
    }
    return std::string_view::npos;
}

// Reads the top-level structure of the JSON object at the start of `t`
// without parsing the values. `layout` receives every entry whose value ended;
// returns true when the object's closing brace was reached.
bool scan_structure(std::string_view t, BackupLayout& layout) {
    layout = BackupLayout{};
    size_t i = skip_blanks(t, 0);
    if (i >= t.size() || t[i] != '{') return false;
    i = skip_blanks(t, i + 1);
    if (i < t.size() && t[i] == '}') {
        layout.close = i;
        return true;
    }
    while (i < t.size()) {
        if (t[i] != '"') return false;
        size_t key_end = skip_string(t, i);
        if (key_end == std::string_view::npos) return false;
        auto key = parse_json(t.substr(i, key_end - i));
        if (!key || !key->is_string()) return false;
        size_t start = i;
        i = skip_blanks(t, key_end);
        if (i >= t.size() || t[i] != ':') return false;
        i = skip_value(t, skip_blanks(t, i + 1));
        if (i == std::string_view::npos) return false;
        layout.keys.push_back(key->get<std::string>());
        layout.starts.push_back(start);
        layout.ends.push_back(i);
        i = skip_blanks(t, i);
        if (i >= t.size()) return false;
        if (t[i] == '}') {
            layout.close = i;
            return true;
        }
        if (t[i] != ',') return false;
        i = skip_blanks(t, i + 1);
    }
    return false;
}

// A backup file left by an append that was cut short: the old entries, then
// either the old closing brace or the joining comma, then an unfinished new
// entry. Returns the entries that are whole, or no value when the file does
// not look like that.
std::optional<BackupLayout> recover_cut_short(std::string_view t) {
    BackupLayout layout;
    scan_structure(t, layout);
    // Drop a last entry that only seemed whole (its value cut at a comma).
    while (!layout.keys.empty()) {
        size_t n = layout.keys.size() - 1;
        std::string entry =
            "{" + std::string(t.substr(layout.starts[n], layout.ends[n] - layout.starts[n])) + "}";
        if (Json::accept(entry)) break;
        layout.keys.pop_back();
        layout.starts.pop_back();
        layout.ends.pop_back();
    }
    if (layout.keys.empty()) return std::nullopt;
    size_t after = skip_blanks(t, layout.ends.back());
    if (after >= t.size() || (t[after] != '}' && t[after] != ',')) return std::nullopt;
    for (size_t k = 0; k + 1 < layout.keys.size(); ++k) {
        std::string entry =
            "{" + std::string(t.substr(layout.starts[k], layout.ends[k] - layout.starts[k])) + "}";
        if (!Json::accept(entry)) return std::nullopt;
    }
    layout.close = after;
    return layout;
}

fs::path index_path(const fs::path& backup_file) {
    return backup_index_path(backup_file);
}

struct FileId {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t inode = 0;
};

std::optional<FileId> file_id(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                  static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<BackupLayout> load_index(const fs::path& backup_file, const FileId& id) {
    auto bytes = files::read_file(index_path(backup_file));
    if (!bytes) return std::nullopt;
    auto j = parse_json(*bytes);
    try {
        if (!j || (*j)["size"].get<std::uint64_t>() != id.size ||
            (*j)["mtime_ns"].get<std::int64_t>() != id.mtime_ns ||
            (*j)["inode"].get<std::uint64_t>() != id.inode)
            return std::nullopt;
        BackupLayout layout;
        layout.keys = (*j)["keys"].get<std::vector<std::string>>();
        layout.starts = (*j)["starts"].get<std::vector<size_t>>();
        layout.ends = (*j)["ends"].get<std::vector<size_t>>();
        layout.close = (*j)["close"].get<size_t>();
        if (layout.keys.size() != layout.starts.size() ||
            layout.keys.size() != layout.ends.size() || layout.close + 1 != id.size)
            return std::nullopt;
        return layout;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

void save_index(const fs::path& backup_file, const BackupLayout& layout) {
    auto id = file_id(backup_file);
    if (!id) return;
    Json j = Json::object();
    j["size"] = id->size;
    j["mtime_ns"] = id->mtime_ns;
    j["inode"] = id->inode;
    j["close"] = layout.close;
    j["keys"] = layout.keys;
    j["starts"] = layout.starts;
    j["ends"] = layout.ends;
    // The index only spares a rescan; when it cannot be written, the next
    // backup rescans the file.
    if (!files::write_file_atomic(index_path(backup_file), to_file_form(j)).empty()) {
        std::error_code ec;
        fs::remove(index_path(backup_file), ec);
    }
}

std::string entry_text(const std::string& key, std::string_view bank_text) {
    std::string out;
    out.reserve(bank_text.size() + key.size() + 8);
    write_json(Json(key), out);
    out += ": ";
    out += bank_text;
    return out;
}

Message write_failure(const fs::path& file, const std::string& reason) {
    return error_message("无法写入备份文件：\n" + files::path_text(file) + "\n" + reason +
                         "\n\n本次备份没有完成，数据仍保留在程序中。");
}

bool write_all(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

bool copy_range(int in, int out, off_t from, size_t length, off_t& out_pos) {
    while (length > 0) {
        off_t in_pos = from;
        ssize_t n = ::copy_file_range(in, &in_pos, out, &out_pos, length, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // Fall back to plain reads and writes.
            std::string buf(std::min<size_t>(length, 1 << 20), '\0');
            ssize_t r = ::pread(in, buf.data(), buf.size(), from);
            if (r <= 0) return false;
            if (!write_all(out, std::string_view(buf.data(), static_cast<size_t>(r)), out_pos))
                return false;
            out_pos += r;
            n = r;
        }
        from += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a new backup file made of kept entries of the old one plus the new
// entry, through a temporary file renamed over the old one. Kept entries are
// copied byte for byte, never parsed.
Messages rebuild(const fs::path& file, const BackupLayout& old, size_t first_kept,
                 const std::string& key, std::string_view bank_text) {
    int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {write_failure(file, std::strerror(errno))};
    std::string pattern =
        (file.parent_path() / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    int out = ::mkstemp(pattern.data());
    if (out < 0) {
        int err = errno;
        ::close(in);
        return {write_failure(file, std::strerror(err))};
    }
    bool ok = ::fchmod(out, 0644) == 0;

    BackupLayout layout;
    off_t pos = 0;
    auto put = [&](std::string_view text) {
        ok = ok && write_all(out, text, pos);
        pos += static_cast<off_t>(text.size());
    };
    auto begin_entry = [&](const std::string& entry_key) {
        if (!layout.keys.empty()) put(", ");
        layout.keys.push_back(entry_key);
        layout.starts.push_back(static_cast<size_t>(pos));
    };
    const std::string new_entry = entry_text(key, bank_text);
    bool placed = false;
    put("{");
    for (size_t i = first_kept; ok && i < old.keys.size(); ++i) {
        begin_entry(old.keys[i]);
        if (old.keys[i] == key) {
            put(new_entry);
            placed = true;
        } else {
            ok = ok && copy_range(in, out, static_cast<off_t>(old.starts[i]),
                                  old.ends[i] - old.starts[i], pos);
        }
        layout.ends.push_back(static_cast<size_t>(pos));
    }
    if (!placed) {
        begin_entry(key);
        put(new_entry);
        layout.ends.push_back(static_cast<size_t>(pos));
    }
    layout.close = static_cast<size_t>(pos);
    put("}");
    int err = errno;
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(pattern.c_str(), file.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        return {write_failure(file, std::strerror(err ? err : EIO))};
    }
    save_index(file, layout);
    return {};
}

// Adds the entry at the end of the file in place: the new bytes go after the
// closing brace, then that brace becomes the comma that joins them. Old
// entries are never touched, so an append cut short by a crash leaves them
// whole, and the next backup recovers them (recover_cut_short).
Messages append_in_place(const fs::path& file, BackupLayout layout, const std::string& key,
                         std::string_view bank_text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return {write_failure(file, std::strerror(errno))};
    std::string tail = " " + entry_text(key, bank_text) + "}";
    auto close_at = static_cast<off_t>(layout.close);
    bool ok =
        write_all(fd, tail, close_at + 1) && write_all(fd, ",", close_at) && ::fdatasync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return {write_failure(file, std::strerror(err))};
    layout.keys.push_back(key);
    layout.starts.push_back(layout.close + 2);
    layout.close = layout.close + tail.size();
    layout.ends.push_back(layout.close);
    save_index(file, layout);
    return {};
}

Messages write_fresh(const fs::path& file, const std::string& key, std::string_view bank_text) {
    std::string text = "{" + entry_text(key, bank_text) + "}";
    std::string err = files::write_file_atomic(file, text);
    if (!err.empty()) return {write_failure(file, err)};
    BackupLayout layout;
    layout.keys = {key};
    layout.starts = {1};
    layout.close = text.size() - 1;
    layout.ends = {layout.close};
    save_index(file, layout);
    return {};
}

}  // namespace

std::optional<BackupLayout> scan_backup(std::string_view text) {
    if (!Json::accept(text)) return std::nullopt;
    BackupLayout layout;
    if (!scan_structure(text, layout)) return std::nullopt;
    return layout;
}

std::optional<BackupLayout> read_backup_layout(std::string_view text) {
    if (auto layout = scan_backup(text)) return layout;
    return recover_cut_short(text);
}

fs::path backup_index_path(const fs::path& backup_file) {
    return backup_file.parent_path() / ("." + backup_file.filename().string() + ".index");
}

std::string backup_time_key() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    if (micros < 0) micros += 1000000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    char buf[48];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    if (micros != 0)
        std::snprintf(buf + n, sizeof buf - n, ".%06lld", static_cast<long long>(micros));
    return buf;
}

Messages add_backup_entry(const fs::path& file, const std::string& key,
                          std::string_view bank_text) {
    auto id = file_id(file);
    if (!id) return write_fresh(file, key, bank_text);

    std::optional<BackupLayout> layout = load_index(file, *id);
    bool trailing = false;
    Messages messages;
    if (!layout) {
        auto bytes = files::read_file(file);
        if (bytes) layout = scan_backup(*bytes);
        if (bytes && !layout) {
            layout = recover_cut_short(*bytes);
            trailing = layout.has_value();
        }
        if (!layout) {
            // Unreadable: keep it, bytes unchanged, and start a new file.
            fs::path aside =
                file.parent_path() / (file.stem().string() + "(无法读取 " + key.substr(0, 19) +
                                      ")" + file.extension().string());
            std::error_code ec;
            fs::rename(file, aside, ec);
            if (ec)
                return {write_failure(file, "备份文件无法读取，也无法改名保存：" + ec.message())};
            // A notice, not a failure: the entry is still written below.
            messages.push_back(Message{Message::Kind::warning, "提醒",
                                       "备份文件无法读取，已原样改名保存为：\n" +
                                           files::path_text(aside) +
                                           "\n\n新的备份文件从本次备份开始。"});
            Messages fresh = write_fresh(file, key, bank_text);
            messages.insert(messages.end(), fresh.begin(), fresh.end());
            return messages;
        }
    }

    size_t count = layout->keys.size();
    bool same_key = std::find(layout->keys.begin(), layout->keys.end(), key) != layout->keys.end();
    if (count == 0) return write_fresh(file, key, bank_text);
    if (count > kBackupsKeptBeforeNew || same_key || trailing) {
        size_t first_kept = count > kBackupsKeptBeforeNew ? count - kBackupsKeptBeforeNew : 0;
        return rebuild(file, *layout, first_kept, key, bank_text);
    }
    return append_in_place(file, *layout, key, bank_text);
}

Messages 备份数据(const AppState& state) {
    return add_backup_entry(backup_path(state), backup_time_key(),
                            to_file_form(state.data_bank_施肥));
}

}  // namespace store
