// The plot's columns of an import: known by their names, areas in mu or
// hectares, coordinates as decimal degrees or degrees-minutes-seconds; and
// in the review, points outside China or swapped, the match by sample
// number before the place, and re-tests far from their record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/xlsx_writer.h"
#include "records/import_review.h"
#include "records/plot_columns.h"
#include "records/soil_import.h"
#include "store/app_state.h"
#include "support/temp_dir.h"

namespace {

using calc::Json;
using records::RowStatus;
using testing_support::TempDir;
using testing_support::write_text;

struct ColumnsCase {
    std::vector<std::string> header;
    // Columns of 样品编号, 农户, 面积, 经度, 纬度.
    std::array<std::ptrdiff_t, 5> columns;
    bool hectares = false;
};

TEST(PlotColumns, KnownByTheirNames) {
    const std::vector<ColumnsCase> cases = {
        {{"样品编号", "农户", "面积", "经度", "纬度"}, {0, 1, 2, 3, 4}},
        {{"纬度", "经度", "亩数", "户主", "统一编号"}, {4, 3, 2, 1, 0}},
        {{"北纬", "东经", "面积（亩）", "农户姓名", "野外编号"}, {4, 3, 2, 1, 0}},
        {{"样品号", "Longitude", "LAT"}, {0, -1, -1, 1, 2}},
        {{"lon", "lat", " 面积 (公顷) "}, {-1, -1, 2, 0, 1}, true},
        {{"面积(hm²)"}, {-1, -1, 0, -1, -1}, true},
        {{"经度(°)", "纬度（度）"}, {-1, -1, -1, 0, 1}},
        // The first from the left; names that only contain one are other columns.
        {{"样品编号", "统一编号", "面积", "面积(公顷)"}, {0, -1, 2, -1, -1}},
        {{"地块面积", "面积(平方米)", "经度差", "样品", "农户数", "户主(农户)"},
         {-1, -1, -1, -1, -1}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.header.front());
        std::vector<Json> header(c.header.begin(), c.header.end());
        records::PlotColumns found = records::find_plot_columns(header);
        EXPECT_EQ(found.column, c.columns);
        EXPECT_EQ(found.hectares, c.hectares);
    }
}

const char* const kTable =
    "省,县,乡,村,地块,样品编号,农户,面积(公顷),经度,纬度,碱解氮,有效磷,速效钾,备注\n"
    "山东省,莒南县,大店镇,北村,1,S-001,王明,2.1,118°51'0\"E,35°33'36\"N,80,20,120,\n"
    "山东省,莒南县,大店镇,北村,2,S-002, 李华 ,0.8,118.86,35.57,85,22,110,复测\n"
    "山东省,莒南县,大店镇,北村,3,370102,,,,,90,25,100,\n";

TEST(PlotColumns, AnImportReadsThemIntoTheRecords) {
    TempDir dir;
    write_text(dir / "地块.csv", kTable);
    records::ImportOutcome read = records::read_soil_file((dir / "地块.csv").string());
    ASSERT_EQ(read.records.size(), 3u) << read.reason;
    const Json& first = read.records[0];
    EXPECT_EQ(first["样品编号"], "S-001");
    EXPECT_EQ(first["农户"], "王明");
    EXPECT_EQ(first["面积"], 31.5);  // 2.1 hectares in mu
    EXPECT_NEAR(first["经度"].get<double>(), 118.85, 1e-12);
    EXPECT_NEAR(first["纬度"].get<double>(), 35.56, 1e-12);
    EXPECT_TRUE(first["面积"].is_number_float());
    EXPECT_EQ(read.records[1]["农户"], "李华");
    EXPECT_EQ(read.records[1]["面积"], 12.0);
    EXPECT_TRUE(read.records[1]["面积"].is_number_float());
    EXPECT_EQ(read.records[2]["样品编号"], "370102");  // a number as its digits
    EXPECT_EQ(read.records[2]["经度"], "");
    // After the 26 fields, in the order tables show them.
    std::vector<std::string> keys;
    for (const auto& item : first.items()) keys.push_back(item.key());
    ASSERT_EQ(keys.size(), 31u);
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 26, keys.end()),
              (std::vector<std::string>{"样品编号", "农户", "面积", "经度", "纬度"}));

    records::ImportReview review = records::review_import(std::move(read), nullptr);
    ASSERT_EQ(review.summary.plot_fields.size(), 5u);
    EXPECT_EQ(review.summary.plot_fields[2].column, "第8列「面积(公顷)」，公顷×15换算为亩");
    EXPECT_EQ(review.summary.unused_columns, std::vector<std::string>{"第14列「备注」"});

    // A table without them gives the records it always gave.
    write_text(dir / "旧表.csv", "县,村,碱解氮\n莒南县,北村,80\n");
    Json old = records::read_soil_file((dir / "旧表.csv").string()).records;
    EXPECT_EQ(old[0].size(), store::soil_record_fields().size());
    EXPECT_FALSE(old[0].contains("经度"));
}

