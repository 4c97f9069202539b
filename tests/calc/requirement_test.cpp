/*
 * Checks the arithmetic from crop need to printed fertilizer dose: nutrients for a yield, supply
 * from the soil, planting holes per area, the dose text of a table row, and the phosphate urea
 * added on alkaline soil. Per-mu figures are a fifteenth of the per-hectare ones, and the holes
 * per hectare set the per-hole amount in the text. A crop or fertilizer that cannot be found is
 * reported as no result or a problem code. Each test builds its own data.
 */
#include "calc/requirement.h"

#include <gtest/gtest.h>

namespace {

using calc::Json;

TEST(Requirement, HectareYieldTimesNeedPer100Kg) {
    Json bank = {{"作物养分", {{"花生", {{"氮(N)", 5.0}, {"磷(P₂O₅)", 1.3}, {"硼(B)", 0.007}}}}}};
    auto needs = calc::养分需要量(bank, "花生", 500);
    ASSERT_TRUE(needs);
    EXPECT_EQ((*needs)[calc::nN], 375.0);  // 500 × 15 / 100 × 5.0
    EXPECT_EQ((*needs)[calc::nP], 97.5);
    EXPECT_EQ((*needs)[calc::nB], 0.525);
    EXPECT_EQ((*needs)[calc::nK], 0);  // a missing need counts as none
    // 67.5 × 0.007 is stored just above 0.4725 and rounds to 0.473.
    EXPECT_EQ((*calc::养分需要量(bank, "花生", 450))[calc::nB], 0.473);

    // An unknown crop, a crop without any needs and a bank without the crop table all give no
    // result, unlike a single missing nutrient, which counts as 0.
    EXPECT_FALSE(calc::养分需要量(bank, "大豆", 500));
    bank["作物养分"]["大豆"] = Json::object();
    EXPECT_FALSE(calc::养分需要量(bank, "大豆", 500));
    EXPECT_FALSE(calc::养分需要量(Json::object(), "花生", 500));
}

TEST(Requirement, SoilSupply) {
    EXPECT_DOUBLE_EQ(calc::土壤供肥(100, 2.4, 0.55), 132.0);
    EXPECT_DOUBLE_EQ(calc::土壤供肥(5 * 200.4, 2.4, 0.04), 96.192);  // exchangeable calcium
}

TEST(Requirement, HolesPerMuAndHectareFromTheSpacingText) {
    // Both counts are cut down, not rounded: 0.4 × 0.12 = 0.048 m² per hole gives 10000 / 0.048 =
    // 208333.3 per hectare and 13888.9 per mu, so 208333 and 13888. Signs, units and the kind of
    // separator are ignored.
    const struct {
        const char* spacing;
        long long per_mu, per_hectare;
    } cases[] = {
        {"0.4,0.12", 13888, 208333},   {"0.45,0.10", 14814, 222222}, {"0.45,0.12", 12345, 185185},
        {"0.12 0.4", 13888, 208333},   {"0.3*0.15", 14814, 222222},  {"0.4，0.12米", 13888, 208333},
        {"", 13888, 208333},           {"40cm", 13888, 208333},  // one number: defaults
        {"行距和穴距", 13888, 208333}, {".4,.12", 13, 208},      // read as 4 and 12
        {"-0.4,-0.12", 13888, 208333}, {"4.,1.", 166, 2500},
    };
    for (const auto& c : cases) {
        auto holes = calc::单位面积穴数(c.spacing);
        ASSERT_TRUE(holes) << c.spacing;
        EXPECT_EQ(holes->亩穴数, c.per_mu) << c.spacing;
        EXPECT_EQ(holes->公顷穴数, c.per_hectare) << c.spacing;
    }
    // Two numbers were read here, so the defaults do not step in and the caller gets no count.
    for (const char* unusable : {"0,0.12", "0.4,0", "0.4,0.00", "0.0000001,0.0000001"})
        EXPECT_FALSE(calc::单位面积穴数(unusable)) << unusable;
}

TEST(Requirement, DosageTextOfATableRow) {
    // For 300 kg per hectare: 300 / 15 = 20 kg per mu, 30 g/m² × 0.4 m between rows = 12 g per
    // metre, and 300000 g / 208333 holes = 1.44 g. The hectare figure keeps two decimals, the
    // others three. Zero holes drops the per-hole part; an amount of 0 or less gives empty text.
    // The default-holes check below reuses cases[2], so keep that row in place.
    const struct {
        const char* name;
        const char* content;
        double amount;
        const char* form;
        long long holes;
        const char* text;
    } cases[] = {
        {"尿素", "N:46.0", 300.0, "固态肥", 208333,
         "尿素(N:46.0)\n300.0㎏/公顷(20.0㎏/亩, 12.0g/m, 1.44g/穴)"},
        // The per-hole amount rounds to 0 and is left out.
        {"硼砂", "B:11.0", 0.05, "固态肥", 150000,
         "硼砂(B:11.0)\n0.05㎏/公顷(0.003㎏/亩, 0.002g/m)"},
        {"硼砂", "B:11.0", 20.0, "固态肥", 150000,
         "硼砂(B:11.0)\n20.0㎏/公顷(1.333㎏/亩, 0.8g/m, 0.133g/穴)"},
        {"尿素", "N:46.0", 300.0, "固态肥", 0, "尿素(N:46.0)\n300.0㎏/公顷(20.0㎏/亩, 12.0g/m)"},
        {"尿素溶液", "N:200.0", 3000.0, "液态肥", 208333,
         "尿素溶液(N:200.0)\n3000.0升/公顷(200.0升/亩, 120.0毫升/m, 14.4毫升/穴)"},
        {"尿素", "N:46.0", 1234.5678, "固态肥", 208333,
         "尿素(N:46.0)\n1234.57㎏/公顷(82.305㎏/亩, 49.383g/m, 5.926g/穴)"},
        {"尿素", "N:46.0", 0.0, "固态肥", 208333, ""},
        {"尿素", "N:46.0", -5.0, "固态肥", 208333, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::需肥量(c.name, c.content, c.amount, c.form, c.holes), c.text) << c.amount;
    // 150000 holes per hectare unless told otherwise.
    EXPECT_EQ(calc::需肥量("硼砂", "B:11.0", 20.0), cases[2].text);
}

TEST(Requirement, PhosphateUreaForAlkalineSoil) {
    Json bank = Json::parse(R"json({"肥料养分": {"百分比(%)": {
        "磷酸脲": {"养分": {"N": 17.0, "P₂O₅": 44.0}}}}})json");
    const Json& catalogue = bank["肥料养分"]["百分比(%)"];
    // The dose starts at pH 8 with 5 kg per mu and grows by 2.5 kg per pH unit: at 8.3 it is 5.75
    // × 15 = 86.25 kg per hectare. P and N are that dose times the content as a fraction.
    const struct {
        double pH;
        const char* text;
        double P, N;
    } cases[] = {
        {7.99, "", 0, 0},
        {8.0, "磷酸脲(N:17.0,P₂O₅:44.0)\n75.0㎏/公顷(5.0㎏/亩)", 33.0, 12.75},
        {8.3, "磷酸脲(N:17.0,P₂O₅:44.0)\n86.25㎏/公顷(5.75㎏/亩)", 86.25 * 0.44, 86.25 * 0.17},
        {8.5, "磷酸脲(N:17.0,P₂O₅:44.0)\n93.75㎏/公顷(6.25㎏/亩)", 93.75 * 0.44, 93.75 * 0.17},
        {9.0, "磷酸脲(N:17.0,P₂O₅:44.0)\n112.5㎏/公顷(7.5㎏/亩)", 112.5 * 0.44, 112.5 * 0.17},
    };
    for (const auto& c : cases) {
        auto urea = calc::添加磷酸脲(c.pH, catalogue, bank);
        EXPECT_EQ(urea.problem, calc::磷酸脲用量::Problem::none);
        EXPECT_EQ(urea.需磷酸脲, c.text) << c.pH;
        EXPECT_DOUBLE_EQ(urea.P_磷酸脲, c.P) << c.pH;
        EXPECT_DOUBLE_EQ(urea.N_磷酸脲, c.N) << c.pH;
    }

    // Only "磷酸尿" in a liquid catalogue: the row still reads "磷酸脲", in
    // kilograms, with the content text of the percent catalogue; contents of
    // at most 1 are fractions already.
    Json liquid = Json::parse(R"({"磷酸尿": {"养分": {"N": 0.17, "P₂O₅": 0.44}}})");
    // This entry has no P₂O₅, which shows the two sources apart: the text lists only N, while P
    // still comes from the liquid catalogue, 75 × 0.44 = 33.
    bank["肥料养分"]["百分比(%)"]["磷酸尿"] = {{"养分", {{"N", 17.0}}}};
    auto urea = calc::添加磷酸脲(8.0, liquid, bank);
    EXPECT_EQ(urea.需磷酸脲, "磷酸脲(N:17.0)\n75.0㎏/公顷(5.0㎏/亩)");
    EXPECT_DOUBLE_EQ(urea.P_磷酸脲, 33.0);

    EXPECT_EQ(calc::添加磷酸脲(8.0, Json::object(), bank).problem,
              calc::磷酸脲用量::Problem::missing);
    EXPECT_EQ(calc::添加磷酸脲(7.0, Json::object(), bank).problem,
              calc::磷酸脲用量::Problem::none);  // not needed below pH 8
    // A content that is text is reported with the nutrient's key, distinct from a missing
    // fertilizer.
    Json text_content = Json::parse(R"({"磷酸脲": {"养分": {"N": "", "P₂O₅": 44.0}}})");
    auto bad = calc::添加磷酸脲(8.0, text_content, bank);
    EXPECT_EQ(bad.problem, calc::磷酸脲用量::Problem::not_a_number);
    EXPECT_EQ(bad.key, "N");
}

}  // namespace
