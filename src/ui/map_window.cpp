/*
 * Builds and runs the window that draws the plots, coloured by a nutrient's grades or by the
 * regional run. A refresh reads the records, projects them if the plots changed, then colours them
 * and marks the current one; the buttons, the colouring box and the canvas' callbacks lead back
 * into these steps. A point's index on the canvas is also its index in the plots' positions and
 * points and in the classes of the colouring, so these must change together. The position found
 * there is the record's index in the bank. Plots and boundaries share the plots' zone.
 */
#include "ui/map_window.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "calc/json_access.h"
#include "files/files.h"
#include "geo/plot.h"
#include "geo/projection.h"
#include "records/soil_grading.h"
#include "report/grade_chart.h"
#include "ui/field_text.h"
#include "ui/map_canvas.h"
#include "ui/map_layer.h"
#include "ui/opening.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "地块分布图";
constexpr const char* kRegionalItem = "区域配方";
constexpr const char* kHoverHint = "鼠标停在地块上可看地点、农户和化验值；点击地块即转到该记录。";

// The grades of a regional run, told apart at a glance.
constexpr unsigned kGradeColours[] = {0x1F78B4, 0xE6550D, 0x33A02C, 0x9E3CB5,
                                      0xB15928, 0x17BECF, 0xE7298A, 0x666600};

// Returned by reference, so a bank without the list gives a static empty array that outlives the
// call; callers need only check their index against its size.
const calc::Json& soil_list(const calc::Json& bank) {
    static const calc::Json kNone = calc::Json::array();
    const calc::Json* list = calc::member(bank, "土壤养分");
    return list && list->is_array() ? *list : kNone;
}

// Twice the signed area of a ring, and its centroid.
geo::Planar ring_centroid(const std::vector<geo::Planar>& ring, double& twice_area) {
    // The shoelace sums. `a` is twice the area, hence 3a below instead of six times the area. The
    // square (0,0), (2,0), (2,2), (0,2) gives a = 8 and cx = cy = 24, so the centroid is (1, 1).
    // The modulo closes the ring; a first point repeated at the end adds nothing.
    double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const geo::Planar p = ring[i], r = ring[(i + 1) % n];
        const double cross = p.x * r.y - r.x * p.y;
        a += cross;
        cx += (p.x + r.x) * cross;
        cy += (p.y + r.y) * cross;
    }
    twice_area = a;
    // A ring without area would divide by zero; its first point stands for the centre.
    if (a == 0) return ring.empty() ? geo::Planar{} : ring.front();
    return {cx / (3 * a), cy / (3 * a)};
}

