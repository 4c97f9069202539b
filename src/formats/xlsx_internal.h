// The pieces of the ".xlsx" reader: the zip package and its parts read with
// limits, the workbook's small parts (relationships, shared strings,
// styles), dates, shared formulas, and the sheet scanner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table.h"

using zip_t = struct zip;
using zip_file_t = struct zip_file;

namespace formats::xlsx {

inline constexpr std::size_t kMaxRows = 1048576;
inline constexpr std::size_t kMaxColumns = 16384;

// ---------------------------------------------------------------- package

// One part of the package, unpacked a stretch at a time. The sizes that the
// package declares are not trusted: the part is refused once it has really
// given more than its limit, or far more than it took packed.
class PartReader {
  public:
    PartReader(zip_file_t* file, std::string name, std::uint64_t packed, std::uint64_t declared,
               std::uint64_t max_bytes);
    ~PartReader();
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    // Up to `n` more bytes into `out`; 0 at the end. Throws Failure.
    std::size_t read(char* out, std::size_t n);
    // The size the package declares: only for progress reports.
    std::uint64_t declared_size() const { return declared_; }

  private:
    zip_file_t* file_;
    std::string name_;
    std::uint64_t packed_;
    std::uint64_t declared_;
    std::uint64_t max_bytes_;
    std::uint64_t done_ = 0;
};

class Package {
  public:
    // Throws Failure when the file cannot be opened or is no zip package.
    explicit Package(const std::string& path);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // A part opened for reading, or null when there is no such part.
    std::unique_ptr<PartReader> open(const std::string& name, std::uint64_t max_bytes) const;
    // The whole content of a part of at most limit::kPartBytes, or no value
    // when there is none.
    std::optional<std::string> read(const std::string& name) const;

  private:
    zip_t* zip_ = nullptr;
    std::uint64_t file_size_ = 0;
};

// ---------------------------------------------------------------- small parts

std::string_view local_name(const char* name);
pugi::xml_node child(pugi::xml_node node, std::string_view name);
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name);
// Parses a part as a tree; throws Failure when it is no XML or nests deeper
// than limit::kXmlDepth.
pugi::xml_document parse_part(const std::string& bytes, const std::string& name);

struct Relationship {
    std::string type;
    std::string target;  // as a part name
};
// The relationships of `part`, by id.
std::map<std::string, Relationship> relationships(const Package& package, const std::string& part);
const Relationship* of_type(const std::map<std::string, Relationship>& rels, std::string_view type);

// Texts may carry characters as "_xHHHH_".
std::string unescape_text(std::string text);
std::vector<std::string> shared_strings(const Package& package, const std::string& part);

// ---------------------------------------------------------------- dates

enum class DateKind : std::uint8_t { none, date, time, date_time };

// For each cell format (the cells' "s" attribute), its kind of date.
std::vector<DateKind> cell_date_kinds(const Package& package, const std::string& part);
// A date serial number as ISO text, or no value when it is out of range.
std::optional<std::string> date_text(double serial, bool date1904, DateKind kind);

// ---------------------------------------------------------------- formulas

// The formula of a shared-formula cell: the first cell's formula with its
// relative cell references moved by the distance between the cells.
std::string translate_formula(std::string_view f, std::int64_t rows, std::int64_t columns);

// ---------------------------------------------------------------- sheet

struct SheetContext {
    const std::vector<std::string>& strings;
    const std::vector<DateKind>& date_kinds;
    bool date1904 = false;
};

// Unpacks the sheet a megabyte at a time and reads each stretch of whole
// rows as it comes, handing its cells to `sink` and calling its end().
void scan_sheet(const Package& package, const std::string& part, const SheetContext& context,
                const Progress& progress, CellSink& sink);

}  // namespace formats::xlsx
