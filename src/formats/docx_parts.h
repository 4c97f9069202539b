// The pieces the .docx writer is built of, shared by its files: the package's
// namespaces, the parts that describe the package (content types,
// relationships, application properties), pictures and charts in the body, and the
// archive. Not for use outside the writer.
#pragma once

#include <cstddef>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "formats/docx.h"

namespace formats::docx::parts {

inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kWp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kRelTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline constexpr const char* kHeaderId = "rId4";
inline constexpr const char* kFooterId = "rId5";

// The value of w:jc for an alignment; none for Align::unset.
const char* align_value(Align align);

// An XML document's bytes, with kDeclaration and no indentation.
std::string xml_bytes(const pugi::xml_document& doc);

// The relationship id and the part name (below word/) of the n-th picture,
// counted from 1 in the order of the body.
std::string picture_id(int n);
std::string picture_part(int n);

// The relationship id and the part name (below word/) of the n-th chart,
// counted from 1 in the order of the body.
std::string chart_id(int n);
std::string chart_part(int n);

// "[Content_Types].xml": PNG pictures get their content type when the
// package holds any, and each of the `charts` chart parts its own (their
// workbooks one for all).
std::string content_types_part(bool header, bool footer, bool pictures, int charts = 0);
std::string package_relationships_part();
// "word/_rels/document.xml.rels", with one relationship per picture and
// per chart.
std::string document_relationships_part(bool header, bool footer, int pictures, int charts = 0);
std::string app_part();

// Appends to the paragraph a run showing the n-th picture inline.
void append_drawing(pugi::xml_node paragraph, const Picture& picture, int n);
// The inline drawing of a picture or a chart in a new run of the paragraph,
// cx × cy EMU, as far as its properties (wp:docPr with its id, name and
// description, when there is one); the caller adds the graphic frame's
// properties and the graphic.
pugi::xml_node append_inline(pugi::xml_node paragraph, long long cx, long long cy, int id,
                             const std::string& name, const std::string& description);

// The part names (below word/) of the n-th chart's relationships and of the
// workbook embedded for it, and those relationships: the chart's one
// relationship, kWorkbookId, reaches the workbook.
// The column of a chart's sheet that holds its n-th series (0: the
// categories): A, B, … Z, AA …
std::string chart_column(std::size_t n);
std::string chart_relationships_part(int n);
std::string workbook_part(int n);
std::string chart_relationships(int n);
inline constexpr const char* kWorkbookId = "rId1";

// The chart part (c:chartSpace) of a chart, its values cached in it and
// its data in the workbook of kWorkbookId.
std::string chart_xml(const Chart& chart);
// That workbook (".xlsx"): one sheet, "Sheet1", whose cells the chart's
// references name, holding the values it caches: the categories in column
// A from row 2, each series (the bars', then the lines') in a column of its
// own from B, its name in row 1 and its values below.
std::string chart_workbook(const Chart& chart);
// Appends to the paragraph a run showing the n-th chart inline; its
// drawing's id is `drawing_id`, which no other drawing of the document has.
void append_chart_drawing(pugi::xml_node paragraph, const Chart& chart, int n, int drawing_id);

// How a part goes into the archive: deflated; deflated, its packed form
// kept for the next package that has the same bytes (the parts that depend
// only on the page and on what the document has); or stored as it is
// (pictures, deflated already).
enum class Packing { deflate, deflate_recurring, store };

struct Part {
    std::string name;
    std::string bytes;
    Packing how = Packing::deflate;
    // Or its bytes made a piece at a time, deflated as they come, so that
    // a large part is never held whole: each call appends the next piece
    // and returns false with the last one.
    std::function<bool(std::string&)> source = nullptr;
};

// The archive of the parts, in their order, each with the same time. Throws
// std::runtime_error when it cannot be made.
std::string zip_parts(const std::vector<Part>& parts);

}  // namespace formats::docx::parts