// The areas of a boundary layer in the plane of `projection`.
std::vector<MapArea> planar_areas(const geo::BoundaryLayer& layer,
                                  const geo::Projection& projection) {
    std::vector<MapArea> areas;
    for (const geo::Boundary& b : layer.boundaries) {
        MapArea area;
        area.name = b.name;
        // All rings of a boundary go into one path, and the odd-even rule leaves holes blank
        // whichever way they wind.
        area.path.setFillRule(Qt::OddEvenFill);
        // Below zero, so that the first outer ring sets the label's place even if its area is 0.
        double largest = -1;
        for (const geo::Polygon& polygon : b.polygons) {
            for (std::size_t r = 0; r < polygon.rings.size(); ++r) {
                std::vector<geo::Planar> ring(polygon.rings[r].size());
                projection.forward(polygon.rings[r], ring);
                // Points that could not be projected are dropped; fewer than three left enclose
                // nothing.
                std::erase_if(
                    ring, [](geo::Planar p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
                if (ring.size() < 3) continue;
                QPolygonF shape;
                for (geo::Planar p : ring) shape << QPointF(p.x, p.y);
                // addPolygon leaves the subpath open, so the first point is repeated.
                shape << shape.front();
                area.path.addPolygon(shape);
                // Only a polygon's first ring, taken as its outline, competes for the label, which
                // ends up in the largest polygon of the boundary.
                if (r != 0) continue;
                double twice = 0;
                const geo::Planar centre = ring_centroid(ring, twice);
                if (std::abs(twice) > largest) {
                    largest = std::abs(twice);
                    area.label_at = centre;
                }
            }
        }
        if (area.path.isEmpty()) continue;
        area.extent = area.path.boundingRect();
        areas.push_back(std::move(area));
    }
    return areas;
}

// The ranges may be fewer than the names, or blank, and are then left out; `names` and `counts`
// must both reach `i`. The name "高" with the range ">30" and 12 plots gives "高 >30（12）".
std::string legend_text(const records::MapColouring& c, std::size_t i) {
    std::string text = c.names[i];
    if (i < c.ranges.size() && !c.ranges[i].empty()) text += " " + c.ranges[i];
    return text + "（" + std::to_string(c.counts[i]) + "）";
}

}  // namespace

MapWindow::MapWindow(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(std::move(services)) {
    setWindowTitle(q(kTitle));
    const fs::path grading_file =
        fs::path(services_.state.install_path) / records::kGradingFileName;
    // Read before build() and refresh(), because the refresh fills the colouring box from the
    // scales and shows the problem under the map.
    records::GradingRead read = records::read_grading(grading_file);
    grading_ = std::move(read.grading);
    grading_problem_ = std::move(read.problem);
    build();
    resize(1000, 700);
    refresh();
}

void MapWindow::build() {
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("着色："), this));
    colouring_ = new QComboBox(this);
    colouring_->setMinimumContentsLength(8);
    tools->addWidget(colouring_);
    auto button = [&](const char* text, auto action) {
        auto* b = new QPushButton(q(text), this);
        // The caption doubles as the object name, by which findChild can reach the button.
        b->setObjectName(q(text));
        connect(b, &QPushButton::clicked, this, action);
        tools->addWidget(b);
    };
    // The actions look canvas_ up when clicked, so the buttons can be made before the canvas is.
    button("全图", [this] { canvas_->show_all(); });
    button("放大", [this] { canvas_->zoom_by(1.5); });
    button("缩小", [this] { canvas_->zoom_by(1 / 1.5); });
    button("边界图层", [this] { open_boundaries(); });
    button("导出图片", [this] { export_png(); });
    button("刷新", [this] { refresh(); });
    tools->addStretch(1);
    layout->addLayout(tools);
    build_layer_tools(layout);

    canvas_ = new MapCanvas(this);
    layout->addWidget(canvas_, 1);
    layout->addWidget(layer_status_);
    count_ = new QLabel(this);
    layout->addWidget(count_);
    hover_ = new QLabel(this);
    hover_->setWordWrap(true);
    // Room for three lines from the start, so the canvas does not change its height when a hover
    // text of that length replaces the hint.
    hover_->setMinimumHeight(hover_->fontMetrics().lineSpacing() * 3);
    hover_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hover_->setText(q(kHoverHint));
    layout->addWidget(hover_);

    // Connected once the canvas exists, since colour() draws on it.
    connect(colouring_, &QComboBox::currentIndexChanged, this, [this] { colour(); });
    canvas_->on_click = [this](std::size_t point) { clicked(point); };
    canvas_->on_hover = [this](std::optional<std::size_t> point, QPoint global) {
        hovered(point, global);
    };
}

void MapWindow::refresh() {
    const calc::Json& bank = services_.state.data_bank_施肥;
    records::MapRecords plots = records::map_records(bank, services_.filter());
    // Compared before plots_ is replaced. If the same plots come back, project() is skipped and
    // the user's zoom and place stay; the colours are still renewed, as the values may have
    // changed.
    const bool same = plots.positions == plots_.positions && plots.points == plots_.points;
    plots_ = std::move(plots);
    count_->setText(q(records::map_count_text(plots_) +
                      (grading_problem_.empty() ? "" : "\n" + grading_problem_)));

    // The choices: the grading's nutrients, and the regional run's grades.
    const QString chosen = colouring_->currentText();
    {
        // Clearing and refilling the box would otherwise call colour() on a half-filled list; it
        // is called once below instead.
        const QSignalBlocker quiet(colouring_);
        colouring_->clear();
        for (const calc::GradeScale* scale : records::map_scales(grading_))
            colouring_->addItem(q(scale->nutrient));
        if (services_.state.last_regional) colouring_->addItem(q(kRegionalItem));
        // The earlier choice is found again by its text, as its index may have shifted; −1 means
        // it is gone, and the first item is taken.
        const int again = colouring_->findText(chosen);
        colouring_->setCurrentIndex(again >= 0 ? again : 0);
    }
    // Comes before colouring and marking: on a failure it empties plots_, and both of them index
    // by it.
    if (!same) project();
    colour();
    mark_current();
    refresh_layer(!same);
}

