// The main working window (功能窗体类): soil records, fertilizer choice and
// the two formula buttons. Its code is split by concern:
//   main_window_layout.cpp      the fields and focus order
//   main_window_fonts.cpp       fonts that follow the window and fit the fields
//   main_window_records.cpp     showing records, moving among them
//   main_window_entry.cpp       typing values, colours, threshold mode
//   main_window_fertilizer.cpp  fertilizer boxes and content texts
//   main_window_formula.cpp     the formula buttons and the text buttons
//   main_window_locations.cpp   location lists: narrowing, jumping, new places
//   main_window_data.cpp        import and export of soil records
//   main_window_batch.cpp       the formula for every plot of the location filter
//   main_window_summary.cpp     the soil statistics of the location filter's plots
//   main_window_regional.cpp    regional grades for the plots of the location filter
//   main_window_trials.cpp      field trials: analysed, shown, applied to the crop's data
//   main_window_map.cpp         the map of the location filter's plots
//   main_window_backup.cpp      backups, restore, clearing the records, saves
//   main_window_plot.cpp        the plot's fields: sample number, farmer, area, coordinates
//   main_window_find.cpp        the find box and the records table
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "calc/boxes.h"
#include "calc/card.h"
#include "calc/formula.h"
#include "calc/json.h"
#include "records/locations.h"
#include "store/app_state.h"
#include "ui/dialogs.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTimer;
class QResizeEvent;

namespace trials {
struct Analysis;
}

namespace ui {

class FieldEvents;
class FindWindow;
class FontFit;
class MapWindow;
class RecordTableWindow;

class 功能窗体类 : public QWidget {
  public:
    // While the window is open, a change is saved within this time.
    static constexpr std::chrono::milliseconds kAutosaveInterval = std::chrono::minutes(5);
    // An autosave put off for an open dialog is tried again after this.
    static constexpr std::chrono::milliseconds kAutosaveRetry = std::chrono::seconds(1);

    struct Services {
        store::AppState& state;
        Dialogs& dialogs;
        Opener& opener;
        std::filesystem::path home;      // where the report folder chooser starts
        std::function<void()> 退出;      // closes the window (the program's close handler)
        std::function<void()> 还原数据;  // opens the restore window
        // Writes the report of a completed formula: asks for a folder, saves,
        // opens. Gives the folder chosen, or none when the user cancelled.
        std::function<std::optional<std::string>(const calc::FormulaResult&)> data_to_docx;
        // How often the data bank is saved while it holds unsaved changes;
        // none when zero.
        std::chrono::milliseconds autosave_interval = kAutosaveInterval;
    };

    功能窗体类(const std::string& crop, QWidget* host, Services services);

    // The smallest size of the window that holds it (its host), at which
    // every field and label is still readable.
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumHeight = 560;

    // --- layout (main_window_layout.cpp)
    void 设置目标产量(const std::string& crop);
    // --- fonts (main_window_fonts.cpp)
    // The fonts of a window of that size: the title, buttons, labels and the
    // fields, which give way until every text shows whole.
    void title_label_configure(int width, int height);
    void 设置字体();

    // --- records (main_window_records.cpp)
    // Every path that changes the current record index ends here: the
    // record at the index (or the first one) fills the fields and the
    // counter, and threshold mode ends.
    void show_record(std::int64_t record_index);
    void first_one();
    void 上一地点();
    void 下一地点();
    void last_one();
    void to_current_record();
    void insert_newrecord();
    void add_newrecord(int button_index = 10);
    void copy_to_newrecord();
    void delete_record();
    calc::SoilValues 获取土壤化验值();

    // --- typing and critical values (main_window_entry.cpp)
    void 显示临界养分值();
    void threshold_show();
    void change_pH();

    // --- fertilizers (main_window_fertilizer.cpp)
    void 肥料选择(const std::string& 肥料形态, const std::string& 养分含量类型, double pH);
    void 养分含量类型_select();
    void 肥料形态_select();
    void fertilizer_select(calc::Box box);  // 氮肥_select … 铜肥_select
    void 特种肥料_select(const std::string& item);
    void content_enter(calc::Box box);  // N_有效_Enter … 特种肥料_有效_Enter
    void show_fertilizer(const std::string& content);

    // --- formula and text buttons (main_window_formula.cpp)
    void 精准配方();
    void 快捷配方();
    void 施肥配方(int button_index, const std::string& 作物, const std::string& 肥料形态);
    void 施肥技术();
    void 营养需求特点();

