// The window "地块分布图" offscreen: the filter's plots with coordinates, the
// count of those without, hovering, a click that makes a plot the main
// window's current record, the colours of the last regional run, a
// boundary layer read and drawn, and the view saved as a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>

#include "calc/plot_history.h"
#include "geo/projection.h"
#include "support/list_choice.h"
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

class MapWindowTest : public testing_support::MainWindowFixture {
  protected:
    ui::MapWindow* map = nullptr;

    void SetUp() override {
        MainWindowFixture::SetUp();
        Json& list = state.data_bank_施肥["土壤养分"];
        // Ten of the twelve plots have coordinates; the third was not tested for P.
        for (std::size_t i = 0; i < 10; ++i) {
            list[i]["经度"] = 118.46 + 0.02 * static_cast<double>(i);
            list[i]["纬度"] = 35.47 + 0.01 * static_cast<double>(i);
        }
        list[0]["农户"] = "王建国";
        list[2]["磷"] = "";
    }
    void open_map() {
        open();
        testing_support::trigger(w->menu(), "地图");
        map = w->map_window();
        ASSERT_NE(map, nullptr);
        map->resize(900, 640);
        QApplication::processEvents();
    }
    void colour_by(const char* item) {
        const int at = map->colouring_box()->findText(ui::q(item));
        ASSERT_GE(at, 0) << item;
        map->colouring_box()->setCurrentIndex(at);
    }
    QPoint at_plot(std::size_t i) const { return map->canvas()->where(i).toPoint(); }
    std::string hover(std::size_t i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at_plot(i)),
                         map->canvas()->mapToGlobal(QPointF(at_plot(i))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map->canvas(), &move);
        return map->hover_label()->text().toStdString();
    }
    void press(const char* button) {
        auto* b = map->findChild<QPushButton*>(ui::q(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
};

TEST_F(MapWindowTest, DrawsThePlotsWithCoordinatesAndCountsTheOthers) {
    open_map();
    EXPECT_EQ(map->windowTitle(), QStringLiteral("地块分布图"));
    EXPECT_EQ(map->plots().positions.size(), 10u);
    EXPECT_EQ(map->count_label()->text(),
              QStringLiteral("当前筛选有 12 条记录：10 个地块在图上，2 条记录没有坐标。"));
    // Every plot lies on the canvas when the map opens.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_TRUE(map->canvas()->rect().contains(at_plot(i))) << i;

    // The map follows the main window's location filter.
    testing_support::choose_in_list(w->location_field(0), QStringLiteral("河南省"));
    EXPECT_EQ(map->plots().positions, (std::vector<std::size_t>{6, 7, 8, 9}));
    EXPECT_EQ(map->count_label()->text(),
              QStringLiteral("当前筛选有 6 条记录：4 个地块在图上，2 条记录没有坐标。"));
}

TEST_F(MapWindowTest, ClickMakesThePlotTheCurrentRecord) {
    open_map();
    QTest::mouseClick(map->canvas(), Qt::LeftButton, {}, at_plot(3));
    EXPECT_EQ(state.current_record_index, 3);
    EXPECT_EQ(counter(), "4(12)");
    EXPECT_EQ(w->location_field(6)->currentText(), QStringLiteral("3号地"));
    // A drag from one plot to another pans the map and chooses neither.
    const QPoint from = at_plot(5), to = at_plot(6);
    QTest::mousePress(map->canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(map->canvas(), to);
    QTest::mouseRelease(map->canvas(), Qt::LeftButton, {}, to);
    EXPECT_EQ(state.current_record_index, 3);
    EXPECT_EQ(at_plot(5), to);
}

TEST_F(MapWindowTest, HoverNamesThePlaceTheFarmerAndTheValues) {
    open_map();
    colour_by("有效磷");
    const std::string first = hover(0);
    for (const char* part :
         {"前岭村岭地1号", "农户：王建国", "有效磷：18.5 mg/kg，三级", "速效钾 86"})
        EXPECT_NE(first.find(part), std::string::npos) << part << " in " << first;
    // Not measured is unknown, never the lowest grade.
    EXPECT_NE(hover(2).find("有效磷：未测"), std::string::npos) << hover(2);
    EXPECT_EQ(hover(2).find("级"), std::string::npos) << hover(2);
}

TEST_F(MapWindowTest, ColoursByTheLastRegionalRunWhenThereWasOne) {
    open_map();
    EXPECT_EQ(map->colouring_box()->findText(QStringLiteral("区域配方")), -1);
    const Json& list = state.data_bank_施肥["土壤养分"];
    state.last_regional =
        store::RegionalMarks{{"15-10-20", "18-8-18"},
                             {{0, calc::location_key(list[0]), 0},
                              {1, calc::location_key(list[1]), 1},
                              {3, "别处", 0}}};  // the fourth record has moved since the run
    testing_support::trigger(w->menu(), "地图");
    colour_by("区域配方");
    EXPECT_NE(hover(0).find("区域配方：15-10-20"), std::string::npos) << hover(0);
    EXPECT_NE(hover(1).find("区域配方：18-8-18"), std::string::npos) << hover(1);
    EXPECT_NE(hover(3).find("区域配方：未参加"), std::string::npos) << hover(3);
}

TEST_F(MapWindowTest, ReadsAndDrawsABoundaryLayer) {
    open_map();
    // A point inside the western township, away from the plots.
    const geo::Projection projection(*geo::zone_meridian(map->plots().points));
    const ui::map::ScreenPoint s =
        map->canvas()->view().to_screen(projection.forward(geo::LonLat{118.47, 35.54}));
    const QPoint inside(static_cast<int>(s.x), static_cast<int>(s.y));
    ASSERT_TRUE(map->canvas()->rect().contains(inside));
    const QColor paper = map->canvas()->image().pixelColor(inside);

    dialogs.files.push_back(
        (testing_support::source_dir() / "tests/data/map/乡镇界.geojson").string());
    press("边界图层");
    ASSERT_EQ(map->boundary_count(), 2u)
        << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
    const QColor filled = map->canvas()->image().pixelColor(inside);
    EXPECT_NE(filled, paper);
    EXPECT_EQ(filled, QColor(0xEC, 0xEF, 0xE4));

    // A file that cannot be read is told with its path, and the layer stays.
    const std::string missing = (data / "没有的边界.geojson").string();
    dialogs.files.push_back(missing);
    press("边界图层");
    ASSERT_EQ(dialogs.count("error"), 1u);
    EXPECT_NE(dialogs.shown.back().text.find(missing), std::string::npos)
        << dialogs.shown.back().text;
    EXPECT_EQ(map->boundary_count(), 2u);
}

TEST_F(MapWindowTest, SavesTheViewAsAPicture) {
    open_map();
    TempDir out;
    dialogs.folders.push_back(out.path().string());
    press("导出图片");
    const fs::path file = out / ui::kMapPictureName;
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(file.string()), "PNG"));
    EXPECT_EQ(saved.size(), map->canvas()->size());
    EXPECT_EQ(dialogs.count("information"), 1u);
}

}  // namespace
