#include "formats/xlsx_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "formats/table.h"

namespace formats {

namespace {

// Writes one cell; texts that are empty and null values leave it blank.
lxw_error write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                     const calc::Json& value) {
    switch (value.type()) {
        case calc::Json::value_t::null:
            return LXW_NO_ERROR;
        case calc::Json::value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            if (text.empty()) return LXW_NO_ERROR;
            return worksheet_write_string(sheet, row, column, text.c_str(), nullptr);
        }
        case calc::Json::value_t::boolean:
            return worksheet_write_boolean(sheet, row, column, value.get<bool>() ? 1 : 0, nullptr);
        case calc::Json::value_t::number_integer:
        case calc::Json::value_t::number_unsigned:
        case calc::Json::value_t::number_float:
            return worksheet_write_number(sheet, row, column, value.get<double>(), nullptr);
        default:
            return worksheet_write_string(sheet, row, column, value.dump().c_str(), nullptr);
    }
}

std::string errno_text(int err) {
    return std::strerror(err);
}

}  // namespace

std::string write_xlsx(const calc::Json& table, const std::string& path, const Progress& progress) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno_text(errno);
    ::close(fd);
    auto fail = [&](std::string why) {
        ::unlink(temp.c_str());
        return why;
    };

    if (!table.is_array()) return fail("导出的表不是由行组成的列表。");
    if (table.size() > LXW_ROW_MAX)
        return fail("记录太多：一张工作表最多容纳 " + std::to_string(LXW_ROW_MAX) + " 行。");

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(temp.c_str(), &options);
    if (!workbook) return fail("无法创建工作簿。");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        workbook_close(workbook);
        return fail("无法创建工作表。");
    }
    Reporter report(progress, table.size(), 2048);
    for (std::size_t r = 0; r < table.size(); ++r) {
        report(r);
        const calc::Json& row = table[r];
        if (!row.is_array()) continue;
        for (std::size_t c = 0; c < row.size() && c <= LXW_COL_MAX; ++c) {
            lxw_error error =
                write_cell(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), row[c]);
            if (error != LXW_NO_ERROR) {
                workbook_close(workbook);
                return fail("第 " + std::to_string(r + 1) + " 行第 " + std::to_string(c + 1) +
                            " 列无法写入：" + lxw_strerror(error));
            }
        }
    }
    lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) return fail(lxw_strerror(error));
    report(table.size());

    // To disk before it takes the place of the old file, with the usual
    // permissions of a new file.
    fd = ::open(temp.c_str(), O_RDWR);
    if (fd < 0) return fail(errno_text(errno));
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask);
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail(errno_text(err));
    }
    if (::close(fd) != 0) return fail(errno_text(errno));
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno_text(errno));
    return {};
}

}  // namespace formats
