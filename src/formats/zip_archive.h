// The records of a zip archive (local headers, the central directory and
// its end) as the .docx and .xlsx writers lay them out: sizes and CRC-32 in
// the local header, no data descriptors, no extra fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats::zip {

inline constexpr std::uint16_t kStore = 0;
inline constexpr std::uint16_t kDeflate = 8;

// What every entry of one archive shares.
struct Style {
    std::uint16_t made_by = 20;  // version 2.0 (0: the central records say no version)
    std::uint16_t flags = 0;     // 1 << 11: names in UTF-8
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
};

struct Entry {
    std::string name;
    std::uint16_t method = kDeflate;
    std::uint32_t crc = 0;
    std::uint64_t packed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;  // of its local header
};

void put16(std::string& out, std::uint32_t value);
void put32(std::string& out, std::uint32_t value);

// Appends the local header of `entry` (its name included). Throws
// std::runtime_error when a size or the offset does not fit the archive.
void put_local_header(std::string& out, const Entry& entry, const Style& style);
// Appends the central directory of `entries` starting at `offset`, and its end.
void put_directory(std::string& out, const std::vector<Entry>& entries, const Style& style,
                   std::uint64_t offset);

}  // namespace formats::zip
