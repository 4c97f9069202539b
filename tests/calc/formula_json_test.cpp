#include "calc/formula_json.h"

#include <gtest/gtest.h>

#include "formula_fixture.h"

namespace {

using calc::Box;
using calc::Json;

TEST(FormulaJson, SoilRecordIsReadAsTheWindowShowsIt) {
    Json record = Json::parse(R"({"省": "山东省", "市": "临沂市", "县": 3.0, "地块": 12,
        "氮": -72.0, "磷": "18.5", "钾": "", "钙": 0, "镁": "x", "硅": 95.0, "钴": 0.18,
        "有机质": -11.2, "pH": ""})");
    auto s = calc::soil_values_of_record(record, "花生");
    EXPECT_EQ(s.地点, "山东省临沂市3.012");
    EXPECT_EQ(s.有效氮, 72.0);  // made positive
    EXPECT_EQ(s.有效磷, 18.5);  // a number kept as text
    EXPECT_EQ(s.有效钾, 0);
    EXPECT_EQ(s.有效钙, 0);
    EXPECT_EQ(s.有效镁, 0);
    EXPECT_EQ(s.有效硫, 0);  // missing
    EXPECT_EQ(s.有效钴, 0.18);
    EXPECT_EQ(s.有效硅, 0);  // peanut's window has no silicon field
    EXPECT_EQ(s.有机质, 11.2);
    EXPECT_FALSE(s.pH);
    auto maize = calc::soil_values_of_record(record, "玉米");
    EXPECT_EQ(maize.有效硅, 95.0);
    EXPECT_EQ(maize.有效钴, 0);
    record["pH"] = -6.5;
    EXPECT_EQ(calc::soil_values_of_record(record, "花生").pH, 6.5);
}

TEST(FormulaJson, InputTakesDefaultsAndTheAutomaticChoice) {
    Json bank = calc_test::small_bank();
    Json input = Json::parse(R"({"soil": {"氮": 10, "pH": 7.5, "有机质": 12.5},
        "boxes": {"硼肥": {"name": "硼酸", "content": "B:17", "choices": ["硼酸"]}}})");
    auto parsed = calc::formula_input_from_json(input, bank);
    ASSERT_TRUE(std::holds_alternative<calc::FormulaInput>(parsed))
        << std::get<std::string>(parsed);
    const auto& in = std::get<calc::FormulaInput>(parsed);
    EXPECT_EQ(in.button_index, 0);
    EXPECT_EQ(in.目标产量, "450");
    EXPECT_EQ(in.行穴距, "0.4,0.12");
    EXPECT_EQ(in.肥料形态, "固态肥");
    EXPECT_EQ(in.有机质, "12.5");
    EXPECT_EQ(in.soil.有效氮, 10);
    // pH 7.5: the alkaline 磷酸二铵 and the built-in alkaline 硝酸钙 leave the
    // nitrogen list.
    EXPECT_EQ(in.boxes[calc::index(Box::氮肥)],
              (calc::BoxState{"尿素", "N:46.0", {"尿素", "磷酸脲", "硫酸钾复合肥"}}));
    EXPECT_EQ(in.boxes[calc::index(Box::硼肥)], (calc::BoxState{"硼酸", "B:17", {"硼酸"}}));
    EXPECT_EQ(in.boxes[calc::index(Box::特种肥料)].name, "根瘤菌");

    const std::pair<const char*, const char*> bad[] = {
        {R"({})", "\"record\""},
        {R"({"record": 0})", "\"record\""},  // the bank has no soil records
        {R"({"soil": {}, "button_index": 2})", "button_index"},
        {R"({"soil": {}, "boxes": {"氮": {}}})", "氮"},
        {R"({"soil": {}, "目标产量": [450]})", "目标产量"},
    };
    for (auto [text, says] : bad) {
        auto result = calc::formula_input_from_json(Json::parse(text), bank);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << text;
        EXPECT_NE(std::get<std::string>(result).find(says), std::string::npos) << text;
    }
}

TEST(FormulaJson, OutcomeAsJson) {
    Json bank = calc_test::small_bank();
    bank["肥料养分"]["百分比(%)"]["硫酸钾复合肥"]["价格"] = 3.0;
    calc::FormulaInput in = calc_test::base_input();
    in.button_index = 1;
    in.soil.pH.reset();
    Json result = calc::outcome_to_json(calc::施肥配方(in, bank));
    // N 300, P₂O₅ 150, K₂O 300: 0.7 × 300 / (0.5 × 0.15) = 2800 kg/ha at 3 元/kg.
    EXPECT_EQ(result["result"]["肥料成本"],
              Json::parse(R"({"肥料": [{"肥料类型": "复合肥", "肥料": "硫酸钾复合肥", "单价": 3.0,
                  "单位": "元/kg", "每亩": 560.0, "每公顷": 8400.0}], "无价格": [],
                  "每亩合计": 560.0, "每公顷合计": 8400.0})"));
    EXPECT_EQ(result["result"]["formula"], "快捷配方");
    EXPECT_EQ(result["result"]["肥料配方"][0], (Json{"肥料类型", "肥料品种、有效成分及用量"}));
    EXPECT_EQ(result["result"]["肥料配方"][1][0], "复合肥");
    EXPECT_EQ(result["window"]["boxes"]["磷肥"]["name"], "硫酸钾复合肥");
    EXPECT_EQ(result["window"]["pH_set_to_6"], true);
    EXPECT_FALSE(result.contains("stop"));

    in.目标产量 = "";
    Json stop = calc::outcome_to_json(calc::施肥配方(in, bank));
    EXPECT_EQ(stop["stop"], (Json{{"title", "提醒"},
                                  {"text", "请输入目标产量, 必须为不带单位的纯数字！"},
                                  {"focus", "目标产量"}}));
    EXPECT_FALSE(stop.contains("result"));
}

}  // namespace