    // --- locations (main_window_locations.cpp)
    void combo_value_init();       // the province list of the soil records
    void 筛选(int level);          // 筛选省 … 筛选地块: an item chosen in a location list
    void tab_location(int level);  // tab_省 … tab_地块: Return in a location field

    // --- import and export (main_window_data.cpp)
    void 导入数据();
    // The workbook "耕地参数表.xlsx"; when plots have coordinates the user may
    // choose the map layer "耕地参数表.gpkg" instead (export_layer).
    void 导出数据();
    void export_layer();

    // --- many plots at once (main_window_batch.cpp)
    void 批量配方();

    // --- the soil statistics (main_window_summary.cpp)
    // Asks for the grouping level and a folder, writes the report and the
    // workbook of the location filter's plots there and opens the report.
    void 养分统计();
    // --- regional grades for the plots of the location filter (main_window_regional.cpp)
    void 区域配方();
    // --- field trials (main_window_trials.cpp)
    // Asks for a trials table and the harvest price (the one last given
    // offered again: store::AppState::trials_harvest_price), shows the
    // analysis in the window "肥料效应试验" and, on "应用", stores the ticked
    // values in the crop's data at one step.
    void 肥料效应试验();
    // Asks for a folder and writes the trials report and workbook there,
    // then opens the report.
    void 写入试验汇总(const trials::Analysis& analysis);

    // --- the map (main_window_map.cpp)
    // Opens the window "地块分布图" of the location filter's plots, or shows
    // it again with the records as they are now.
    void 地图();
    MapWindow* map_window() const { return map_window_; }

    // --- the farmer's card (main_window_card.cpp)
    // Writes the card of the last completed formula into the folder its
    // report went to (asking for one when none was chosen) and opens it.
    void 施肥明白卡();

    // --- backups and saves (main_window_backup.cpp)
    // Backs up, says where, and offers a copy in another folder (a USB stick).
    void 备份数据();
    void 还原数据();
    // Asks twice, "否" the default, then clears the records and saves.
    void 清空数据();
    // The save operation now; its failures are told.
    void save_now();

    // --- the find box and the records table (main_window_find.cpp)
    // "查找" (Ctrl+F): any text of the place, the sample number or the farmer.
    void 查找();
    // "记录列表": the location filter's records as a table.
    void 记录列表();
    // Makes the record at `position` of the soil records current and shows it.
    void show_found(std::size_t position);
    FindWindow* find_window() const { return find_window_; }
    RecordTableWindow* record_table() const { return record_table_; }

    // --- access for the program and for tests
    // A plot field by name (geo::kPlotFields: "样品编号" … "纬度"); null for
    // another name.
    QLineEdit* plot_field(std::string_view field) const;
    QComboBox* 目标产量() const { return 目标产量_; }
    QComboBox* 行穴距() const { return 行穴距_; }
    QComboBox* 肥料形态() const { return 肥料形态_; }
    QComboBox* 养分含量() const { return 养分含量_; }
    QComboBox* fertilizer_box(calc::Box box) const { return 肥料_[calc::index(box)]; }
    QLineEdit* content_entry(calc::Box box) const { return 有效_[calc::index(box)]; }
    // A soil value field by name ("有效氮" … "有机质", "pH"); null when the
    // window has none of that name.
    QLineEdit* soil_field(const std::string& name) const;
    const std::vector<std::string>& soil_field_names() const { return soil_order_; }
    QComboBox* location_field(int level) const { return 位置_[static_cast<size_t>(level)]; }
    QLineEdit* 当前记录() const { return 当前记录_; }
    // "第2次化验（共3次）" beside the counter; empty for a plot tested once.
    QLabel* 历次化验() const { return 历次化验_; }
    QLabel* title_soft() const { return title_soft_; }
    QMenuBar* menu() const { return menu_; }
    QPushButton* button(const std::string& text) const;
    QLabel* label_of(const std::string& field) const;
    int threshold() const { return threshold_; }
    // "临界值模式：修改的是作物的临界值", shown while threshold mode lasts.
    QLabel* mode_label() const { return mode_label_; }
    // The line after a formula: its N, P₂O₅, K₂O per mu and cost
    // (calc::formula_status_line); empty and hidden until then.
    QLabel* status_label() const { return status_label_; }
    const calc::Json& value_in() const { return value_in_; }
    int title_font_size() const { return title_font_size_; }

