// ".xls" workbooks: the first sheet, read with FreeXL.
#include <freexl.h>

#include <algorithm>
#include <fstream>

#include "formats/table.h"

namespace formats {

namespace {

class Workbook {
  public:
    explicit Workbook(const std::string& path) {
        if (!std::ifstream(path, std::ios::binary)) throw Failure(reason::unreadable);
        if (::freexl_open(path.c_str(), &handle_) != FREEXL_OK) throw Failure(reason::not_xls);
    }
    ~Workbook() {
        if (handle_) ::freexl_close(handle_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    const void* handle() const { return handle_; }

  private:
    const void* handle_ = nullptr;
};

}  // namespace

Table read_xls(const std::string& path, const Progress& progress) {
    Workbook book(path);
    const void* h = book.handle();
    unsigned int sheets = 0;
    if (::freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        ::freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        throw Failure(reason::not_xls);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (::freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        throw Failure(reason::not_xls);

    Table table;
    table.reserve(rows);
    std::size_t used_rows = 0, used_columns = 0;
    Reporter report(progress, rows, 1024);
    for (unsigned int r = 0; r < rows; ++r) {
        report(r);
        Row row(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (::freexl_get_cell_value(h, r, c, &cell) != FREEXL_OK)
                throw Failure(reason::not_xls);
            switch (cell.type) {
                case FREEXL_CELL_INT:
                    row[c] = static_cast<double>(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    row[c] = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    row[c] = cell.value.text_value ? cell.value.text_value : "";
                    break;
                default:
                    continue;
            }
            used_rows = r + 1;
            used_columns = std::max<std::size_t>(used_columns, c + 1u);
        }
        table.push_back(std::move(row));
    }
    report(rows);
    // Up to the last cell that holds a value.
    table.resize(used_rows);
    for (Row& row : table) row.resize(used_columns);
    return table;
}

}  // namespace formats
