// What the soil table readers share: the table of cells, the failure with
// its reason for the user, and the rules for empty cells and numbers.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "calc/json.h"
#include "store/progress.h"

namespace store::import {

using calc::Json;

// One sheet row; a null cell holds no value.
using Row = std::vector<Json>;
using Table = std::vector<Row>;

// A read that gives no records; what() is the reason shown to the user.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reasons, as the user reads them.
namespace reason {
inline constexpr const char* kind = "无法识别文件类型：文件名中应含有 .xlsx、.xls、.csv 或 .txt。";
inline constexpr const char* unreadable = "无法读取文件。";
inline constexpr const char* not_xlsx = "无法读取文件：它不是有效的 .xlsx 工作簿。";
inline constexpr const char* not_xls = "无法读取文件：它不是有效的 .xls 工作簿。";
inline constexpr const char* empty = "表中没有任何内容。";
inline constexpr const char* no_header = "表中没有列名行：没有哪一行的各格都有内容。";
inline constexpr const char* header_not_text = "列名行中有不是文字的格。";
inline constexpr const char* short_row = "有一行比列名行短，缺少要读取的列。";
inline constexpr const char* no_rows = "列名行下面没有数据行。";
inline constexpr const char* not_text = "文件不是 UTF-8 文本，也不是 GB18030 文本。";
inline constexpr const char* not_utf8 = "文件不是 UTF-8 文本。";
inline constexpr const char* not_list = "文件不是 JSON 列表。";
inline constexpr const char* no_objects = "JSON 列表中没有记录（对象）。";
inline constexpr const char* not_table = "数据不是由行组成的表。";
}  // namespace reason

// No value, the empty text, false or the number 0.
bool is_empty_cell(const Json& cell);

// A number, a boolean or a text made of a decimal number becomes a real
// number; anything else is left unchanged.
void read_number(Json& cell);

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
Table read_xls(const std::string& path, const Progress& progress);

// The text of a file that must be UTF-8, or else GB18030; a byte order mark
// is dropped. Throws Failure.
std::string read_csv_text(const std::string& path);
// Rows of cells, each a real number where it reads as one, else its text.
Table parse_csv(std::string_view text, const Progress& progress = {});

bool is_utf8(std::string_view bytes);

// Soil records from `rows` (the first one is the column-name row, the later
// ones data rows). The rows are emptied on the way. Throws Failure.
Json map_rows(std::vector<Row*>& rows);

}  // namespace store::import
