// The map window's layer "养分分布图" offscreen: the map made on its thread and
// drawn under the plots, each sample's cell in the sample's grade whether or
// not the canvas lies in the map's zone; cancelling, a new choice and
// closing while it runs; too few samples; the grid written as a GeoTIFF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <gdal_priv.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/soil_grading.h"
#include "report/grade_chart.h"
#include "support/main_window_fixture.h"
#include "support/menu.h"
#include "support/temp_dir.h"
#include "ui/field_text.h"
#include "ui/map_canvas.h"
#include "ui/map_window.h"

namespace {

namespace fs = std::filesystem;
using calc::Json;
using testing_support::TempDir;

struct Closer {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

constexpr double kWest = 50;  // 有效磷 一级 (> 40)
constexpr double kEast = 15;  // 三级 (10–20)

class MapLayerTest : public testing_support::MainWindowFixture {
  protected:
    ui::MapWindow* map = nullptr;
    std::vector<std::size_t> samples;  // the plots (of the map) with 有效磷

    // A 6 × 4 grid of plots 0.01° apart, 有效磷 high in the west half and low
    // in the east; `far_west` more plots without 有效磷 at 112°E, which
    // move the canvas into another zone than the map's (114 against 117).
    void make_plots(bool far_west) {
        Json& list = state.data_bank_施肥["土壤养分"];
        const Json model = list[0];
        list = Json::array();
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j) {
                Json r = model;
                r["经度"] = 118.20 + 0.01 * i;
                r["纬度"] = 35.40 + 0.01 * j;
                r["磷"] = i < 3 ? kWest : kEast;
                r["钾"] = 250;  // 一级 everywhere: the plots' colour when coloured by 钾
                list.push_back(r);
            }
        for (int i = 0; far_west && i < 6; ++i)
            for (int j = 0; j < 4; ++j) {
                Json r = model;
                r["经度"] = 112.2 + 0.01 * i;
                r["纬度"] = 35.40 + 0.01 * j;
                r["磷"] = "";
                list.push_back(r);
            }
        for (std::size_t i = 0; i < 24; ++i) samples.push_back(i);
    }
    void open_map() {
        open();
        testing_support::trigger(w->menu(), "地图");
        map = w->map_window();
        ASSERT_NE(map, nullptr);
        map->resize(900, 700);
        QApplication::processEvents();
    }
    void choose(QComboBox* box, const char* item) {
        const int at = box->findText(ui::q(item));
        ASSERT_GE(at, 0) << item;
        box->setCurrentIndex(at);
    }
    void press(const char* button) {
        auto* b = map->findChild<QPushButton*>(ui::q(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Lets the window's timer take the finished run.
    void finish() {
        QElapsedTimer clock;
        clock.start();
        while (map->layer_running() && clock.elapsed() < 120'000) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_FALSE(map->layer_running());
        QApplication::processEvents();
    }
    void make_layer() {
        choose(map->layer_nutrient_box(), "有效磷");
        map->layer_box()->setChecked(true);
        finish();
    }
    std::vector<unsigned> colours(const char* nutrient) const {
        const records::GradingRead read =
            records::read_grading(fs::path(state.install_path) / records::kGradingFileName);
        return report::grade_colours(*read.grading.find(nutrient));
    }
    static QColor colour(unsigned rgb) { return QColor(static_cast<QRgb>(rgb)); }
};

// The canvas in the map's zone, and in another one (the cells resampled).
class MapLayerZones : public MapLayerTest, public testing::WithParamInterface<bool> {};

TEST_P(MapLayerZones, DrawsEachSamplesCellInItsGradeUnderThePlots) {
    make_plots(GetParam());
    open_map();
    make_layer();
    const records::NutrientMapRun* run = map->layer_map();
    ASSERT_NE(run, nullptr) << map->layer_status()->text().toStdString();
    EXPECT_EQ(run->samples, 24u);
    ASSERT_TRUE(map->plane_meridian());
    EXPECT_EQ(run->projection->meridian(), 117);
    EXPECT_EQ(*map->plane_meridian(), GetParam() ? 114 : 117);
    EXPECT_TRUE(map->canvas()->has_layer());
    EXPECT_NE(map->layer_status()->text().toStdString().find("交叉验证：均方根误差"),
              std::string::npos)
        << map->layer_status()->text().toStdString();
    EXPECT_TRUE(map->findChild<QPushButton*>(QStringLiteral("导出GeoTIFF"))->isEnabled());

    // Close enough that the samples lie far apart on the canvas, and left
    // of the legend.
    ui::map::View view = map->canvas()->view();
    const geo::Planar first = map->canvas()->points()[samples.front()];
    const geo::Planar last = map->canvas()->points()[samples.back()];
    view.metres_per_pixel = std::max((last.x - first.x) / (view.width - 400.0),
                                     (last.y - first.y) / (view.height - 160.0));
    view.centre_x = (first.x + last.x) / 2 + 140 * view.metres_per_pixel;
    view.centre_y = (first.y + last.y) / 2;
    map->canvas()->set_view(view);
    // The plots take another nutrient's colours: 钾 一级 everywhere.
    choose(map->colouring_box(), "速效钾");
    const QImage image = map->canvas()->image();
    const std::vector<unsigned> p = colours("有效磷"), k = colours("速效钾");
    const int off = ui::MapCanvas::kRadius + 9;  // beyond the current record's ring
    for (std::size_t i : samples) {
        const QPoint at = map->canvas()->where(i).toPoint();
        const QColor grade = colour(i < 12 ? p[0] : p[2]);
        for (QPoint d : {QPoint(off, 0), QPoint(-off, 0), QPoint(0, off), QPoint(0, -off)})
            EXPECT_EQ(image.pixelColor(at + d), grade)
                << "sample " << i << " at " << d.x() << "," << d.y();
        // The plot itself is drawn over its cell.
        EXPECT_EQ(image.pixelColor(at), colour(k[0])) << "sample " << i;
    }
    // Beyond the samples' buffered hull there are no cells.
    const QPoint outside = map->canvas()->where(samples.front()).toPoint() - QPoint(90, 0);
    EXPECT_EQ(image.pixelColor(outside), QColor(0xF7, 0xF6, 0xF0));

    // Switched off, the layer goes and the export with it.
    map->layer_box()->setChecked(false);
    EXPECT_FALSE(map->canvas()->has_layer());
    EXPECT_FALSE(map->findChild<QPushButton*>(QStringLiteral("导出GeoTIFF"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Zones, MapLayerZones, testing::Bool());

TEST_F(MapLayerTest, CancelANewChoiceAndClosingLeaveNoStaleLayer) {
    make_plots(false);
    open_map();
    choose(map->layer_nutrient_box(), "有效磷");
    map->layer_box()->setChecked(true);
    ASSERT_TRUE(map->layer_running());
    press("取消");
    finish();
    EXPECT_EQ(map->layer_map(), nullptr);
    EXPECT_FALSE(map->canvas()->has_layer());
    EXPECT_FALSE(map->layer_box()->isChecked());
    EXPECT_EQ(map->layer_status()->text(), QStringLiteral("已取消有效磷分布图的计算。"));

    // A new choice while a run goes: the old one is cancelled, the new one shown.
    map->layer_box()->setChecked(true);
    choose(map->layer_method_box(), "反距离加权");
    finish();
    ASSERT_NE(map->layer_map(), nullptr) << map->layer_status()->text().toStdString();
    EXPECT_TRUE(map->canvas()->has_layer());

    // Closing while a run goes cancels it and waits for it.
    choose(map->layer_method_box(), "克里格");
    ASSERT_TRUE(map->layer_running());
    map->close();
    EXPECT_FALSE(map->layer_running());
    EXPECT_FALSE(map->canvas()->has_layer());
    EXPECT_FALSE(map->layer_box()->isChecked());
}

// The seed bank's first ten plots placed in the townships of the boundary
// fixture.
void place_seed_plots(Json& list) {
    for (std::size_t i = 0; i < 10; ++i) {
        list[i]["经度"] = 118.46 + 0.02 * static_cast<double>(i);
        list[i]["纬度"] = 35.47 + 0.01 * static_cast<double>(i);
    }
}

TEST_F(MapLayerTest, TooFewSamplesAreToldInChinese) {
    Json& list = state.data_bank_施肥["土壤养分"];
    place_seed_plots(list);
    list[2]["磷"] = "";  // not measured: nine samples
    open_map();
    make_layer();
    EXPECT_EQ(map->layer_map(), nullptr);
    EXPECT_FALSE(map->canvas()->has_layer());
    EXPECT_EQ(map->layer_status()->text(),
              QStringLiteral("有效磷只有 9 个样点（有坐标且化验值大于 0 的记录，同一地点算一个），"
                             "至少需要 10 个样点才能做分布图。"));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MapLayerTest, TheClipFollowsTheBoundaryLayerRead) {
    place_seed_plots(state.data_bank_施肥["土壤养分"]);
    open_map();
    make_layer();
    ASSERT_NE(map->layer_map(), nullptr) << map->layer_status()->text().toStdString();
    EXPECT_TRUE(map->layer_map()->township_names.empty());  // the samples' hull
    ASSERT_TRUE(
        map->load_boundaries(testing_support::source_dir() / "tests/data/map/乡镇界.geojson"));
    ASSERT_TRUE(map->layer_running());  // made again, clipped by the townships
    finish();
    ASSERT_NE(map->layer_map(), nullptr) << map->layer_status()->text().toStdString();
    EXPECT_EQ(map->layer_map()->township_names.size(), 2u);
}

TEST_F(MapLayerTest, ExportsTheGridAsAGeoTiff) {
    make_plots(false);
    open_map();
    EXPECT_FALSE(map->findChild<QPushButton*>(QStringLiteral("导出GeoTIFF"))->isEnabled());
    make_layer();
    const records::NutrientMapRun* run = map->layer_map();
    ASSERT_NE(run, nullptr);
    TempDir out;
    const fs::path file = out / "磷.tif";
    dialogs.files.push_back(file.string());
    press("导出GeoTIFF");
    ASSERT_EQ(dialogs.count("save"), 1u);
    EXPECT_EQ(fs::path(dialogs.shown.front().text), data.path() / "有效磷分布图.tif");
    ASSERT_EQ(dialogs.count("information"), 1u) << dialogs.shown.back().text;

    GDALAllRegister();
    std::unique_ptr<GDALDataset, Closer> tif(
        GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_TRUE(tif);
    const int cols = tif->GetRasterXSize(), rows = tif->GetRasterYSize();
    ASSERT_EQ(static_cast<std::size_t>(cols), run->grid.cols);
    ASSERT_EQ(static_cast<std::size_t>(rows), run->grid.rows);
    double transform[6] = {};
    ASSERT_EQ(tif->GetGeoTransform(transform), CE_None);
    EXPECT_EQ(std::vector<double>(transform, transform + 6),
              (std::vector<double>{run->grid.xmin, run->grid.cell, 0, run->grid.ymax, 0,
                                   -run->grid.cell}));
    std::vector<double> cells(run->grid.size());
    ASSERT_EQ(tif->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, cols, rows, cells.data(), cols, rows,
                                              GDT_Float64, 0, 0, nullptr),
              CE_None);
    EXPECT_EQ(cells, run->values);

    // A place that cannot be written is told with its path.
    const fs::path nowhere = out / "没有的文件夹" / "磷.tif";
    dialogs.files.push_back(nowhere.string());
    press("导出GeoTIFF");
    ASSERT_EQ(dialogs.count("error"), 1u);
    EXPECT_NE(dialogs.shown.back().text.find(nowhere.string()), std::string::npos)
        << dialogs.shown.back().text;
}

}  // namespace
