#include "report/soil_chart.h"

#include <algorithm>
#include <cmath>

#include "calc/numbers.h"
#include "report/document_parts.h"

namespace report {

namespace {

constexpr double kMostShare = 3.0;
// The height of the chart: that of the picture it replaces (a row of 50
// pixels per nutrient, 140 for the legend and the axis, 1800 pixels the
// text width), at least enough for upright bars.
constexpr double kPixelsWide = 1800;
constexpr double kLeastHeightCm = 6.0;

}  // namespace

double soil_axis_max(const calc::SoilStatus& status) {
    double most = 1;
    for (const calc::NutrientBar& bar : status.bars) most = std::max(most, bar.share());
    return std::clamp(std::ceil(most * 2 + 1e-9) / 2, 1.5, kMostShare);
}

formats::docx::Chart soil_chart(const calc::SoilStatus& status) {
    formats::docx::Chart chart;
    formats::docx::ChartSeries shorter{kShortName, {}, kShortColour, {}};
    formats::docx::ChartSeries enough{kEnoughName, {}, kEnoughColour, {}};
    formats::docx::ChartSeries critical{kCriticalName, {}, "000000", {}};
    for (const calc::NutrientBar& bar : status.bars) {
        // The unit under the nutrient's name, so that the value over a bar
        // keeps within the bar's width.
        chart.categories.push_back(bar.label + "\n" + bar.unit);
        const std::string label = calc::shortest_text(bar.value);
        formats::docx::ChartSeries& in = bar.short_of() ? shorter : enough;
        formats::docx::ChartSeries& out = bar.short_of() ? enough : shorter;
        in.values.emplace_back(bar.share());
        in.labels.push_back(label);
        out.values.emplace_back();
        out.labels.emplace_back();
        critical.values.emplace_back(1.0);
    }
    // The short bars end at most at the critical line: their values go in
    // their middle, clear of it.
    shorter.labels_centred = true;
    chart.bars = {std::move(shorter), std::move(enough)};
    chart.lines = {std::move(critical)};
    chart.grouping = formats::docx::Grouping::clustered;
    chart.gap_percent = 47;  // bars 34 pixels in rows of 50
    chart.value_format = "0%";
    chart.axis_min = 0;
    chart.axis_max = soil_axis_max(status);
    chart.major_unit = 0.5;
    chart.font = kHei;
    chart.font_pt = 8;
    chart.width_cm = formats::docx::kTextWidthCm;
    const double rows = static_cast<double>(std::max<std::size_t>(status.bars.size(), 1));
    chart.height_cm =
        std::max(kLeastHeightCm, formats::docx::kTextWidthCm * (140 + 50 * rows) / kPixelsWide);
    chart.description = "土壤养分状况：各养分化验值占临界值的百分比";
    return chart;
}

void append_soil_section(std::vector<formats::docx::Block>& body, const calc::SoilStatus& status) {
    if (status.bars.empty()) return;
    // The heading and the chart in one paragraph, which no page parts.
    formats::docx::Paragraph title = heading("土壤养分状况", formats::docx::kHeading3, 14);
    formats::docx::Chart chart = soil_chart(status);
    chart.style = title.style;
    chart.align = formats::docx::Align::left;
    chart.title = std::move(title.runs);
    body.push_back(std::move(chart));
    const std::string summary = status.summary();
    if (!summary.empty()) body.push_back(paragraph(song_run(summary, false)));
}

}  // namespace report