void MapWindow::project() {
    meridian_ = geo::zone_meridian(plots_.points);
    std::vector<geo::Planar> points(plots_.points.size());
    if (meridian_) {
        try {
            const geo::Projection projection(*meridian_);
            projection.forward(plots_.points, points);
        } catch (const std::exception& e) {
            services_.dialogs.error(kTitle, std::string("无法计算地块在地图上的位置：") + e.what());
            // Points and plots are emptied together, or the canvas would report indexes that
            // plots_ does not have.
            points.clear();
            plots_ = {};
        }
    }
    canvas_->set_points(std::move(points));
    // The boundaries lie in the plots' zone, so they are projected anew whenever that may have
    // changed.
    project_boundaries();
    canvas_->show_all();
}

void MapWindow::project_boundaries() {
    if (boundaries_.boundaries.empty()) {
        canvas_->set_areas({});
        return;
    }
    // Without a zone from the plots, the boundaries' outer rings choose one. It stays in this
    // local, so meridian_ remains empty and the title names no projection.
    std::optional<int> meridian = meridian_;
    if (!meridian) {
        std::vector<geo::LonLat> all;
        for (const geo::Boundary& b : boundaries_.boundaries)
            for (const geo::Polygon& p : b.polygons)
                if (!p.rings.empty()) all.insert(all.end(), p.rings[0].begin(), p.rings[0].end());
        meridian = geo::zone_meridian(all);
    }
    if (!meridian) return;
    try {
        canvas_->set_areas(planar_areas(boundaries_, geo::Projection(*meridian)));
    } catch (const std::exception& e) {
        services_.dialogs.error(kTitle, std::string("无法计算边界在地图上的位置：") + e.what());
    }
}

// Chooses by the text in the colouring box: the regional run if there is one, else the scale of
// that nutrient, else a single class "unknown" that holds every plot. The last case also catches a
// regional choice whose run is gone.
void MapWindow::colour() {
    const calc::Json& bank = services_.state.data_bank_施肥;
    std::vector<unsigned> colours;
    const std::string chosen = text_of(colouring_);
    const std::vector<const calc::GradeScale*> scales = records::map_scales(grading_);
    auto scale = std::find_if(scales.begin(), scales.end(),
                              [&](const calc::GradeScale* s) { return s->nutrient == chosen; });
    if (chosen == kRegionalItem && services_.state.last_regional) {
        colouring_now_ = records::regional_colouring(bank, plots_, *services_.state.last_regional);
        // The colours repeat when there are more grades than colours: the ninth grade gets the
        // first one again.
        for (std::size_t i = 0; i < colouring_now_.names.size(); ++i)
            colours.push_back(kGradeColours[i % std::size(kGradeColours)]);
    } else if (scale != scales.end()) {
        colouring_now_ = records::grade_colouring(bank, plots_, **scale);
        colours = report::grade_colours(**scale);
    } else {
        colouring_now_ = {};
        colouring_now_.title = grading_problem_.empty() ? "地块" : "地块（养分分级文件无法使用）";
        // One entry a plot is needed even without classes, because hovered() looks its point up
        // here with at().
        colouring_now_.class_of.assign(plots_.positions.size(), records::kNoClass);
        colouring_now_.unknown_name = "地块";
        colouring_now_.unknown = plots_.positions.size();
    }
    std::vector<LegendRow> legend;
    for (std::size_t i = 0; i < colouring_now_.names.size() && i < colours.size(); ++i)
        legend.push_back({colours[i], legend_text(colouring_now_, i)});
    if (colouring_now_.unknown > 0)
        legend.push_back({kUnknownColour, colouring_now_.unknown_name + "（" +
                                              std::to_string(colouring_now_.unknown) + "）"});
    canvas_->set_classes(colouring_now_.class_of, colours, colouring_now_.title, std::move(legend));
    // A nutrient map on display names the picture ahead of the plots' own colouring.
    const std::string what = layer_run_                ? "土壤" + layer_name_ + "分布图"
                             : chosen == kRegionalItem ? "区域配方分布图"
                             : scale != scales.end()   ? "土壤" + chosen + "分级图"
                                                       : "地块分布图";
    canvas_->set_title(
        records::common_place(bank, plots_) + what,
        meridian_ ? "CGCS2000 高斯-克吕格投影 3度带 中央经线 " + std::to_string(*meridian_) + "°E"
                  : "");
}

