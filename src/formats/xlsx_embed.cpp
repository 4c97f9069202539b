// The workbook embedded beside a chart of a .docx document: the cells its
// references name, so that a word processor opens the chart's data to edit
// it. A package of its own, made in memory with the document's archive.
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

// The sheet and its shared strings, filled a cell at a time.
class Sheet {
  public:
    Sheet() {
        auto sheet = sheet_.append_child("worksheet");
        sheet.append_attribute("xmlns") = kMain;
        dimension_ = sheet.append_child("dimension");
        data_ = sheet.append_child("sheetData");
        strings_node_ = strings_.append_child("sst");
        strings_node_.append_attribute("xmlns") = kMain;
    }

    void row(std::size_t r) {
        row_ = data_.append_child("row");
        row_.append_attribute("r") = static_cast<unsigned long long>(r);
        row_number_ = r;
    }

    // The text as the chart caches it.
    void text(std::size_t column, const std::string& text) {
        auto c = cell(column);
        c.append_attribute("t") = "s";
        c.append_child("v").text().set(static_cast<unsigned long long>(count_));
        auto t = strings_node_.append_child("si").append_child("t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(xml_safe(text).c_str());
        ++count_;
    }

    void number(std::size_t column, double value) {
        cell(column).append_child("v").text().set(calc::shortest_text(value).c_str());
    }

    // The package; `columns` (at least 1) and `rows` the used area.
    std::string package(std::size_t columns, std::size_t rows) {
        const std::string last = chart_column(columns - 1) + std::to_string(rows);
        dimension_.append_attribute("ref") = (last == "A1" ? last : "A1:" + last).c_str();
        strings_node_.append_attribute("count") = static_cast<unsigned long long>(count_);
        strings_node_.append_attribute("uniqueCount") = static_cast<unsigned long long>(count_);
        constexpr Packing recurring = Packing::deflate_recurring;
        return zip_parts({
            {"[Content_Types].xml", content_types(), recurring},
            {"_rels/.rels",
             relationships(relationship("rId1", "officeDocument", "xl/workbook.xml")), recurring},
            {"xl/workbook.xml", workbook(), recurring},
            {"xl/_rels/workbook.xml.rels",
             relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                           relationship("rId2", "sharedStrings", "sharedStrings.xml") +
                           relationship("rId3", "styles", "styles.xml")),
             recurring},
            {"xl/worksheets/sheet1.xml", xml_bytes(sheet_)},
            {"xl/sharedStrings.xml", xml_bytes(strings_)},
            {"xl/styles.xml", styles(), recurring},
        });
    }

  private:
    pugi::xml_node cell(std::size_t column) {
        auto c = row_.append_child("c");
        c.append_attribute("r") = (chart_column(column) + std::to_string(row_number_)).c_str();
        return c;
    }

    pugi::xml_document sheet_, strings_;
    pugi::xml_node dimension_, data_, row_, strings_node_;
    std::size_t row_number_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

std::string chart_workbook(const Chart& chart) {
    std::vector<const ChartSeries*> series;
    for (const ChartSeries& s : chart.bars) series.push_back(&s);
    for (const ChartSeries& s : chart.lines) series.push_back(&s);
    Sheet sheet;
    sheet.row(1);
    for (std::size_t n = 0; n < series.size(); ++n) sheet.text(n + 1, series[n]->name);
    const std::size_t rows = chart.categories.size();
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
    return sheet.package(series.size() + 1, rows + 1);
}

}  // namespace formats::docx::parts
