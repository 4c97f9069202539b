// Whole-file reading, atomic writing, and the temporary files of both.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace files {

namespace fs = std::filesystem;

// The whole content of a file, or no value when it cannot be read.
std::optional<std::string> read_file(const fs::path& path);
// The same, with the reason when it cannot be read: `error` is
// std::errc::no_such_file_or_directory for a file that does not exist.
std::optional<std::string> read_file(const fs::path& path, std::error_code& error);

// How an atomic write ends.
struct WriteOptions {
    // Flush the new content to the disk before it replaces the old one, so
    // that a power failure leaves one or the other. Without it the file is
    // still replaced in one step, which a crash of the program cannot break.
    bool durable = true;
    // The permissions of the new file; by default those of the file being
    // replaced, or the usual ones for a new file.
    std::optional<mode_t> mode;
};
// For files that only spare work or hold nothing worth a flush.
inline const WriteOptions kUnflushed{.durable = false, .mode = std::nullopt};

// Writes `bytes` to a temporary file in the same folder (see
// temporary_name), flushes it to disk and renames it over `path`, so that
// readers see either the old or the new content. Returns an empty text on
// success, else the reason for the failure.
std::string write_file_atomic(const fs::path& path, std::string_view bytes,
                              const WriteOptions& options = {});

// A new file written beside its target and renamed over it once complete;
// removed again unless committed. For writers that fill it piece by piece.
class AtomicFile {
  public:
    // Creates the temporary file; fd() < 0 and error() say when it failed.
    explicit AtomicFile(fs::path target, const WriteOptions& options = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    int fd() const { return fd_; }
    // Writes all of `bytes` at `offset`; false (and error() set) on failure.
    bool write_at(std::string_view bytes, off_t offset);
    // Starts writing what was written so far to the disk without waiting
    // for it, so that other work overlaps the flush of commit().
    void start_flush();
    // Flushes (when durable), closes and renames over the target. Returns an
    // empty text on success, else the reason; the temporary file is gone
    // either way.
    std::string commit();
    // The reason of the first failure, for the user.
    std::string error() const;

  private:
    void fail(int err);
    fs::path target_;
    std::string temporary_;
    bool durable_ = true;
    int fd_ = -1;
    int error_ = 0;
};

// The name pattern of the temporary files written beside `target`:
// "." + its name + ".tmp-" + six letters or digits.
bool is_temporary_of(std::string_view file_name, std::string_view target_name);

// Removes the temporary files that interrupted writes left in `folder`
// beside the files named `targets`. Returns the paths it could not remove.
std::vector<fs::path> remove_leftover_temporaries(const fs::path& folder,
                                                  const std::vector<std::string>& targets);

// Renames `from` to `to` unless something exists at `to`. The error is
// std::errc::file_exists when it does.
std::error_code rename_no_replace(const fs::path& from, const fs::path& to);

// Moves a file out of the way, bytes unchanged, beside itself as
// "stem(label).ext", or "stem(label 2).ext" and on when that exists: an
// earlier file set aside is never replaced. Returns the new path, or an
// empty path with `error` set.
fs::path move_aside(const fs::path& file, const std::string& label, std::error_code& error);

// The text of a path as the program shows and stores it (UTF-8).
inline std::string path_text(const fs::path& path) {
    return path.string();
}

}  // namespace files
