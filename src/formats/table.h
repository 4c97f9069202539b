// Tables read from spreadsheets and CSV files: rows of cells, the failure
// with its reason for the user, and the rules for empty cells and numbers.
#pragma once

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

}  // namespace formats