TEST(PlotColumns, ASheetKeepsSampleNumbersAsWritten) {
    TempDir dir;
    Json table = Json::array({Json::array({"村", "样品编号", "农户", "碱解氮"}),
                              Json::array({"北村", "0012", "王明", 80.0}),
                              Json::array({"南村", 370102.0, "", 85.0})});
    ASSERT_EQ(formats::write_xlsx(table, (dir / "样品.xlsx").string()), "");
    Json records = records::read_soil_file((dir / "样品.xlsx").string()).records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["样品编号"], "0012");  // the text, not the number 12
    EXPECT_EQ(records[1]["样品编号"], "370102");
    EXPECT_EQ(records[0]["氮"], 80.0);
}

struct PointCase {
    std::string lon, lat, area;
    bool error;
    bool suspect;
    std::string reason;  // of the first problem, empty for none
};

TEST(PlotReview, CoordinatesAndAreasOfARow) {
    const std::vector<PointCase> cases = {
        {"118.85", "35.56", "12", false, false, ""},
        {"118°51'E", "北纬35度33分36秒", "", false, false, ""},
        {"8.85", "35.56", "", false, true, "坐标不在中国境内"},
        {"35.56", "118.85", "", false, true, "坐标不在中国境内：经度和纬度像是填反了"},
        {"-118.85", "35.56", "", false, true, "坐标不在中国境内"},
        {"118.85", "", "", false, true, "只有经度，没有纬度"},
        {"", "35.56", "", false, true, "只有纬度，没有经度"},
        {"一一八", "35.56", "", true, false, "经度无法识别"},
        {"118.85", "35.56", "大约五亩", true, false, "面积不是数字"},
        {"118.85", "35.56", "-3", true, false, "面积是负数"},
    };
    std::string csv = "村,地块,经度,纬度,面积,碱解氮\n";
    for (std::size_t i = 0; i < cases.size(); ++i)
        csv += "北村," + std::to_string(i + 1) + "," + cases[i].lon + "," + cases[i].lat + "," +
               cases[i].area + ",80\n";
    TempDir dir;
    write_text(dir / "坐标.csv", csv);
    records::ImportReview review =
        records::review_import(records::read_soil_file((dir / "坐标.csv").string()), nullptr);
    ASSERT_EQ(review.rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].lon + " " + cases[i].lat + " " + cases[i].area);
        const records::ReviewRow& row = review.rows[i];
        EXPECT_EQ(row.status == RowStatus::error, cases[i].error);
        EXPECT_EQ(row.suspect, cases[i].suspect);
        if (cases[i].reason.empty()) {
            EXPECT_TRUE(row.problems.empty());
        } else {
            ASSERT_FALSE(row.problems.empty());
            EXPECT_EQ(row.problems[0].reason.rfind(cases[i].reason, 0), 0u)
                << row.problems[0].reason;
        }
    }

    // The swapped row, and only it, is offered and exchanged; and given back.
    EXPECT_EQ(review.swap.rows, 1u);
    EXPECT_FALSE(review.swap.swapped);
    records::swap_coordinates(review, true, nullptr);
    EXPECT_TRUE(review.swap.swapped);
    EXPECT_EQ(review.read.records[3]["经度"], 118.85);
    EXPECT_EQ(review.read.records[3]["纬度"], 35.56);
    EXPECT_TRUE(review.rows[3].problems.empty());
    EXPECT_FALSE(review.rows[3].suspect);
    EXPECT_EQ(review.read.records[2]["经度"], 8.85);  // outside either way: as it was
    EXPECT_EQ(review.swap.rows, 1u);
    records::swap_coordinates(review, false, nullptr);
    EXPECT_EQ(review.read.records[3]["经度"], 35.56);
    EXPECT_TRUE(review.rows[3].suspect);
    EXPECT_FALSE(review.swap.swapped);
}

