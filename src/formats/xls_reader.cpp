// ".xls" workbooks: the first sheet, read with FreeXL.
#include <freexl.h>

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

    // Only cells holding a value are kept until the used area is known: the
    // dimensions are what the file declares.
    Grid grid;
    Reporter report(progress, rows, 1024);
    for (unsigned int r = 0; r < rows; ++r) {
        report(r);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (::freexl_get_cell_value(h, r, c, &cell) != FREEXL_OK)
                throw Failure(reason::not_xls);
            Json value;
            switch (cell.type) {
                case FREEXL_CELL_INT:
                    value = static_cast<double>(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    value = cell.value.text_value ? cell.value.text_value : "";
                    if (!is_utf8(value.get_ref<const std::string&>()))
                        throw Failure(reason::not_xls);
                    break;
                default:
                    continue;
            }
            grid.put(r + 1u, c + 1u, std::move(value));
        }
    }
    report(rows);
    return grid.finish();
}

}  // namespace formats
