// Whole-file reading and atomic writing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

namespace fs = std::filesystem;

// The whole content of a file, or no value when it cannot be read.
std::optional<std::string> read_file(const fs::path& path);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk
// and renames it over `path`, so that readers see either the old or the new
// content. Returns an empty text on success, else the reason for the failure.
std::string write_file_atomic(const fs::path& path, std::string_view bytes);

// The text of a path as the program shows and stores it (UTF-8).
inline std::string path_text(const fs::path& path) {
    return path.string();
}

}  // namespace files
