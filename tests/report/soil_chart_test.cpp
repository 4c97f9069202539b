// The soil chart: bars drawn to their share in their colour, the section
// only for a plot with bars, and the chart in the report of a formula.
#include "report/soil_chart.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "calc/formula.h"
#include "calc/formula_json.h"
#include "files/files.h"
#include "report/report.h"
#include "support/docx_reader.h"
#include "support/temp_dir.h"

namespace {

calc::NutrientBar bar(const char* label, double value, double critical) {
    return {label, "㎎/㎏", value, critical};
}

QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST(SoilChart, BarsAreDrawnToTheirShareInTheirColour) {
    calc::SoilStatus status;
    status.bars = {bar("below", 45, 90), bar("at", 90, 90), bar("above", 120, 90),
                   bar("far above", 50, 4.5)};
    const report::ChartGeometry g = report::chart_geometry(status);
    // The axis ends at the half above the longest bar that fits, at most 300 %.
    EXPECT_EQ(g.axis_max, 3.0);
    const formats::docx::Picture picture = report::soil_chart_picture(status);
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(picture.png.data()),
                                          static_cast<int>(picture.png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), picture.width_px);
    EXPECT_EQ(image.height(), picture.height_px);

    struct Row {
        double share;
        QRgb colour;
    };
    const Row rows[] = {{0.5, report::kShortColour},
                        {1.0, report::kShortColour},
                        {120.0 / 90, report::kEnoughColour},
                        {3.0, report::kEnoughColour}};  // cut at the axis' end
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const int y = g.bar_top(i) + g.bar_height / 2;
        const int end = g.x_of(rows[i].share);
        EXPECT_EQ(end,
                  g.bar_left + static_cast<int>(std::lround(rows[i].share / 3.0 * g.bar_area)));
        EXPECT_EQ(pixel(image, g.bar_left + 5, y), rows[i].colour);
        EXPECT_EQ(pixel(image, end - 3, g.bar_top(i) + 2), rows[i].colour);
        EXPECT_NE(pixel(image, end + 3, g.bar_top(i) + 2), rows[i].colour);
    }
    // The critical value: one dark line at 100 %, between the bars too.
    const int between = g.bar_top(0) + g.bar_height + (g.row_pitch - g.bar_height) / 2;
    EXPECT_LT(qGray(image.pixel(g.x_of(1), between)), 64);
    EXPECT_EQ(pixel(image, g.x_of(0.75), between), 0xFFFFFFu);
}

// "临界值" stands at the foot of the critical line, below the bars; the
// axis row above holds only the shares, each centred on its mark, so
// nothing runs into "100%".
TEST(SoilChart, TheCriticalValueIsNamedApartFromItsShare) {
    calc::SoilStatus status;
    status.bars = {bar("a", 45, 90), bar("b", 250, 90)};  // axis to 300 %: marks close
    const report::ChartGeometry g = report::chart_geometry(status);
    const formats::docx::Picture picture = report::soil_chart_picture(status);
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(picture.png.data()),
                                          static_cast<int>(picture.png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    auto ink = [&](int left, int right, int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const int label_top = g.first_row - 12 - 44, label_bottom = g.first_row - 12;
    const int half_step = (g.x_of(1) - g.x_of(0.5)) / 2;
    // Between the 50 % and the 100 % labels, and between 100 % and 150 %.
    EXPECT_EQ(ink(g.x_of(0.5) + 40, g.x_of(1) - 40, label_top, label_bottom), 0);
    EXPECT_EQ(ink(g.x_of(1) + 40, g.x_of(1.5) - 40, label_top, label_bottom), 0);
    // The share itself, centred over the mark.
    EXPECT_GT(ink(g.x_of(1) - half_step, g.x_of(1), label_top, label_bottom), 0);
    EXPECT_GT(ink(g.x_of(1) + 3, g.x_of(1) + half_step, label_top, label_bottom), 0);
    // The name below the last bar, on both sides of the line.
    const int foot = g.bar_top(status.bars.size()) - (g.row_pitch - g.bar_height) + 12;
    EXPECT_GT(ink(g.x_of(1) - half_step, g.x_of(1) - 3, foot, g.height), 0);
    EXPECT_GT(ink(g.x_of(1) + 3, g.x_of(1) + half_step, foot, g.height), 0);
}

TEST(SoilChart, SectionOnlyForAPlotWithBars) {
    std::vector<formats::docx::Block> body;
    calc::SoilStatus status;
    status.pH = 5.6;
    report::append_soil_section(body, status);
    EXPECT_TRUE(body.empty());

    status.bars = {bar("水解性氮", 72, 90)};
    status.有机质 = 11.2;
    report::append_soil_section(body, status);
    ASSERT_EQ(body.size(), 2u);
    const auto* chart = std::get_if<formats::docx::Picture>(&body[0]);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title.at(0).text, "土壤养分状况");
    EXPECT_EQ(chart->style, formats::docx::kHeading3);
    EXPECT_EQ(chart->width_cm, formats::docx::kTextWidthCm);
    EXPECT_EQ(std::get<formats::docx::Paragraph>(body[1]).runs.at(0).text,
              "pH 5.6，有机质 11.2 g/㎏");
}

TEST(SoilChart, ReportOfASeedPlotCarriesItsChartAfterTheCost) {
    auto text = files::read_file(testing_support::source_dir() / "data/data_bank_施肥(begin).txt");
    calc::Json bank = calc::Json::parse(text.value_or("{}"));
    auto read = calc::formula_input_from_json({{"record", 0}}, bank);
    ASSERT_TRUE(std::holds_alternative<calc::FormulaInput>(read));
    calc::FormulaInput in = std::get<calc::FormulaInput>(read);
    const calc::FormulaOutcome out = calc::施肥配方(in, bank);
    ASSERT_FALSE(out.stopped()) << out.stop().text;
    report::ReportInput input = report::report_input(out.result());
    ASSERT_TRUE(input.土壤状况);
    EXPECT_EQ(input.土壤状况->bars.size(), 14u);
    auto package =
        docx_reader::open(report::report_package(input, {"花生Ardavel", "V4.0", "现在"}));
    EXPECT_TRUE(package.has("word/media/picture1.png"));
    const std::string& document = package.parts["word/document.xml"];
    const size_t cost = document.find("肥料成本"), chart = document.find("土壤养分状况"),
                 method = document.find("二、施肥方法");
    EXPECT_LT(cost, chart);
    EXPECT_LT(chart, method);

    // Without the crop's critical values there is nothing to chart (a record
    // without soil values gets no formula at all).
    bank["临界养分"].erase("花生");
    const calc::FormulaOutcome bare = calc::施肥配方(in, bank);
    ASSERT_FALSE(bare.stopped()) << bare.stop().text;
    EXPECT_FALSE(report::report_input(bare.result()).土壤状况);
}

}  // namespace
