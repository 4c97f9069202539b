// Main working window: the map of the location filter's plots ("地块分布图"),
// one window kept while the main window lives; a plot clicked there becomes
// the current record.
#include "records/locations.h"
#include "ui/main_window.h"
#include "ui/map_window.h"

namespace ui {

void 功能窗体类::地图() {
    if (!map_window_) {
        MapWindow::Services map{
            state_, services_.dialogs, services_.home,
            [this] { return records::filtered_records(state_.data_bank_施肥, location_filter_); },
            [this](std::size_t position) {
                state_.current_record_index = static_cast<std::int64_t>(position);
                show_record(state_.current_record_index);
            }};
        map_window_ = new MapWindow(std::move(map), this);
    } else {
        map_window_->refresh();
    }
    map_window_->show();
    map_window_->raise();
    map_window_->activateWindow();
}

}  // namespace ui
