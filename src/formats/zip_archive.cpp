#include "formats/zip_archive.h"

#include <stdexcept>

namespace formats::zip {

namespace {

constexpr std::uint64_t kMost = 0xFFFFFFFEU;

void put_common(std::string& out, const Entry& entry, const Style& style) {
    if (entry.name.size() > 0xFFFF || entry.size > kMost || entry.packed_size > kMost ||
        entry.offset > kMost)
        throw std::runtime_error("zip: a part too large for the archive");
    put16(out, 20);  // needs version 2.0
    put16(out, style.flags);
    put16(out, entry.method);
    put16(out, style.dos_time);
    put16(out, style.dos_date);
    put32(out, entry.crc);
    put32(out, static_cast<std::uint32_t>(entry.packed_size));
    put32(out, static_cast<std::uint32_t>(entry.size));
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);  // no extra field
}

}  // namespace

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put_local_header(std::string& out, const Entry& entry, const Style& style) {
    put32(out, 0x04034b50);
    put_common(out, entry, style);
    out += entry.name;
}

void put_directory(std::string& out, const std::vector<Entry>& entries, const Style& style,
                   std::uint64_t offset) {
    if (entries.size() > 0xFFFF) throw std::runtime_error("zip: too many parts");
    const std::size_t start = out.size();
    for (const Entry& entry : entries) {
        put32(out, 0x02014b50);
        put16(out, style.made_by);
        put_common(out, entry, style);
        put16(out, 0);  // no comment
        put16(out, 0);  // disk 0
        put16(out, 0);  // internal attributes
        put32(out, 0);  // external attributes
        put32(out, static_cast<std::uint32_t>(entry.offset));
        out += entry.name;
    }
    const std::size_t size = out.size() - start;
    if (offset + size > kMost) throw std::runtime_error("zip: the archive is too large");
    put32(out, 0x06054b50);
    put16(out, 0);  // this disk
    put16(out, 0);  // the disk of the directory
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(offset));
    put16(out, 0);  // no comment
}

}  // namespace formats::zip
