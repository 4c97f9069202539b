// Main working window: the find box "查找" and the records table "记录列表",
// both going to a record of the soil records.
#include "records/locations.h"
#include "ui/find_window.h"
#include "ui/main_window.h"
#include "ui/record_table_window.h"

namespace ui {

void 功能窗体类::查找() {
    if (!find_window_)
        find_window_ = new FindWindow(
            state_.data_bank_施肥, [this](std::size_t position) { show_found(position); }, this);
    find_window_->open();
}

void 功能窗体类::记录列表() {
    if (!record_table_)
        // The main window comes to the front with the record: the table,
        // nearly as large, would hide it.
        record_table_ = new RecordTableWindow(
            state_.data_bank_施肥, crop_,
            [this](std::size_t position) {
                show_found(position);
                window()->raise();
                window()->activateWindow();
            },
            this);
    record_table_->open(records::filtered_records(state_.data_bank_施肥, location_filter_));
}

void 功能窗体类::show_found(std::size_t position) {
    state_.current_record_index = static_cast<std::int64_t>(position);
    show_record(state_.current_record_index);
}

}  // namespace ui
