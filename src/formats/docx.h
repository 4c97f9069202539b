// A writer of word-processing documents in the Office Open XML package form
// (".docx"): paragraphs of formatted runs, tables, pictures, charts, one
// header and one footer, on an A4 page or one of another size. The package
// carries its own style definitions, so the document looks the same in
// every program that opens it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace formats::docx {

// Style ids of the styles every package defines. Their names, as word
// processors show them, are "Normal", "Title", "heading 1" to "heading 3",
// "header", "footer" and "Table Grid".
inline constexpr const char* kNormal = "Normal";
inline constexpr const char* kTitle = "Title";
inline constexpr const char* kHeading1 = "Heading1";
inline constexpr const char* kHeading2 = "Heading2";
inline constexpr const char* kHeading3 = "Heading3";
inline constexpr const char* kHeader = "Header";
inline constexpr const char* kFooter = "Footer";
inline constexpr const char* kTableGrid = "TableGrid";

// The page, in twentieths of a point. The default is A4 portrait, 2.54 cm
// above and below, 1.25 cm left and right, which leaves 18.5 cm for the text.
struct Page {
    int width = 11906;
    int height = 16838;
    int top = 1440;
    int bottom = 1440;
    int side = 709;    // left and right
    int header = 851;  // from the top edge to the header
    int footer = 992;  // from the bottom edge to the footer
    // The text in columns of equal width, `column_space` apart.
    int columns = 1;
    int column_space = 425;
    int text_width() const { return width - 2 * side; }
    // The width of one column: what tables and the tab stops of the header
    // and footer styles fill.
    int column_width() const { return (text_width() - (columns - 1) * column_space) / columns; }
};
inline constexpr double kTextWidthCm = 18.5;  // of the default page
// A5 portrait, 1.2 cm above and below and 1.4 cm at the sides: 12 cm for
// the text.
inline constexpr Page kA5{8391, 11906, 680, 680, 794, 340, 340};
// A4 landscape as two A5 pages side by side: two columns, each where an A5
// page would hold its text, so that the sheet cut in half gives two of them.
inline constexpr Page kA4TwoA5{
    16838, 11906, 680, 680, 794, 340, 340, 2, 16838 - 2 * 794 - 2 * (8391 - 2 * 794)};

// Twentieths of a point in `cm` centimetres, to the nearest whole (1 cm: 567).
int twips(double cm);

struct Run {
    // The text; a line break ("\n", "\r\n" or "\r") becomes a line break
    // within the paragraph and "\t" a tab. Characters that an XML document
    // cannot hold (other control characters, bytes that are not UTF-8) are
    // left out.
    std::string text;
    std::optional<std::string> latin_font;       // w:ascii and w:hAnsi
    std::optional<std::string> east_asian_font;  // w:eastAsia
    std::optional<double> size_pt;
    std::optional<bool> bold;  // no value: as the style says
    bool italic = false;
    std::optional<std::string> color;  // "C00000": six hex digits, RGB
    bool subscript = false;
    bool page_number = false;  // the current page number instead of the text
};

enum class Align { unset, left, center, right, both };

// Where the text before a paragraph ends: nowhere, at the end of its column
// or at the end of its page.
enum class Break { none, column, page };

// A paragraph set apart from the flow of the text, at a place on the page:
// `x` and `y` from the page's left and top edges, `width` wide, all in
// twentieths of a point; as high as its lines.
struct Frame {
    int x = 0;
    int y = 0;
    int width = 0;
};

struct Paragraph {
    std::string style;  // style id; empty for Normal
    Align align = Align::unset;
    Break break_before = Break::none;
    std::optional<Frame> frame;
    std::optional<double> first_line_indent_cm;
    std::optional<double> hanging_indent_cm;
    std::optional<double> left_indent_cm;
    std::vector<Run> runs;
};

struct Cell {
    std::vector<Paragraph> paragraphs;  // an empty cell still holds one paragraph
    bool center_vertically = false;
};

struct Row {
    std::optional<double> height_cm;  // at least this high
    bool repeat_as_header = false;    // repeated at the top of every page
    std::vector<Cell> cells;
};

struct Table {
    std::string style = kTableGrid;
    bool centered = false;
    bool autofit = true;
    // One width per column; a column without a width (or 0) shares what the
    // others leave of the text width.
    std::vector<double> column_widths_cm;
    std::vector<Row> rows;
};

// A picture in a paragraph of its own: PNG bytes, shown `width_cm` wide and
// as high as its pixels' proportion makes it. A title, when it has runs,
// goes on the line above the picture in the same paragraph (of `style`), so
// that no page ever parts the two.
struct Picture {
    std::string png;
    int width_px = 0;
    int height_px = 0;
    double width_cm = kTextWidthCm;
    Align align = Align::center;
    std::string description;  // the alternative text
    std::string style;        // style id of the paragraph; empty for Normal
    std::vector<Run> title;
};

// A chart that the word processor draws from its own values (a DrawingML
// chart part holding them), in a paragraph of its own as a picture is, with
// the title above it likewise. Bars, one series per entry of the legend,
// and lines over them on the same axes; each series has one value per
// category (none: nothing there) and, when `labels` is given, the text shown
// at each point ("": none) instead of its value, after the bar's end.
struct ChartSeries {
    std::string name;
    std::vector<std::optional<double>> values;
    std::string colour;  // "D33A2C": six hex digits, RGB
    std::vector<std::string> labels;
    std::string label_colour = "000000";
    // Labels in the middle of their bars rather than after their ends (those
    // of stacked bars always are).
    bool labels_centred = false;
};

enum class Grouping { clustered, stacked, percent_stacked };

struct Chart {
    std::vector<std::string> categories;
    std::vector<ChartSeries> bars;
    std::vector<ChartSeries> lines;  // only over upright bars
    bool horizontal = false;         // bars from left to right, the first category on top
    Grouping grouping = Grouping::clustered;
    int gap_percent = 50;  // between the bars of two categories, of a bar's width
    // The value axis: its number format (of the labels too), its ends and
    // the step of its marks and grid lines; none: as the values make them.
    // A hidden axis shows neither marks nor labels.
    std::string value_format = "General";
    std::optional<double> axis_min, axis_max, major_unit;
    bool value_axis_shown = true;
    std::string font = "黑体";  // Latin and East Asian
    double font_pt = 9;
    double width_cm = kTextWidthCm;
    double height_cm = 8;
    Align align = Align::center;
    std::string description;  // the alternative text
    std::string style;        // style id of the paragraph; empty for Normal
    std::vector<Run> title;
};

using Block = std::variant<Paragraph, Table, Picture, Chart>;

struct Document {
    std::vector<Paragraph> header;  // of the first section; empty: no header
    std::vector<Paragraph> footer;  // of the first section; empty: no footer
    std::vector<Block> body;
    // The rest of the body, made a piece at a time as the package is
    // written, so that a long document is never held whole: each call
    // appends the next blocks (paragraphs and tables, no pictures or charts) to the
    // list it is given and returns false when none remain after them.
    std::function<bool(std::vector<Block>&)> more_body;
    std::string title;  // document properties
    std::string creator;
    Page page;
};

// The complete package. Throws std::runtime_error when the archive cannot be
// made (out of memory).
std::string package(const Document& document);

// `text` with what XML cannot hold taken out: invalid UTF-8 becomes U+FFFD,
// control characters other than tab, line feed and carriage return are
// dropped, and so are U+FFFE and U+FFFF.
std::string xml_safe(std::string_view text);

}  // namespace formats::docx
