// The workbook embedded beside a chart of a .docx document: the cells its
// references name, so that a word processor opens the chart's data to edit
// it. A package of its own, made in memory with the document's archive;
// stored in the document as it is, being an archive already.
#include <cmath>

#include "calc/numbers.h"
#include "formats/docx_parts.h"

namespace formats::docx::parts {

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kSml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

std::string relationships(const std::string& inside) {
    return std::string(kDeclaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           inside + "</Relationships>";
}

std::string relationship(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelTypes + type +
           "\" Target=\"" + target + "\"/>";
}

std::string content_types() {
    auto override_part = [](const char* part, const char* type) {
        return std::string("<Override PartName=\"") + part + "\" ContentType=\"" + kSml + type +
               "\"/>";
    };
    return std::string(kDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
           override_part("/xl/workbook.xml", "sheet.main+xml") +
           override_part("/xl/worksheets/sheet1.xml", "worksheet+xml") +
           override_part("/xl/sharedStrings.xml", "sharedStrings+xml") +
           override_part("/xl/styles.xml", "styles+xml") + "</Types>";
}

std::string workbook() {
    return std::string(kDeclaration) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kR +
           "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// The one style every cell has: what a spreadsheet program takes as given.
std::string styles() {
    return std::string(kDeclaration) + "<styleSheet xmlns=\"" + kMain +
           "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\">"
           "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
}

// The sheet and its shared strings, filled a cell at a time, row by row.
// The sheet holds only numbers and references: its text is made as it
// stands; the texts go through the XML writer.
class Sheet {
  public:
    // `columns` (at least 1) and `rows` the used area.
    Sheet(std::size_t columns, std::size_t rows) {
        const std::string last = chart_column(columns - 1) + std::to_string(rows);
        sheet_ = std::string(kDeclaration) + "<worksheet xmlns=\"" + kMain +
                 "\"><dimension ref=\"" + (last == "A1" ? last : "A1:" + last) + "\"/><sheetData>";
        sheet_.reserve(sheet_.size() + 64 + rows * (16 + columns * 28));
        strings_node_ = strings_.append_child("sst");
        strings_node_.append_attribute("xmlns") = kMain;
    }

    void row(std::size_t r) {
        if (row_number_ > 0) sheet_ += "</row>";
        row_number_ = r;
        sheet_ += "<row r=\"" + std::to_string(r) + "\">";
    }

    // The text as the chart caches it.
    void text(std::size_t column, const std::string& text) {
        cell(column, " t=\"s\"");
        sheet_ += std::to_string(count_);
        sheet_ += "</v></c>";
        auto t = strings_node_.append_child("si").append_child("t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(xml_safe(text).c_str());
        ++count_;
    }

    void number(std::size_t column, double value) {
        cell(column, "");
        calc::append_shortest_text(value, sheet_);
        sheet_ += "</v></c>";
    }

    std::string package() {
        if (row_number_ > 0) sheet_ += "</row>";
        sheet_ += "</sheetData></worksheet>";
        strings_node_.append_attribute("count") = static_cast<unsigned long long>(count_);
        strings_node_.append_attribute("uniqueCount") = static_cast<unsigned long long>(count_);
        constexpr Packing recurring = Packing::deflate_recurring;
        static const std::string types = content_types();
        static const std::string package_rels =
            relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"));
        static const std::string book = workbook();
        static const std::string book_rels =
            relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                          relationship("rId2", "sharedStrings", "sharedStrings.xml") +
                          relationship("rId3", "styles", "styles.xml"));
        static const std::string style = styles();
        return zip_parts({
            {"[Content_Types].xml", types, recurring},
            {"_rels/.rels", package_rels, recurring},
            {"xl/workbook.xml", book, recurring},
            {"xl/_rels/workbook.xml.rels", book_rels, recurring},
            // Different in every chart and small: deflating it would cost
            // more time than its bytes are worth.
            {"xl/worksheets/sheet1.xml", std::move(sheet_), Packing::store},
            // The same names and categories recur from one plot to the next.
            {"xl/sharedStrings.xml", xml_bytes(strings_), recurring},
            {"xl/styles.xml", style, recurring},
        });
    }

  private:
    void cell(std::size_t column, const char* type) {
        sheet_ += "<c r=\"";
        sheet_ += chart_column(column);
        sheet_ += std::to_string(row_number_);
        sheet_ += '"';
        sheet_ += type;
        sheet_ += "><v>";
    }

    std::string sheet_;
    pugi::xml_document strings_;
    pugi::xml_node strings_node_;
    std::size_t row_number_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

std::string chart_workbook(const Chart& chart) {
    std::vector<const ChartSeries*> series;
    for (const ChartSeries& s : chart.bars) series.push_back(&s);
    for (const ChartSeries& s : chart.lines) series.push_back(&s);
    const std::size_t rows = chart.categories.size();
    Sheet sheet(series.size() + 1, rows + 1);
    sheet.row(1);
    for (std::size_t n = 0; n < series.size(); ++n) sheet.text(n + 1, series[n]->name);
    for (std::size_t i = 0; i < rows; ++i) {
        sheet.row(i + 2);
        sheet.text(0, chart.categories[i]);
        for (std::size_t n = 0; n < series.size(); ++n) {
            const auto& values = series[n]->values;
            // What the chart leaves out of its cache stays a blank cell.
            if (i < values.size() && values[i] && std::isfinite(*values[i]))
                sheet.number(n + 1, *values[i]);
        }
    }
    return sheet.package();
}

}  // namespace formats::docx::parts
