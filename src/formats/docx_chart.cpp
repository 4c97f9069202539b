// A chart in the body of a .docx document: the chart part (c:chartSpace)
// with its values cached, so that every reader draws it as it stands, and
// the run with the inline drawing that shows it.
#include <cmath>

#include "calc/numbers.h"
#include "formats/docx_parts.h"

namespace formats::docx::parts {

namespace {

// Builds the DrawingML chart part from a Chart, and the inline drawing in the body paragraph that
// refers to it. chart_xml writes the bars, the lines, the two axes they share and the legend into
// one pugixml tree, and the helpers append to the node they are given. Elements must be appended
// in the order the chart schema fixes, so the order of calls matters throughout. Part names and
// relationship ids are derived from the chart's number n, which must therefore be the same in each
// call made for one chart.
constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";
// English Metric Units, the length unit of DrawingML: 914400 to the inch, so 360000 to the
// centimetre.
constexpr double kEmuPerCm = 360000;
// The two axis ids tie the plots to their axes: both plots list them through axis_ids, and each
// axis names the other in c:crossAx. They must differ from each other, and a change has to reach
// all these places, which is why they are constants.
constexpr int kCategoryAxis = 50010;
constexpr int kValueAxis = 50020;

void set_val(pugi::xml_node node, const char* value) {
    node.append_attribute("val") = value;
}

// Returns the new node so that a caller can go on adding to it; most callers drop it.
pugi::xml_node child_val(pugi::xml_node parent, const char* name, const char* value) {
    auto node = parent.append_child(name);
    set_val(node, value);
    return node;
}

pugi::xml_node child_num(pugi::xml_node parent, const char* name, long long value) {
    auto node = parent.append_child(name);
    node.append_attribute("val") = value;
    return node;
}

// Cached values and axis limits both take their text from here, so they are written alike.
std::string number(double value) {
    return calc::shortest_text(value);
}

// An absolute reference into the workbook's sheet. Columns count from 0 and rows from 1: range(1,
// 2, 4) gives "Sheet1!$B$2:$B$4", and range(1, 1, 1) the single cell "Sheet1!$B$1". Categories
// stand in column A from row 2 down, and series n in column n + 1 with its name in row 1; the
// embedded workbook has to be laid out the same way.
std::string range(std::size_t col, std::size_t first_row, std::size_t last_row) {
    const std::string c = "$" + chart_column(col) + "$";
    std::string text = "Sheet1!" + c + std::to_string(first_row);
    if (last_row != first_row) text += ":" + c + std::to_string(last_row);
    return text;
}

// The colour goes in as it is given, so it must be six hex digits without a leading "#".
void solid_fill(pugi::xml_node shape, const std::string& colour) {
    set_val(shape.append_child("a:solidFill").append_child("a:srgbClr"), colour.c_str());
}

// The text properties of a chart's text: its size, boldness, colour and font.
void text_properties(pugi::xml_node parent, const char* name, const Chart& chart,
                     const std::string& colour, bool upright = false) {
    auto tx = parent.append_child(name);
    auto body = tx.append_child("a:bodyPr");
    if (upright) {
        body.append_attribute("rot") = 0;
        body.append_attribute("vert") = "horz";
    }
    tx.append_child("a:lstStyle");
    auto p = tx.append_child("a:p");
    auto run = p.append_child("a:pPr").append_child("a:defRPr");
    // Font sizes are in hundredths of a point: 9 pt becomes 900 and 10.5 pt becomes 1050.
    run.append_attribute("sz") = std::lround(chart.font_pt * 100);
    run.append_attribute("b") = 0;
    // The fill has to precede the typefaces within run properties. An empty colour writes no fill,
    // which leaves the colour to be inherited.
    if (!colour.empty()) solid_fill(run, colour);
    run.append_child("a:latin").append_attribute("typeface") = chart.font.c_str();
    run.append_child("a:ea").append_attribute("typeface") = chart.font.c_str();
    p.append_child("a:endParaRPr").append_attribute("lang") = "zh-CN";
}

// Writes the formula and, beside it, the texts it stands for, so the chart can be drawn without
// opening the workbook. Points are numbered from 0, and an empty text still gets its point, which
// keeps the indexes in step with the rows.
void string_cache(pugi::xml_node ref, const std::string& formula,
                  const std::vector<std::string>& texts) {
    ref.append_child("c:f").text().set(formula.c_str());
    auto cache = ref.append_child("c:strCache");
    child_num(cache, "c:ptCount", static_cast<long long>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto pt = cache.append_child("c:pt");
        pt.append_attribute("idx") = static_cast<long long>(i);
        pt.append_child("c:v").text().set(xml_safe(texts[i]).c_str());
    }
}

// A series' index and name; its look, labels, categories and values follow.
pugi::xml_node series_start(pugi::xml_node chart_node, const ChartSeries& series, std::size_t n) {
    auto ser = chart_node.append_child("c:ser");
    child_num(ser, "c:idx", static_cast<long long>(n));
    child_num(ser, "c:order", static_cast<long long>(n));
    string_cache(ser.append_child("c:tx").append_child("c:strRef"), range(n + 1, 1, 1),
                 {series.name});
    return ser;
}

// Writes one c:dLbl per labelled point, then the settings for the series as a whole, which the
// schema wants after the single labels. A series without labels gets no c:dLbls at all. `position`
// must suit the kind of plot: the callers pass "ctr" or "outEnd" for bars and "t" for lines.
void series_labels(pugi::xml_node ser, const Chart& chart, const ChartSeries& series,
                   const char* position) {
    if (series.labels.empty()) return;
    auto labels = ser.append_child("c:dLbls");
    for (std::size_t i = 0; i < series.labels.size(); ++i) {
        // A point without a value has no label to leave out.
        if (i >= series.values.size() || !series.values[i]) continue;
        auto label = labels.append_child("c:dLbl");
        child_num(label, "c:idx", static_cast<long long>(i));
        if (series.labels[i].empty()) {
            // An empty text suppresses this point's label; c:delete takes the place of the other
            // settings, so nothing may follow it here.
            child_num(label, "c:delete", 1);
            continue;
        }
        auto rich = label.append_child("c:tx").append_child("c:rich");
        rich.append_child("a:bodyPr");
        rich.append_child("a:lstStyle");
        auto run = rich.append_child("a:p").append_child("a:r");
        auto props = run.append_child("a:rPr");
        props.append_attribute("sz") = std::lround(chart.font_pt * 100);
        if (series.label_colour != "000000") solid_fill(props, series.label_colour);
        props.append_child("a:latin").append_attribute("typeface") = chart.font.c_str();
        props.append_child("a:ea").append_attribute("typeface") = chart.font.c_str();
        run.append_child("a:t").text().set(xml_safe(series.labels[i]).c_str());
        child_val(label, "c:dLblPos", position);
        // c:showVal is on so that the label is shown, while the rich text above stands in place of
        // the value.
        for (const char* flag : {"c:showLegendKey", "c:showVal", "c:showCatName", "c:showSerName",
                                 "c:showPercent", "c:showBubbleSize"})
            child_num(label, flag, std::string_view(flag) == "c:showVal" ? 1 : 0);
    }
    text_properties(labels, "c:txPr", chart, series.label_colour);
    child_val(labels, "c:dLblPos", position);
    // With each flag off for the series, a point without an entry of its own shows nothing. Given
    // two labels and five categories, the last three points stay bare instead of showing their
    // values.
    for (const char* flag : {"c:showLegendKey", "c:showVal", "c:showCatName", "c:showSerName",
                             "c:showPercent", "c:showBubbleSize"})
        child_num(labels, flag, 0);
}

// Categories and values share the row count of the categories: three categories give rows 2 to 4.
// Values beyond the last category are ignored, and a series that is too short just ends early.
void series_data(pugi::xml_node ser, const Chart& chart, const ChartSeries& series, std::size_t n) {
    const std::size_t rows = chart.categories.size();
    string_cache(ser.append_child("c:cat").append_child("c:strRef"), range(0, 2, rows + 1),
                 chart.categories);
    auto ref = ser.append_child("c:val").append_child("c:numRef");
    ref.append_child("c:f").text().set(range(n + 1, 2, rows + 1).c_str());
    auto cache = ref.append_child("c:numCache");
    cache.append_child("c:formatCode").text().set("General");
    child_num(cache, "c:ptCount", static_cast<long long>(rows));
    for (std::size_t i = 0; i < rows && i < series.values.size(); ++i) {
        // A missing or non-finite value gets no c:pt, though c:ptCount still counts it. Values of
        // 5, none and 7 give a count of 3 with points 0 and 2, and chart_xml's c:dispBlanksAs
        // leaves a gap at 1.
        if (!series.values[i] || !std::isfinite(*series.values[i])) continue;
        auto pt = cache.append_child("c:pt");
        pt.append_attribute("idx") = static_cast<long long>(i);
        pt.append_child("c:v").text().set(number(*series.values[i]).c_str());
    }
}

void axis_ids(pugi::xml_node node) {
    child_num(node, "c:axId", kCategoryAxis);
    child_num(node, "c:axId", kValueAxis);
}

const char* grouping_value(Grouping grouping) {
    switch (grouping) {
        case Grouping::stacked:
            return "stacked";
        case Grouping::percent_stacked:
            return "percentStacked";
        case Grouping::clustered:
            break;
    }
    return "clustered";
}

void bar_chart(pugi::xml_node plot, const Chart& chart) {
    auto bars = plot.append_child("c:barChart");
    child_val(bars, "c:barDir", chart.horizontal ? "bar" : "col");
    child_val(bars, "c:grouping", grouping_value(chart.grouping));
    child_num(bars, "c:varyColors", 0);
    for (std::size_t n = 0; n < chart.bars.size(); ++n) {
        const ChartSeries& series = chart.bars[n];
        // Bars that are stacked have no "outEnd" position for labels, so theirs are centred
        // whatever labels_centred says.
        const bool centred = series.labels_centred || chart.grouping != Grouping::clustered;
        const char* position = centred ? "ctr" : "outEnd";
        auto ser = series_start(bars, series, n);
        solid_fill(ser.append_child("c:spPr"), series.colour);
        // Keeps the series' colour on bars below zero, which could otherwise be drawn inverted.
        child_num(ser, "c:invertIfNegative", 0);
        series_labels(ser, chart, series, position);
        series_data(ser, chart, series, n);
    }
    child_num(bars, "c:gapWidth", chart.gap_percent);
    // Series of one category stand on one another, not side by side: each
    // category holds a value of one series (or of all, stacked).
    child_num(bars, "c:overlap", 100);
    axis_ids(bars);
}

void line_chart(pugi::xml_node plot, const Chart& chart) {
    auto lines = plot.append_child("c:lineChart");
    child_val(lines, "c:grouping", "standard");
    child_num(lines, "c:varyColors", 0);
    for (std::size_t k = 0; k < chart.lines.size(); ++k) {
        const ChartSeries& series = chart.lines[k];
        // Lines are numbered on from the bars so that index, order and workbook column do not
        // collide. With three bar series the first line is series 3, in column E.
        const std::size_t n = chart.bars.size() + k;
        auto ser = series_start(lines, series, n);
        auto line = ser.append_child("c:spPr").append_child("a:ln");
        line.append_attribute("w") = 28575;  // 2.25 pt
        line.append_attribute("cap") = "rnd";
        solid_fill(line, series.colour);
        line.append_child("a:round");
        child_val(ser.append_child("c:marker"), "c:symbol", "none");
        series_labels(ser, chart, series, "t");
        series_data(ser, chart, series, n);
        // c:smooth closes a line series, after its values. Zero keeps the segments straight
        // between points.
        child_num(ser, "c:smooth", 0);
    }
    child_num(lines, "c:marker", 1);
    axis_ids(lines);
}

// The width is in EMU, 12700 to the point: 9525 is 0.75 pt and 19050 is 1.5 pt. The dash has to
// follow the fill within a:ln.
void line_properties(pugi::xml_node parent, const char* colour, int width, bool dashed) {
    auto line = parent.append_child("c:spPr").append_child("a:ln");
    line.append_attribute("w") = width;
    solid_fill(line, colour);
    if (dashed) set_val(line.append_child("a:prstDash"), "dash");
}

void category_axis(pugi::xml_node plot, const Chart& chart) {
    auto axis = plot.append_child("c:catAx");
    child_num(axis, "c:axId", kCategoryAxis);
    // A horizontal chart numbers its categories from the bottom up by default; reversing the axis
    // puts the first one on top. The value axis has to make up for this in its c:crosses.
    child_val(axis.append_child("c:scaling"), "c:orientation",
              chart.horizontal ? "maxMin" : "minMax");
    child_num(axis, "c:delete", 0);
    child_val(axis, "c:axPos", chart.horizontal ? "l" : "b");
    auto format = axis.append_child("c:numFmt");
    format.append_attribute("formatCode") = "General";
    format.append_attribute("sourceLinked") = 0;
    child_val(axis, "c:majorTickMark", "none");
    child_val(axis, "c:minorTickMark", "none");
    child_val(axis, "c:tickLblPos", "nextTo");
    line_properties(axis, "808080", 19050, false);
    // The categories' names stay level, wrapped rather than turned.
    text_properties(axis, "c:txPr", chart, "000000", true);
    child_num(axis, "c:crossAx", kValueAxis);
    child_val(axis, "c:crosses", "autoZero");
    child_num(axis, "c:auto", 1);
    child_val(axis, "c:lblAlgn", "ctr");
    child_num(axis, "c:lblOffset", 100);
    // Labels each category, where a crowded axis might otherwise skip some.
    child_num(axis, "c:tickLblSkip", 1);
    child_num(axis, "c:noMultiLvlLbl", 0);
}

void value_axis(pugi::xml_node plot, const Chart& chart) {
    auto axis = plot.append_child("c:valAx");
    child_num(axis, "c:axId", kValueAxis);
    auto scaling = axis.append_child("c:scaling");
    child_val(scaling, "c:orientation", "minMax");
    // The schema puts the maximum before the minimum. An end left out is chosen by the program
    // that draws the chart.
    if (chart.axis_max) child_val(scaling, "c:max", number(*chart.axis_max).c_str());
    if (chart.axis_min) child_val(scaling, "c:min", number(*chart.axis_min).c_str());
    // A hidden axis is still written, because the plots and the category axis refer to its id, and
    // its limits still set the scale.
    child_num(axis, "c:delete", chart.value_axis_shown ? 0 : 1);
    // With the first category on top, the values run along the foot.
    child_val(axis, "c:axPos", chart.horizontal ? "b" : "l");
    if (chart.value_axis_shown)
        line_properties(axis.append_child("c:majorGridlines"), "C8C8C8", 9525, true);
    auto format = axis.append_child("c:numFmt");
    format.append_attribute("formatCode") = chart.value_format.c_str();
    format.append_attribute("sourceLinked") = 0;
    child_val(axis, "c:majorTickMark", "none");
    child_val(axis, "c:minorTickMark", "none");
    child_val(axis, "c:tickLblPos", chart.value_axis_shown ? "nextTo" : "none");
    line_properties(axis, "808080", 9525, false);
    text_properties(axis, "c:txPr", chart, "000000");
    child_num(axis, "c:crossAx", kCategoryAxis);
    // The reversed category axis of a horizontal chart has its maximum at the foot, so crossing
    // there brings the value axis to the bottom; "autoZero" would leave it at the top.
    child_val(axis, "c:crosses", chart.horizontal ? "max" : "autoZero");
    // Crosses between categories, which leaves room at both ends for the full width of the first
    // and last bars.
    child_val(axis, "c:crossBetween", "between");
    if (chart.major_unit) child_val(axis, "c:majorUnit", number(*chart.major_unit).c_str());
}

}  // namespace

// Spreadsheet column letters for an index from 0: 0 is "A", 25 is "Z" and 26 is "AA". There is no
// zero digit, hence the n - 1 before each division: 26 becomes 27, gives 'A' and leaves 1, which
// gives the second 'A'.
std::string chart_column(std::size_t n) {
    std::string name;
    for (++n; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// The relationship id by which append_chart_drawing refers to the chart; the main document's
// relationships must use the same one for chart n.
std::string chart_id(int n) {
    return "rIdChart" + std::to_string(n);
}

std::string chart_part(int n) {
    return "charts/chart" + std::to_string(n) + ".xml";
}

// The package format looks for a part's relationships in a _rels folder beside it, under the
// part's own name plus ".rels", so this has to change together with chart_part.
std::string chart_relationships_part(int n) {
    return "charts/_rels/chart" + std::to_string(n) + ".xml.rels";
}

std::string workbook_part(int n) {
    return "embeddings/Microsoft_Excel_Worksheet" + std::to_string(n) + ".xlsx";
}

// The target is resolved from the folder of the chart part, so "../" leads out of charts/ to the
// workbook in embeddings/. The Id must equal the r:id that chart_xml puts in c:externalData.
std::string chart_relationships(int n) {
    return std::string(kDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"" +
           kWorkbookId + "\" Type=\"" + kRelTypes + "package\" Target=\"../" + workbook_part(n) +
           "\"/></Relationships>";
}

std::string chart_xml(const Chart& chart) {
    pugi::xml_document doc;
    auto space = doc.append_child("c:chartSpace");
    space.append_attribute("xmlns:c") = kC;
    space.append_attribute("xmlns:a") = kA;
    space.append_attribute("xmlns:r") = kR;
    child_num(space, "c:date1904", 0);
    child_val(space, "c:lang", "zh-CN");
    child_num(space, "c:roundedCorners", 0);
    auto body = space.append_child("c:chart");
    // Without this, a chart with a single series may show the series' name as its title.
    child_num(body, "c:autoTitleDeleted", 1);
    auto plot = body.append_child("c:plotArea");
    plot.append_child("c:layout");
    if (!chart.bars.empty()) bar_chart(plot, chart);
    // Lines come after the bars so that they are drawn over them. A kind without series is left
    // out altogether, while the axes are written in either case.
    if (!chart.lines.empty()) line_chart(plot, chart);
    category_axis(plot, chart);
    value_axis(plot, chart);
    auto legend = body.append_child("c:legend");
    child_val(legend, "c:legendPos", "t");
    child_num(legend, "c:overlay", 0);
    text_properties(legend, "c:txPr", chart, "000000");
    child_num(body, "c:plotVisOnly", 1);
    child_val(body, "c:dispBlanksAs", "gap");
    auto frame = space.append_child("c:spPr");
    solid_fill(frame, "FFFFFF");
    frame.append_child("a:ln").append_child("a:noFill");
    text_properties(space, "c:txPr", chart, "000000");
    // The workbook that holds the values, for the word processor to edit;
    // the cached values stand as they are until then.
    auto data = space.append_child("c:externalData");
    data.append_attribute("r:id") = kWorkbookId;
    child_num(data, "c:autoUpdate", 0);
    return xml_bytes(doc);
}

void append_chart_drawing(pugi::xml_node paragraph, const Chart& chart, int n, int drawing_id) {
    const double width_cm = chart.width_cm > 0 ? chart.width_cm : kTextWidthCm;
    const double height_cm = chart.height_cm > 0 ? chart.height_cm : width_cm / 2;
    const std::string name = "Chart " + std::to_string(n);
    const std::string description = xml_safe(chart.description);

    auto inline_ =
        append_inline(paragraph, std::llround(width_cm * kEmuPerCm),
                      std::llround(height_cm * kEmuPerCm), drawing_id, name, description);
    inline_.append_child("wp:cNvGraphicFramePr");
    auto graphic = inline_.append_child("a:graphic");
    graphic.append_attribute("xmlns:a") = kA;
    auto data = graphic.append_child("a:graphicData");
    data.append_attribute("uri") = kC;
    auto ref = data.append_child("c:chart");
    ref.append_attribute("xmlns:c") = kC;
    // The r prefix is not declared here, so an element above the paragraph must declare it.
    ref.append_attribute("r:id") = chart_id(n).c_str();
}

}  // namespace formats::docx::parts
