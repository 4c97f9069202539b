// The window "地块分布图": the location filter's plots that have coordinates,
// drawn in the Gauss-Krüger plane of their zone and coloured by a
// nutrient's grade or by the last regional run's grades, over an optional
// boundary layer. Hovering names a plot; a click makes its record the main
// window's current record. The view can be saved as a PNG picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "calc/soil_grades.h"
#include "geo/boundaries.h"
#include "records/plot_map.h"
#include "store/app_state.h"
#include "ui/dialogs.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ui {

class MapCanvas;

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

  private:
    void build();
    void project();
    void project_boundaries();
    void colour();
    void hovered(std::optional<std::size_t> point, QPoint global);
    void clicked(std::size_t point);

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
};

// The file the view is saved to, in the folder chosen.
inline constexpr const char* kMapPictureName = "地块分布图.png";

}  // namespace ui
