// The soil chart's bars: the share of the critical value, red at or below
// it, and no bar without a value or a critical value.
#include "calc/soil_status.h"

#include <gtest/gtest.h>

#include "calc/formula.h"

namespace {

using calc::Json;

Json bank_with(Json criticals, const char* crop = "花生") {
    Json bank;
    bank["临界养分"][crop] = std::move(criticals);
    return bank;
}

TEST(SoilStatus, BarsBelowAtAndAboveTheCriticalValue) {
    struct Case {
        double value, critical, share;
        bool red;
    };
    const Case cases[] = {
        {45, 90, 0.5, true},      // below
        {90, 90, 1.0, true},      // at: red, as the main window marks it
        {135, 90, 1.5, false},    // above
        {0.21, 0.2, 1.05, false}  // just above
    };
    for (const Case& c : cases) {
        calc::SoilValues soil;
        soil.有效氮 = c.value;
        const calc::SoilStatus status =
            calc::soil_status(soil, "花生", bank_with({{"碱解氮", c.critical}}));
        ASSERT_EQ(status.bars.size(), 1u) << c.value;
        const calc::NutrientBar& bar = status.bars[0];
        EXPECT_EQ(bar.label, "水解性氮");
        EXPECT_EQ(bar.unit, "㎎/㎏");
        EXPECT_DOUBLE_EQ(bar.share(), c.share) << c.value;
        EXPECT_EQ(bar.short_of(), c.red) << c.value;
    }
}

TEST(SoilStatus, OnlyNutrientsWithAValueAndACriticalValueInTheWindowsOrder) {
    calc::SoilValues soil;
    soil.有效氮 = 60;
    soil.有效磷 = 20;  // critical value missing
    soil.有效钾 = 80;  // critical value not a number
    soil.有效钙 = 3;   // critical value 0
    soil.有效镁 = 0;   // no value
    soil.有效氯 = 0.02;
    soil.有效钴 = 0.1;  // peanut: cobalt, not silicon
    soil.有效硅 = 150;
    soil.有机质 = 11.2;
    soil.pH = 5.6;
    const Json criticals = {{"碱解氮", 90.0},  {"有效钾", "高"}, {"交换性钙", 0.0},
                            {"交换性镁", 0.5}, {"氯离子", 0.01}, {"有效钴", 0.2},
                            {"有效硅", 100.0}};
    auto labels = [](const calc::SoilStatus& status) {
        std::vector<std::string> out;
        for (const auto& bar : status.bars) out.push_back(bar.label);
        return out;
    };
    const calc::SoilStatus peanut = calc::soil_status(soil, "花生", bank_with(criticals));
    EXPECT_EQ(labels(peanut), (std::vector<std::string>{"水解性氮", "氯离子", "有效态钴"}));
    EXPECT_EQ(peanut.bars[1].unit, "g/㎏");
    EXPECT_EQ(peanut.summary(), "pH 5.6，有机质 11.2 g/㎏");

    const calc::SoilStatus wheat = calc::soil_status(soil, "小麦", bank_with(criticals, "小麦"));
    EXPECT_EQ(labels(wheat), (std::vector<std::string>{"水解性氮", "氯离子", "有效硅"}));

    // No critical values for the crop: no bars, the summary stays.
    const calc::SoilStatus none = calc::soil_status(soil, "大豆", bank_with(criticals));
    EXPECT_TRUE(none.bars.empty());
    soil.pH.reset();
    soil.有机质 = 0;
    EXPECT_EQ(calc::soil_status(soil, "花生", bank_with(criticals)).summary(), "");
}

}  // namespace
