// The main window's "养分统计": the plots of the location filter summed up
// by the level chosen, the report and workbook in the chosen folder, the
// report opened; a grading file that cannot be read is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calc/soil_statistics.h"
#include "files/files.h"
#include "formats/table.h"
#include "support/docx_reader.h"
#include "support/list_choice.h"
#include "support/main_window_fixture.h"
#include "support/menu.h"
#include "support/temp_dir.h"
#include "ui/map_window.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

class SummaryMenu : public testing_support::MainWindowFixture {
  protected:
    TempDir out;

    void trigger() { testing_support::trigger(w->menu(), "养分统计"); }
    void choose(int level, const char* item) {
        testing_support::choose_in_list(w->location_field(level), QString::fromUtf8(item));
    }
};

TEST_F(SummaryMenu, WritesTheReportAndWorkbookOfTheFilteredPlotsAndOpensTheReport) {
    open();
    trigger();  // no level chosen: nothing more is asked, nothing written
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "choice");
    EXPECT_EQ(dialogs.shown[0].text, "当前地点筛选中的 12 个地块按哪一级地点分组统计？");

    choose(0, "河南省");
    choose(1, "驻马店市");
    const calc::Json before = state.data_bank_施肥;
    dialogs.shown.clear();
    dialogs.choices.push_back(1);  // 按县
    dialogs.folders.push_back(out.path().string());
    trigger();

    // Named after the filter's place, the city chosen last.
    const fs::path report = out / "驻马店市土壤养分状况.docx";
    const fs::path book = out / "驻马店市土壤养分状况统计.xlsx";
    EXPECT_TRUE(fs::exists(report));
    EXPECT_EQ(opener.opened, std::vector<std::string>{report.string()});
    EXPECT_EQ(dialogs.count("warning") + dialogs.count("error"), 0u);
    const formats::Table stats = formats::read_xlsx(book.string(), {});
    ASSERT_EQ(stats.size(), 1 + 2 * calc::kSummaryNutrientCount);  // 正阳县 and all
    EXPECT_EQ(stats[0][0], "县");
    EXPECT_EQ(stats[1][3], 2.0);  // the two plots of the city
    EXPECT_EQ(state.data_bank_施肥, before);
    EXPECT_EQ(state.data_change, 0);

    // Down to a township: the report is that township's.
    choose(0, "山东省");
    choose(1, "临沂市");
    choose(2, "莒南县");
    choose(3, "大店镇");
    dialogs.choices.push_back(0);  // 按乡
    dialogs.folders.push_back(out.path().string());
    trigger();
    EXPECT_EQ(opener.opened.back(), (out / "大店镇土壤养分状况.docx").string());
    EXPECT_TRUE(fs::exists(out / "大店镇土壤养分状况统计.xlsx"));
}

TEST_F(SummaryMenu, AGradingFileThatCannotBeReadIsNamedAndTheReportStillWritten) {
    TempDir installation;  // without the grading file
    state.install_path = installation.path().string();
    open();
    dialogs.choices.push_back(0);
    dialogs.folders.push_back(out.path().string());
    trigger();

    ASSERT_EQ(dialogs.count("warning"), 1u);
    const std::string file = (installation / "养分分级.json").string();
    EXPECT_EQ(dialogs.shown.back().text,
              "找不到养分分级文件：" + file + "\n统计照常进行，报告没有按养分分级。");
    EXPECT_EQ(opener.opened,
              std::vector<std::string>{(out / "全部地块土壤养分状况.docx").string()});
    EXPECT_TRUE(fs::exists(out / "全部地块土壤养分状况统计.xlsx"));
}

// Plots with coordinates: the report has the maps, clipped by the boundary
// layer the map window read, with each grade's area per township.
TEST_F(SummaryMenu, MapsTheLocatedPlotsWithinTheMapWindowsBoundary) {
    calc::Json& list = state.data_bank_施肥["土壤养分"];
    for (std::size_t i = 0; i < 12; ++i) {
        const double row = i < 6 ? 0 : 1;
        list[i]["经度"] = 118.45 + 0.04 * static_cast<double>(i % 6);
        list[i]["纬度"] = 35.47 + 0.1 * row + 0.003 * static_cast<double>(i);
    }
    open();
    testing_support::trigger(w->menu(), "地图");
    ASSERT_NE(w->map_window(), nullptr);
    ASSERT_TRUE(w->map_window()->load_boundaries(testing_support::source_dir() /
                                                 "tests/data/map/乡镇界.geojson"));
    dialogs.choices.push_back(0);
    dialogs.folders.push_back(out.path().string());
    trigger();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(dialogs.count("warning") + dialogs.count("error"), 0u);
    const auto bytes = files::read_file(opener.opened[0]);
    ASSERT_TRUE(bytes);
    const docx_reader::Package package = docx_reader::open(*bytes);
    ASSERT_TRUE(package.has("word/document.xml"));
    const std::string& body = package.parts.at("word/document.xml");
    EXPECT_NE(body.find("三、养分分布图"), std::string::npos);
    EXPECT_NE(body.find("土壤有效磷分布图"), std::string::npos);
    EXPECT_NE(body.find(">西乡<"), std::string::npos);
    EXPECT_NE(body.find(">东乡<"), std::string::npos);
}

}  // namespace
