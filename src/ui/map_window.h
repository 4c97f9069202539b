// The window "地块分布图": the location filter's plots that have coordinates,
// drawn in the Gauss-Krüger plane of their zone and coloured by a
// nutrient's grade or by the last regional run's grades, over an optional
// boundary layer, with the layer "养分分布图" (a nutrient's map by kriging or
// inverse distance weighting, made on a worker thread with its progress and
// cancel, drawn under the plots and written as a GeoTIFF). Hovering names a
// plot; a click makes its record the main window's current record. The view
// can be saved as a PNG picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "calc/soil_grades.h"
#include "geo/boundaries.h"
#include "records/nutrient_map_run.h"
#include "records/plot_map.h"
#include "store/app_state.h"
#include "ui/dialogs.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ui {

class MapCanvas;
namespace map {
class NutrientMapJob;
}

class MapWindow final : public QWidget {
  public:
    struct Services {
        store::AppState& state;
        Dialogs& dialogs;
        std::filesystem::path home;  // where the choosers start
        // The positions of the location filter's records.
        std::function<std::vector<std::size_t>()> filter;
        // Makes the record at a position the main window's current record.
        std::function<void(std::size_t)> choose;
    };
    MapWindow(Services services, QWidget* parent);
    ~MapWindow() override;
    MapWindow(const MapWindow&) = delete;
    MapWindow& operator=(const MapWindow&) = delete;

    // Reads the filter's records again (the data bank or the filter changed)
    // and keeps the view unless the plots are others.
    void refresh();
    // Marks the plot of the main window's current record, when it is drawn.
    void mark_current();
    // Asks for a boundary file and draws its polygons under the plots.
    void open_boundaries();
    // The boundary layer of a file, drawn under the plots; false (and the
    // failure told with the path) when it cannot be read.
    bool load_boundaries(const std::filesystem::path& file);
    // The boundary layer last read, in degrees; no boundaries before one.
    const geo::BoundaryLayer& boundary_layer() const { return boundaries_; }
    // Asks for a folder and writes the view there as "地块分布图.png".
    void export_png();
    // Makes the layer "养分分布图" again for the nutrient and method chosen,
    // cancelling a run still going; with the layer switched off, only
    // cancels and takes the layer away.
    void start_layer();
    // Sets the running map's cancel flag; the run ends with no layer.
    void cancel_layer();
    // Asks for a file ("{nutrient}分布图.tif") and writes the grid shown there.
    void export_geotiff();

    // --- for tests
    MapCanvas* canvas() const { return canvas_; }
    QComboBox* colouring_box() const { return colouring_; }
    // "当前筛选有 120 条记录：115 个地块在图上，5 条记录没有坐标。"
    QLabel* count_label() const { return count_; }
    // What hovering shows of the plot under the mouse (off the plots, how to
    // use the map).
    QLabel* hover_label() const { return hover_; }
    const records::MapRecords& plots() const { return plots_; }
    std::size_t boundary_count() const { return boundaries_.boundaries.size(); }
    QCheckBox* layer_box() const { return layer_box_; }
    QComboBox* layer_nutrient_box() const { return layer_nutrient_; }
    QComboBox* layer_method_box() const { return layer_method_; }
    QProgressBar* progress_bar() const { return progress_; }
    // What the layer says: its progress, its cross-validation line, or why
    // there is no map.
    QLabel* layer_status() const { return layer_status_; }
    bool layer_running() const { return job_ != nullptr; }
    // The map shown, if any.
    const records::NutrientMapRun* layer_map() const { return layer_run_ ? &*layer_run_ : nullptr; }
    // The central meridian of the canvas' plane.
    std::optional<int> plane_meridian() const { return meridian_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build();
    void project();
    void project_boundaries();
    void colour();
    void hovered(std::optional<std::size_t> point, QPoint global);
    void clicked(std::size_t point);
    void build_layer_tools(QBoxLayout* layout);
    void poll_layer();
    void layer_done(records::NutrientMapRun run);
    void place_layer();
    void refresh_layer(bool replaced);
    void stop_jobs();
    std::string layer_nutrient() const;

    Services services_;
    MapCanvas* canvas_ = nullptr;
    QComboBox* colouring_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* hover_ = nullptr;

    calc::Grading grading_;
    std::string grading_problem_;
    records::MapRecords plots_;
    records::MapColouring colouring_now_;
    std::optional<int> meridian_;  // the zone the plane is in
    geo::BoundaryLayer boundaries_;
    std::optional<std::filesystem::path> boundary_file_;

    QCheckBox* layer_box_ = nullptr;
    QComboBox* layer_nutrient_ = nullptr;
    QComboBox* layer_method_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* export_tif_ = nullptr;
    QLabel* layer_status_ = nullptr;
    QTimer* poll_ = nullptr;
    std::unique_ptr<map::NutrientMapJob> job_;  // the run going
    // Cancelled runs not yet ended: joined when they end, or on closing.
    std::vector<std::unique_ptr<map::NutrientMapJob>> retired_;
    records::MapSamples layer_samples_;  // what the layer's run was made from
    std::optional<records::NutrientMapRun> layer_run_;
    std::string layer_name_;  // its nutrient
};

// The file the view is saved to, in the folder chosen.
inline constexpr const char* kMapPictureName = "地块分布图.png";

}  // namespace ui