void MapWindow::mark_current() {
    const std::int64_t index = services_.state.current_record_index;
    // The index is raised to 0 only to make the cast valid; the test of `index >= 0` below keeps a
    // negative one from marking record 0. A record that is not on the map marks nothing.
    auto at = std::find(plots_.positions.begin(), plots_.positions.end(),
                        static_cast<std::size_t>(std::max<std::int64_t>(index, 0)));
    canvas_->set_current(
        index >= 0 && at != plots_.positions.end()
            ? std::optional<std::size_t>(static_cast<std::size_t>(at - plots_.positions.begin()))
            : std::nullopt);
}

void MapWindow::hovered(std::optional<std::size_t> point, QPoint global) {
    if (!point || *point >= plots_.positions.size()) {
        hover_->setText(q(kHoverHint));
        QToolTip::hideText();
        return;
    }
    const calc::Json& list = soil_list(services_.state.data_bank_施肥);
    const std::size_t position = plots_.positions[*point];
    // The bank may have become shorter since the map was drawn; the text shown before then stays.
    if (position >= list.size()) return;
    const QString text =
        q(records::hover_text(list[position], colouring_now_, colouring_now_.class_of.at(*point)));
    hover_->setText(text);
    QToolTip::showText(global, text, canvas_);
}

void MapWindow::clicked(std::size_t point) {
    if (point >= plots_.positions.size()) return;
    const std::size_t position = plots_.positions[point];
    const calc::Json& list = soil_list(services_.state.data_bank_施肥);
    // The records may have changed since the map was drawn.
    const std::optional<geo::LonLat> now =
        position < list.size() ? geo::position_of(list[position]) : std::nullopt;
    // A record removed further up moves the later ones, so the position may now name another plot;
    // comparing its coordinates with the drawn ones shows this. After the refresh the point's
    // index may mean another plot too, so the click is dropped and the user asked to repeat it.
    if (!now || *now != plots_.points[point]) {
        refresh();
        services_.dialogs.information(kTitle, "土壤记录已经改变，地图已重新画过，请再点一次地块。");
        return;
    }
    services_.choose(position);
    // Reads the current index from the state, so it has to follow choose().
    mark_current();
}

void MapWindow::open_boundaries() {
    const std::optional<std::string> file =
        services_.dialogs.choose_open_file("选择边界图层", services_.home.string(),
                                           "边界图层 (*.geojson *.json *.shp *.gpkg);;所有 (*)");
    if (file) load_boundaries(*file);
}

// Reads into a local layer and takes it over only when it holds boundaries, so a file that fails
// leaves the former ones on the map. The user has been told the reason by the time false is
// returned.
bool MapWindow::load_boundaries(const fs::path& file) {
    geo::BoundaryLayer layer = geo::read_boundaries(file);
    if (!layer.reason.empty()) {
        services_.dialogs.error(kTitle, "边界图层无法读取：" + layer.reason);
        return false;
    }
    if (layer.boundaries.empty()) {
        services_.dialogs.error(kTitle, "边界图层中没有多边形：" + files::path_text(file));
        return false;
    }
    boundaries_ = std::move(layer);
    boundary_file_ = file;
    project_boundaries();
    // With plots on the map the view stays where the user left it; with none, the boundaries are
    // all there is to fit.
    if (plots_.positions.empty()) canvas_->show_all();
    if (layer_box_->isChecked()) start_layer();  // the map's clip follows the boundary
    return true;
}

void MapWindow::export_png() {
    const std::optional<std::string> folder =
        services_.dialogs.choose_folder("选择保存地块分布图的文件夹", services_.home.string());
    if (!folder) return;
    // The name is fixed, so a second export into the same folder goes to the same path.
    const fs::path path = fs::path(*folder) / kMapPictureName;
    // The picture is encoded in memory because the write takes the whole content as one block; the
    // string_view only borrows `bytes`, which must live until the write returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    canvas_->image().save(&buffer, "PNG");
    const std::string failure = files::write_file_atomic(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // An empty string means the file was written.
    if (!failure.empty()) {
        services_.dialogs.error(kTitle, "地块分布图无法保存：\n" + files::path_text(path) +
                                            "\n原因：" + reason_text(failure));
        return;
    }
    services_.dialogs.information(kTitle, "地块分布图已保存：\n" + files::path_text(path));
}

}  // namespace ui
