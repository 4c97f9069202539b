// What a regional run writes: the regional report (.docx, A4) with the
// grades, their blends per tonne and prices, the triangle of the plots'
// needs, the plots of each township and village with their grade, rate and
// top-up, the coverage and, by the plots' areas, the tonnes to order; the
// workbook of the plots, one row each, and the tonnes; and a farmer's card
// per plot that names its grade first, also all in one document to print.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calc/json.h"
#include "formats/docx.h"
#include "geo/boundaries.h"
#include "report/batch.h"
#include "report/regional.h"
#include "report/report.h"
#include "report/totals.h"

namespace report {

inline constexpr const char* kRegionalReportName = "区域配方报告.docx";
inline constexpr const char* kRegionalWorkbookName = "区域配方地块表.xlsx";

// "复合肥提供了各地块氮磷钾需要量的88%": the coverage in whole percent.
std::string coverage_sentence(double coverage);

// The report document, with the zoning map after the triangle when enough
// plots have a point (report/zoning_map.h), clipped by `boundary` (in
// degrees, geo::read_map_layer) when one is given. The triangle and the map
// are drawn only under a QGuiApplication.
formats::docx::Document regional_document(const RegionalOutcome& outcome,
                                          const RegionalSettings& settings,
                                          const ReportStamp& stamp,
                                          const geo::BoundaryLayer* boundary = nullptr);

// Writes the report atomically: empty on success, else the reason (an
// outcome of which nothing may be written, regional_unwritable, is refused).
std::string write_regional_report(const std::filesystem::path& file, const RegionalOutcome& outcome,
                                  const RegionalSettings& settings, const ReportStamp& stamp,
                                  const geo::BoundaryLayer* boundary = nullptr);

// The workbook's rows: the column names, then one row per input line.
// Its second sheet, "用肥总量", is totals_sheet of regional_totals, when a
// plot has an area.
calc::Json regional_table(const RegionalOutcome& outcome);

// Writes the workbook: empty on success, else the reason (as the report).
// `cells_cut` (when given) is set to the number of cells cut at a cell's
// limit (formats::write_xlsx).
std::string write_regional_workbook(const std::filesystem::path& file,
                                    const RegionalOutcome& outcome,
                                    std::size_t* cells_cut = nullptr);

// What the plots of a run take together, by their areas: by grade (the
// groups named by the grade's text) and by township (乡, told apart by their
// counties); each plot's compound ("配方肥 16-10-16", rate × area) and its
// top-up fertilizers. The plots with a grade but no area are named in
// both, by their place (or "第3行" without one).
struct RegionalTotals {
    Totals by_grade;
    Totals by_township;
    // Per grade of the outcome, tonnes of it ("总吨数"): none when it serves
    // plots and none of them has an area.
    std::vector<std::optional<double>> grade_tonnes;
};
RegionalTotals regional_totals(const RegionalOutcome& outcome);

// The report's section of the totals, numbered `number` ("四"): the
// sentence of the whole, the plots without an area, and the tables by grade
// and by township. Nothing when no plot has an area.
void append_regional_totals(std::vector<formats::docx::Block>& body, const RegionalTotals& totals,
                            const std::string& number);

struct CardsWritten {
    std::size_t written = 0;
    std::vector<BatchFailure> failures;  // the first few
    std::size_t failed = 0;
};

// Every card of write_regional_cards in one document to print
// (cards_book): empty on success, else the reason (as the report).
std::string write_regional_cards_file(const std::filesystem::path& file,
                                      const RegionalOutcome& outcome, const ReportStamp& stamp);

// The card of each plot served (its formula kept by the run), named as the
// batch names cards and made unique in input order, on `jobs` threads; none
// (one failure, the folder's, with the reason) of an outcome of which
// nothing may be written.
CardsWritten write_regional_cards(const std::filesystem::path& folder,
                                  const RegionalOutcome& outcome, const ReportStamp& stamp,
                                  int jobs);

}  // namespace report
