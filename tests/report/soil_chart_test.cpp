// The soil chart: a native chart of the bars' shares in their colours and
// the critical line, the section only for a plot with bars, and the chart
// in the report of a formula.
#include "report/soil_chart.h"

#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>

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

std::string attr(pugi::xml_node node, const char* name) {
    return node.attribute(name).as_string();
}

// The values of a series' cache by index; a blank point has none.
std::map<int, double> cached(pugi::xml_node ser) {
    std::map<int, double> values;
    for (auto pt : ser.child("c:val").select_nodes(".//c:numCache/c:pt"))
        values[pt.node().attribute("idx").as_int()] = pt.node().child("c:v").text().as_double();
    return values;
}

// What a reader of the chart part sees of the points' labels, by index:
// their text and where they stand ("ctr": in the middle of the bar).
std::map<int, std::string> labels(pugi::xml_node ser) {
    std::map<int, std::string> texts;
    for (auto label : ser.child("c:dLbls").children("c:dLbl"))
        texts[label.child("c:idx").attribute("val").as_int()] =
            label.child("c:delete")
                ? "deleted"
                : std::string(label.select_node(".//a:t").node().text().as_string()) + " " +
                      attr(label.child("c:dLblPos"), "val");
    return texts;
}

TEST(SoilChart, TheAxisEndsAtTheHalfAboveTheLongestBar) {
    struct Case {
        double value, critical, axis_max;
    };
    const Case cases[] = {{45, 90, 1.5},  {120, 90, 1.5}, {140, 90, 2.0},
                          {180, 90, 2.5}, {225, 90, 3.0}, {50, 4.5, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        calc::SoilStatus status;
        status.bars = {bar("a", 45, 90), bar("b", c.value, c.critical)};
        EXPECT_EQ(report::soil_axis_max(status), c.axis_max);
    }
}

// The chart part a reader draws: the nutrients with their units, the
// shares as bars of two series (a nutrient in one of them, labelled with
// its value), the critical value as a line of 100 % over them on the same
// axes, the fonts of the report; reached from the document through its
// relationship, with the chart's content type.
TEST(SoilChart, TheReportHoldsANativeChartOfTheSharesAndTheCriticalLine) {
    report::ReportInput input;
    input.作物名称 = "花生";
    calc::SoilStatus status;
    status.bars = {bar("水解性氮", 45, 90), bar("有效磷", 10, 10), bar("速效钾", 120, 90),
                   bar("有效锌", 50, 4.5)};
    input.土壤状况 = status;
    auto package =
        docx_reader::open(report::report_package(input, {"花生Ardavel", "V4.0", "现在"}));
    ASSERT_TRUE(package.ok);
    EXPECT_FALSE(package.has("word/media/picture1.png"));

    auto types = docx_reader::xml(package, "[Content_Types].xml");
    EXPECT_EQ(attr(types->child("Types").find_child_by_attribute("Override", "PartName",
                                                                 "/word/charts/chart1.xml"),
                   "ContentType"),
              "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    auto rels = docx_reader::xml(package, "word/_rels/document.xml.rels");
    auto rel = rels->child("Relationships")
                   .find_child_by_attribute("Relationship", "Target", "charts/chart1.xml");
    EXPECT_EQ(attr(rel, "Type"),
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart");
    auto document = docx_reader::xml(package, "word/document.xml");
    auto data = document->select_node("//a:graphicData").node();
    EXPECT_EQ(attr(data, "uri"), "http://schemas.openxmlformats.org/drawingml/2006/chart");
    EXPECT_EQ(attr(data.child("c:chart"), "r:id"), attr(rel, "Id"));
    auto extent = document->select_node("//wp:extent").node();
    EXPECT_EQ(attr(extent, "cx"), "6660000");  // 18.5 cm
    EXPECT_EQ(attr(extent, "cy"), "2160000");  // the least height, 6 cm

    auto chart = docx_reader::xml(package, "word/charts/chart1.xml");
    ASSERT_TRUE(chart);
    auto plot = chart->select_node("/c:chartSpace/c:chart/c:plotArea").node();
    auto bars = plot.child("c:barChart");
    EXPECT_EQ(attr(bars.child("c:barDir"), "val"), "col");
    std::vector<std::string> categories;
    for (auto pt : bars.select_nodes("c:ser[1]/c:cat//c:pt/c:v"))
        categories.push_back(pt.node().text().as_string());
    EXPECT_EQ(categories, (std::vector<std::string>{"水解性氮\n㎎/㎏", "有效磷\n㎎/㎏",
                                                    "速效钾\n㎎/㎏", "有效锌\n㎎/㎏"}));
    struct Series {
        const char* name;
        const char* colour;
        std::map<int, double> values;
        std::map<int, std::string> labels;
    };
    const Series expected[] = {
        {"不高于临界值", "D33A2C", {{0, 0.5}, {1, 1.0}}, {{0, "45.0 ctr"}, {1, "10.0 ctr"}}},
        {"高于临界值",
         "3C9A48",
         {{2, 120.0 / 90}, {3, 50 / 4.5}},
         {{2, "120.0 outEnd"}, {3, "50.0 outEnd"}}}};
    auto series = bars.children("c:ser").begin();
    for (const Series& s : expected) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(series, bars.children("c:ser").end());
        EXPECT_EQ(series->select_node("c:tx//c:v").node().text().as_string(), std::string(s.name));
        EXPECT_EQ(attr(series->select_node("c:spPr/a:solidFill/a:srgbClr").node(), "val"),
                  s.colour);
        const std::map<int, double> values = cached(*series);
        ASSERT_EQ(values.size(), s.values.size());
        for (const auto& [i, v] : s.values) EXPECT_DOUBLE_EQ(values.at(i), v) << i;
        EXPECT_EQ(labels(*series), s.labels);
        ++series;
    }
    auto line = plot.child("c:lineChart").child("c:ser");
    EXPECT_EQ(line.select_node("c:tx//c:v").node().text().as_string(), std::string("临界值"));
    EXPECT_EQ(cached(line), (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    // Both on the same two axes; the shares in percent up to the axis' end.
    std::vector<std::string> bar_axes, line_axes;
    for (auto id : bars.children("c:axId")) bar_axes.push_back(attr(id, "val"));
    for (auto id : plot.child("c:lineChart").children("c:axId"))
        line_axes.push_back(attr(id, "val"));
    EXPECT_EQ(bar_axes, line_axes);
    EXPECT_EQ(attr(plot.child("c:catAx").child("c:axId"), "val"), bar_axes.at(0));
    auto value_axis = plot.child("c:valAx");
    EXPECT_EQ(attr(value_axis.child("c:axId"), "val"), bar_axes.at(1));
    EXPECT_EQ(attr(value_axis.select_node("c:scaling/c:max").node(), "val"), "3.0");
    EXPECT_EQ(attr(value_axis.child("c:numFmt"), "formatCode"), "0%");
    auto font = chart->select_node("/c:chartSpace/c:txPr//a:defRPr").node();
    EXPECT_EQ(attr(font.child("a:latin"), "typeface"), "黑体");
    EXPECT_EQ(attr(font.child("a:ea"), "typeface"), "黑体");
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
    const auto* chart = std::get_if<formats::docx::Chart>(&body[0]);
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
    EXPECT_TRUE(package.has("word/charts/chart1.xml"));
    EXPECT_FALSE(package.has("word/media/picture1.png"));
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