  private:
    // saves (main_window_backup.cpp)
    void start_autosave();
    void autosave();
    void resizeEvent(QResizeEvent* event) override;
    // layout
    void 创建窗体类元素(const std::string& crop);
    void build_menu();
    QWidget* build_first_frame();
    QWidget* build_total_frame(const std::string& crop);
    QWidget* build_button_frame();
    void set_tab_order();
    void bind_events();
    // fonts
    void watch_field_fonts();
    void fit_field_fonts(int height, int field_size, int content_size);
    void fit_menu_font(int width);
    // The height the window's parts need, each as tall as its texts.
    int needed_height() const;
    void focus_target_yield();
    // The counter's companion: which test of its plot the record shown is.
    void show_test_number();
    // fields
    calc::Boxes read_boxes() const;
    void show_boxes(const calc::Boxes& boxes);
    void show_box(calc::Box box, const std::string& name, const std::string& content);
    double pH_or_6() const;
    // The program puts a text into a soil value or location field: what the
    // user typed there before is no longer the field's to store.
    void show_soil_text(const std::string& field, const QString& text);
    void show_location_text(int level, const QString& text);
    void set_red(QLineEdit* field, bool red);
    // The marks of a soil value field: red at or below its critical value
    // (records::at_or_below_critical), and the note of a text the formula
    // reads otherwise than it stands (records::value_note); at every change of
    // its text, and for all of them when the mode changes.
    void mark_reading(const std::string& field);
    void mark_readings();
    // The notice of threshold mode, shown or hidden as `threshold_` says;
    // outside it the line of the last formula, when there is one, else the
    // separating line.
    void show_mode();
    void show_status(const std::string& text);
    // The spacing field marked, with the note as its tooltip, when no row
    // and hole spacing are read from it (calc::spacing_note).
    void mark_spacing();
    // records
    void refresh_soil_fields();
    void soil_focus_in(const std::string& field);
    void soil_changed(const std::string& field);
    void soil_return(const std::string& field);
    void location_focus_in(int level);
    void location_changed(int level);
    // the plot fields (main_window_plot.cpp); a null record empties and
    // disables them (threshold mode)
    QWidget* build_plot_row(QWidget* parent);
    void bind_plot_events();
    void show_plot_fields(const calc::Json* record);
    void plot_changed(std::size_t i);
    void plot_left(std::size_t i);
    void mark_plot(std::size_t i);

    std::string crop_;
    Services services_;
    store::AppState& state_;
    QMenuBar* menu_ = nullptr;
    QLabel* title_soft_ = nullptr;
    QComboBox* 目标产量_ = nullptr;
    QComboBox* 行穴距_ = nullptr;
    QComboBox* 肥料形态_ = nullptr;
    QComboBox* 养分含量_ = nullptr;
    std::array<QPushButton*, 4> formula_buttons_{};
    std::array<QComboBox*, calc::kBoxCount> 肥料_{};
    std::array<QLineEdit*, calc::kBoxCount> 有效_{};
    std::vector<std::string> soil_order_;
    std::map<std::string, QLineEdit*> soil_;
    std::map<std::string, QLabel*> labels_;
    std::array<QComboBox*, 7> 位置_{};
    std::map<std::string, FieldEvents*> soil_events_;
    std::array<FieldEvents*, 7> location_events_{};
    std::array<QLineEdit*, 5> plot_{};  // geo::kPlotFields order
    std::array<FieldEvents*, 5> plot_events_{};
    FindWindow* find_window_ = nullptr;
    RecordTableWindow* record_table_ = nullptr;
    QLineEdit* 当前记录_ = nullptr;
    QLabel* 历次化验_ = nullptr;
    QFrame* separator_ = nullptr;
    QLabel* mode_label_ = nullptr;
    QLabel* status_label_ = nullptr;
    std::vector<QPushButton*> nav_buttons_;
    std::vector<QWidget*> creation_order_;
    std::array<QWidget*, 3> frames_{};    // the first row, the fields, the buttons
    std::vector<FontFit*> field_fits_;    // fertilizers, soil values, places, counter
    std::vector<FontFit*> content_fits_;  // the fertilizers' contents

    records::LocationFilter location_filter_;  // the narrowing last chosen from a list
    calc::Json value_in_ = 0;
    // The current record's value of the location field that last gained
    // focus, as it was then: a new place typed there and confirmed with
    // Return gives it back to the record.
    calc::Json location_at_focus_;
    int threshold_ = 0;
    int title_font_size_ = 0;
    std::optional<calc::FarmerCard> last_card_;  // of the last completed formula
    std::optional<std::string> report_folder_;   // where the last report was saved
    std::optional<std::string> batch_folder_;    // where the last batch was saved
    std::optional<std::string> trials_folder_;   // where the last trials report was saved
    QTimer* autosave_timer_ = nullptr;
    MapWindow* map_window_ = nullptr;  // made when the map is first asked for
    bool autosaving_ = false;
};

}  // namespace ui