// A data bank of two plots with sample numbers and points.
Json plot_bank() {
    Json list = Json::array();
    const char* villages[] = {"北村", "南村"};
    for (int i = 0; i < 2; ++i) {
        Json record = Json::object();
        for (const std::string& field : store::soil_record_fields()) record[field] = "";
        record["县"] = "莒南县";
        record["村"] = villages[i];
        record["地块"] = "1";
        record["氮"] = 80.0;
        record["样品编号"] = i == 0 ? "S-001" : "S-002";
        record["经度"] = 118.85;
        record["纬度"] = 35.56 + i * 0.1;
        list.push_back(record);
    }
    return list;
}

TEST(PlotReview, SampleNumbersMatchBeforeThePlace) {
    Json bank = plot_bank();
    TempDir dir;
    write_text(dir / "复测.csv",
               "县,村,地块,样品编号,碱解氮\n"
               "莒南县,南村,1,S-001,90\n"    // 北村's sample number at 南村's place
               "莒南县,南村,1,S-009,90\n"    // an unknown number: by the place
               "莒南县,北村,1,,90\n"         // no number: by the place
               "莒南县,东村,1,S-002,80\n"    // 南村's sample with its values
               "莒南县,西村,1,S-002,70\n");  // the same number again in the file
    records::ImportReview review =
        records::review_import(records::read_soil_file((dir / "复测.csv").string()), &bank);
    ASSERT_EQ(review.rows.size(), 5u);
    EXPECT_EQ(review.rows[0].status, RowStatus::retest);
    EXPECT_EQ(review.rows[0].match, 0u);
    EXPECT_EQ(review.rows[1].match, 1u);
    EXPECT_EQ(review.rows[2].match, 0u);
    EXPECT_EQ(review.rows[3].status, RowStatus::same);
    EXPECT_EQ(review.rows[3].match, 1u);
    EXPECT_TRUE(review.rows[4].suspect);
    EXPECT_EQ(review.rows[4].problems.at(0).reason, "与第5行的样品编号相同");
}

TEST(PlotReview, ARetestFarFromItsRecord) {
    Json bank = plot_bank();
    TempDir dir;
    // 北村 lies at 118.85, 35.56: 0.0015° of latitude is 166 m, 0.003° 333 m.
    write_text(dir / "复测.csv",
               "县,村,地块,经度,纬度,面积,农户,碱解氮\n"
               "莒南县,北村,1,118.85,35.5615,,,90\n"
               "莒南县,北村,1,118.85,35.563,8,王明,95\n"
               "莒南县,北村,1,,,,,100\n");
    records::ImportReview review =
        records::review_import(records::read_soil_file((dir / "复测.csv").string()), &bank);
    ASSERT_EQ(review.rows.size(), 3u);
    EXPECT_EQ(review.rows[0].status, RowStatus::retest);
    EXPECT_FALSE(review.rows[0].suspect);  // 166 m
    EXPECT_EQ(review.rows[1].status, RowStatus::retest);
    EXPECT_TRUE(review.rows[1].suspect);
    ASSERT_EQ(review.rows[1].problems.size(), 2u);  // and the place given twice
    EXPECT_EQ(review.rows[1].problems[1].field, "坐标");
    EXPECT_EQ(review.rows[1].problems[1].reason,
              "与原记录的坐标相距333米（超过200米），请确认是同一地块");
    EXPECT_EQ(review.rows[2].problems.size(), 1u);  // the place again; no point to compare

    // Accepted and updating, the record takes the file's plot fields too.
    store::AppState state;
    state.data_bank_施肥["土壤养分"] = bank;
    records::ImportChoices choices = records::default_choices(review);
    choices.retest[1] = records::RetestChoice::update;
    choices.accept[1] = 1;
    records::store_import(state, review, choices);
    const Json& updated = state.data_bank_施肥["土壤养分"][0];
    EXPECT_EQ(updated["纬度"], 35.563);
    EXPECT_EQ(updated["面积"], 8.0);
    EXPECT_EQ(updated["农户"], "王明");
    EXPECT_EQ(updated["样品编号"], "S-001");  // the file leaves it: kept
}

}  // namespace
