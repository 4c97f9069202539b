// Writing a table as the single sheet of an ".xlsx" workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "calc/json.h"
#include "formats/progress.h"
#include "formats/xlsx_book.h"

namespace formats::deflate {
class Packer;
}

namespace formats {

// The most characters a cell holds (Excel's limit, counted in UTF-16 units
// as Excel counts them), and the mark that ends a text cut to fit.
inline constexpr std::size_t kCellMost = 32767;
inline constexpr const char* kCutMark = "…(已截断)";

// What a command or a window says once of a workbook with `cells` cut
// cells: "2 个单元格的文字超过 Excel 每格 32767 个字符的上限，已截断（以
// “…(已截断)”结尾）。"
std::string cells_cut_text(std::size_t cells);

// Writes `table` (a list of rows, each a list of cells) as the single sheet
// of an .xlsx workbook at `path`, through a temporary file in the same
// folder that is renamed over it. Numbers become number cells, texts text
// cells; empty texts, null values and numbers that are not finite leave the
// cell blank; a text longer than kCellMost is cut to end in kCutMark at
// kCellMost. Returns "" on success, else the description of the failure;
// `cells_cut` (when given) is set to the number of texts cut.
std::string write_xlsx(const calc::Json& table, const std::string& path,
                       const Progress& progress = {}, std::size_t* cells_cut = nullptr);

// The same workbook written row by row, in memory that does not grow with
// the rows: a sheet's XML is held while it is small, and beyond that
// deflated as its rows come into an unnamed temporary file; finish() writes
// the package to a temporary file in the folder of `path` and puts it in
// place. A workbook that is not finished leaves nothing behind.
class XlsxStream {
  public:
    // The first sheet is named `sheet_name` (empty: "Sheet1").
    explicit XlsxStream(std::string path, const std::string& sheet_name = {});
    ~XlsxStream();
    XlsxStream(const XlsxStream&) = delete;
    XlsxStream& operator=(const XlsxStream&) = delete;

    // Appends a row of cells (a JSON list; anything else is an empty row).
    // False when the row was not written: the workbook failed (failure()
    // says why) or the sheet is full (full()), which leaves the rows
    // written so far to finish().
    bool add_row(const calc::Json& cells);
    // Starts another sheet named `name` (at most 31 characters, none of
    // []:*?/\); the rows added from now on go there. False when the
    // workbook failed (failure() says why).
    bool add_sheet(const std::string& name);
    // From now on each sheet's columns are made as wide as their widest
    // text (a CJK character counting two), within bounds.
    void fit_column_widths() { fit_widths_ = true; }
    // Closes the workbook and renames it over `path`. Returns "" on
    // success, else why nothing was written.
    std::string finish();

    const std::string& failure() const { return failure_; }
    // Texts cut to kCellMost so far (see write_xlsx).
    std::size_t cells_cut() const { return cells_cut_; }
    bool full() const { return full_; }         // the current sheet is full
    std::size_t rows() const { return rows_; }  // of the current sheet
    // How many rows a sheet holds.
    static std::size_t max_rows();

  private:
    // A sheet ended: its name and its part as the archive will hold it,
    // whole, or a head, the rows in the temporary file and a tail.
    struct Packed {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::string head;  // or the whole part
        std::uint64_t rows_from = 0, rows_to = 0;
        std::string tail;
    };

    void fail(std::string why);
    void start_sheet(std::string name);
    void end_sheet();
    void pass_rows();
    void spill(std::string_view packed);
    std::string write_package();

    std::string path_;
    std::string temp_;
    int fd_ = -1;                   // of temp_
    std::FILE* scratch_ = nullptr;  // the streamed sheets' rows, deflated
    std::uint64_t scratch_size_ = 0;
    std::uint64_t rows_from_ = 0;  // where the current sheet's rows start in it
    std::time_t created_ = 0;
    std::vector<std::string> names_;                // of the sheets, started so far
    std::vector<Packed> packed_;                    // the sheets ended
    std::unique_ptr<deflate::Packer> rows_packer_;  // of the current sheet
    std::string row_text_;                          // rows not yet given to rows_packer_
    xlsx_book::Extent extent_;
    std::vector<std::string> column_names_;
    std::string failure_;
    std::size_t rows_ = 0;
    std::size_t cells_cut_ = 0;
    bool sheet_open_ = false;
    bool full_ = false;
    bool finished_ = false;
    bool fit_widths_ = false;
    std::vector<double> widths_;  // of the current sheet's columns, when fitted
};

}  // namespace formats
