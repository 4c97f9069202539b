// Main working window: import and export of soil records.
#include <filesystem>

#include "formats/xlsx_writer.h"
#include "records/import_review.h"
#include "records/plot_layer.h"
#include "records/soil_export.h"
#include "records/soil_import.h"
#include "ui/import_review_window.h"
#include "ui/main_window.h"
#include "ui/opening.h"
#include "ui/progress_view.h"

namespace ui {

namespace {

// The file's name, without the line breaks a chooser may leave.
std::string file_label(std::string path) {
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return std::filesystem::path(path).filename().string();
}

}  // namespace

void 功能窗体类::导入数据() {
    std::optional<std::string> file = services_.dialogs.choose_open_file(
        "", services_.home.string(),
        "所有 (*);;xlsx (*.xlsx);;xlsx (*.xls);;CSV (*.csv);;文本文件 (*.txt)");
    if (!file) return;
    records::ImportOutcome outcome;
    {
        ProgressView progress(window(), QStringLiteral("正在导入数据……"));
        outcome = records::read_soil_file(*file, progress.callback());
    }
    if (outcome.records.empty()) {
        services_.dialogs.information("导入数据", "没有导入任何记录：" + outcome.reason);
        return;
    }
    // Nothing is stored before the user has seen every row and chosen.
    static const calc::Json no_records = calc::Json::array();
    const calc::Json* list = &no_records;
    if (state_.data_bank_施肥.is_object())
        if (auto it = state_.data_bank_施肥.find("土壤养分");
            it != state_.data_bank_施肥.end() && it->is_array())
            list = &*it;
    records::ImportReview review = records::review_import(std::move(outcome), list);
    records::ImportChoices choices = records::default_choices(review);
    {
        ImportReviewWindow review_window(review, choices, *list,
                                         QString::fromStdString(file_label(*file)), window());
        if (!services_.dialogs.run(review_window)) return;
    }
    records::ImportCounts counts = records::store_import(state_, review, choices);
    if (counts.added + counts.updated > 0) {
        combo_value_init();
        show_record(state_.current_record_index);
        save_now();  // an import stored is never left to a later save
    }
    services_.dialogs.information("导入数据", "导入完成：" + records::import_message(counts));
}

void 功能窗体类::导出数据() {
    calc::Json table = records::export_table(state_.data_bank_施肥);
    state_.data_change = 1;
    save_now();
    // The numeric fields may have been normalised: the soil value fields show
    // them as stored; the fertilizer choice, the mode and the focus stay.
    refresh_soil_fields();

    // With plots that have coordinates, the records can also go out as a
    // map layer; without any, the workbook as always.
    if (records::records_with_point(state_.data_bank_施肥) > 0) {
        std::optional<int> kind = services_.dialogs.choose(
            "导出数据",
            "导出为表格，还是导出为地图图层（GeoPackage，可在 QGIS 等地理信息软件中打开）？",
            {"耕地参数表.xlsx（表格）", "耕地参数表.gpkg（地图图层）"});
        if (!kind) return;
        if (*kind == 1) {
            export_layer();
            return;
        }
    }
    std::optional<std::string> folder = services_.dialogs.choose_folder("", state_.back_path);
    if (!folder) return;
    std::string path = (std::filesystem::path(*folder) / "耕地参数表.xlsx").string();
    if (open_in_other_program(path)) {
        services_.dialogs.error("打开文件错误",
                                "耕地参数表已经在其他程序中打开，请关闭后再导出：\n" + path);
        return;
    }
    std::string failure;
    {
        ProgressView progress(window(), QStringLiteral("正在导出数据……"));
        failure = formats::write_xlsx(table, path, progress.callback());
    }
    if (!failure.empty()) {
        services_.dialogs.error(
            "打开文件错误", "耕地参数表无法保存：\n" + path + "\n原因：" + reason_text(failure));
        return;
    }
    open_written(services_.dialogs, services_.opener, path, "耕地参数表");
}

void 功能窗体类::export_layer() {
    std::optional<std::string> folder = services_.dialogs.choose_folder("", state_.back_path);
    if (!folder) return;
    std::string path = (std::filesystem::path(*folder) / "耕地参数表.gpkg").string();
    std::string failure;
    std::size_t without_point = 0;
    {
        ProgressView progress(window(), QStringLiteral("正在导出地图图层……"));
        failure = records::write_plot_layer(state_.data_bank_施肥, path, without_point);
    }
    if (!failure.empty()) {
        services_.dialogs.error("打开文件错误",
                                "地图图层无法保存：\n" + path + "\n原因：" + reason_text(failure));
        return;
    }
    if (without_point > 0)
        services_.dialogs.information("导出数据", records::without_point_text(without_point));
    open_written(services_.dialogs, services_.opener, path, "地图图层");
}

}  // namespace ui
