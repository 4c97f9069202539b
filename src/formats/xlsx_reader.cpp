// ".xlsx" workbooks: the active sheet, read with libzip and a scanner of the
// sheet's XML; the workbook's small parts (relationships, styles, shared
// strings) with pugixml. Every part is read with limits (formats/table.h).
#include "formats/xlsx_internal.h"

namespace formats {

using namespace xlsx;

void read_xlsx_cells(const std::string& path, const Progress& progress, CellSink& sink) {
    Package package(path);

    std::string workbook = "xl/workbook.xml";
    auto root_rels = relationships(package, "");
    if (const Relationship* office = of_type(root_rels, "/officeDocument"))
        workbook = office->target;
    auto workbook_bytes = package.read(workbook);
    if (!workbook_bytes) throw Failure(reason::not_xlsx);
    pugi::xml_document doc = parse_part(*workbook_bytes, workbook);
    pugi::xml_node root = doc.document_element();
    auto rels = relationships(package, workbook);

    // The active sheet: bookViews' activeTab, counted over every sheet.
    std::size_t active = 0;
    if (pugi::xml_node view = child(child(root, "bookViews"), "workbookView"))
        active = attribute(view, "activeTab").as_uint(0);
    std::vector<std::string> sheet_ids;
    for (pugi::xml_node sheet : child(root, "sheets").children())
        if (local_name(sheet.name()) == "sheet")
            sheet_ids.push_back(attribute(sheet, "id").value());
    if (sheet_ids.empty()) throw Failure(reason::not_xlsx);
    if (active >= sheet_ids.size()) active = 0;
    auto sheet_rel = rels.find(sheet_ids[active]);
    if (sheet_rel == rels.end()) throw Failure(reason::not_xlsx);
    std::string_view date1904 = attribute(child(root, "workbookPr"), "date1904").value();

    std::vector<std::string> strings;
    if (const Relationship* sst = of_type(rels, "/sharedStrings"))
        strings = shared_strings(package, sst->target);
    std::vector<DateKind> date_kinds;
    if (const Relationship* styles = of_type(rels, "/styles"))
        date_kinds = cell_date_kinds(package, styles->target);

    SheetContext context{strings, date_kinds, date1904 == "1" || date1904 == "true"};
    scan_sheet(package, sheet_rel->second.target, context, progress, sink);
}

Table read_xlsx(const std::string& path, const Progress& progress) {
    Grid grid;
    read_xlsx_cells(path, progress, grid);
    return grid.finish();
}

}  // namespace formats