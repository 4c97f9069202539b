// Tables read from spreadsheets and CSV files: rows of cells, the failure
// with its reason for the user, and the rules for empty cells and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"
#include "formats/progress.h"

namespace formats {

using calc::Json;

// One sheet row; a null cell holds no value.
using Row = std::vector<Json>;
using Table = std::vector<Row>;

// A read that gives no table; what() is the reason shown to the user.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reasons, as the user reads them.
namespace reason {
inline constexpr const char* unreadable = "无法读取文件。";
inline constexpr const char* not_xlsx = "无法读取文件：它不是有效的 .xlsx 工作簿。";
inline constexpr const char* not_xls = "无法读取文件：它不是有效的 .xls 工作簿。";
inline constexpr const char* not_text = "文件不是 UTF-8 文本，也不是 GB18030 文本。";
// A sheet whose used area (up to its last cell holding a value) is too large.
std::string sheet_too_large(std::size_t rows, std::size_t columns);
std::string too_many_values();
// A part of a workbook that unpacks to too much, or packs absurdly well.
std::string part_too_large(const std::string& part);
std::string part_ratio(const std::string& part);
std::string part_too_deep(const std::string& part);
std::string row_too_long();
// A path that names no regular file (a folder, device or pipe), or a file
// larger than a table's file may be.
std::string not_regular(const std::string& kind);
std::string file_too_large(std::uint64_t size, std::uint64_t most);
}  // namespace reason

// What a workbook may make the reader hold, whatever it declares. Memory
// and time follow what a file really holds, and stop at these.
namespace limit {
// Cells placed in a table: the used area, rows times columns (a soil table
// of 100,000 records and 26 columns has 2.6 million).
inline constexpr std::size_t kCells = 8'000'000;
// A sheet's XML unpacked, read a stretch at a time; one row of it.
inline constexpr std::uint64_t kSheetBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kRowBytes = std::uint64_t{64} << 20;
// Any other part of a workbook, read whole (shared strings, styles, …).
inline constexpr std::uint64_t kPartBytes = std::uint64_t{256} << 20;
// Unpacked bytes per packed byte, past the first few megabytes: real
// sheets stay far below, compression bombs far above.
inline constexpr std::uint64_t kRatio = 200;
inline constexpr std::uint64_t kRatioFrom = std::uint64_t{16} << 20;
// Elements one inside the other in a part read as a tree.
inline constexpr std::size_t kXmlDepth = 64;
// A file as it lies on the disk, checked before it is read: a text (.csv,
// .txt) is read whole; a workbook (.xlsx, .xls) is read by its parts.
inline constexpr std::uint64_t kTextFileBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kWorkbookBytes = std::uint64_t{1} << 30;
}  // namespace limit

// Throws Failure unless `path` names a regular file (through links) of at
// most `max_bytes`: a device or a pipe is never opened.
void check_file(const std::string& path, std::uint64_t max_bytes);
// The whole of such a file. Throws Failure.
std::string read_whole(const std::string& path, std::uint64_t max_bytes);

// No value, the empty text, false or the number 0.
bool is_empty_cell(const Json& cell);

// A number, a boolean or a text made of a decimal number becomes a real
// number; anything else is left unchanged.
void read_number(Json& cell);

// Where a sheet's cells go as the reader finds them: row and column from 1,
// in the order the sheet gives them (rows and their cells rising, in any
// sheet a spreadsheet program writes, but a file may give them in any
// order or give a cell twice), then end() once the sheet is read.
class CellSink {
  public:
    virtual void put(std::size_t row, std::size_t column, Json value) = 0;
    virtual void end() {}

  protected:
    CellSink() = default;
    CellSink(const CellSink&) = default;
    CellSink& operator=(const CellSink&) = default;
    ~CellSink() = default;
};

// The cells of a sheet as they are read, placed in a table only once the
// used area is known: a far cell costs nothing until then, and an area too
// large to hold is refused rather than made.
class Grid final : public CellSink {
  public:
    // Row and column from 1; a later value for the same cell replaces the
    // earlier. Throws Failure past limit::kCells values.
    void put(std::size_t row, std::size_t column, Json value) override;
    // Every row from the first to the last one holding a value, each with
    // the cells from column A to the last column holding one. Throws
    // Failure when that area holds more than limit::kCells cells.
    Table finish();

  private:
    struct Cell {
        std::uint32_t row;
        std::uint32_t column;
        Json value;
    };
    std::vector<Cell> cells_;
    std::size_t rows_ = 0;
    std::size_t columns_ = 0;
};

// Calls the progress report at most every `step` units of work.
class Reporter {
  public:
    Reporter(const Progress& progress, std::size_t total, std::size_t step)
        : progress_(progress), total_(total), step_(step) {}
    void operator()(std::size_t done) {
        if (progress_ && done >= next_) {
            progress_(done, total_);
            next_ = done + step_;
        }
    }
    std::size_t total() const { return total_; }

  private:
    const Progress& progress_;
    std::size_t total_;
    std::size_t step_;
    std::size_t next_ = 0;
};

// The sheet kinds: every row from the first to the last used one, each
// holding the cells from column A to the last used column of the sheet.
// Throw Failure.
Table read_xlsx(const std::string& path, const Progress& progress);
// The cells of a ".xlsx" file's sheet, as read_xlsx reads them, handed to
// `sink` as its XML is unpacked, without a table. Throws Failure.
void read_xlsx_cells(const std::string& path, const Progress& progress, CellSink& sink);
Table read_xls(const std::string& path, const Progress& progress);

// The text of a file that must be UTF-8, or else GB18030; a byte order mark
// is dropped. Throws Failure.
std::string read_csv_text(const std::string& path);
// Rows of cells, each a real number where it reads as one, else its text.
// Throws Failure past limit::kCells cells and rows.
Table parse_csv(std::string_view text, const Progress& progress = {});

bool is_utf8(std::string_view bytes);

}  // namespace formats
