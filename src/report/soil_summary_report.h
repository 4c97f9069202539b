// The soil summary of many plots as a document "{area}土壤养分状况" (A4):
// an overview table, for each graded nutrient a chart of the grade shares
// per area with a sentence made from the figures, the pH chart, and the
// grading tables with their source; and as a workbook of two sheets, the
// statistics and the grade counts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "calc/soil_statistics.h"
#include "formats/docx.h"
#include "report/grade_chart.h"
#include "report/report.h"

namespace report {

// The most bars of a grade chart: beyond, the areas with the fewest plots
// share one bar "其他".
inline constexpr std::size_t kMostChartRows = 30;

// A figure as the summary writes it: three significant digits or the whole
// number, without a trailing ".0" (18.4, 0.642, 122, 1346).
std::string figure_text(double value);

// The unit as the sentences write it: "毫克/千克", "克/千克", "厘摩尔/千克".
std::string unit_words(std::string_view unit);

// The sentence of one nutrient over all plots, e.g. "有效磷平均18.4毫克/千克，
// 属三级；低于临界值的地块占23%，集中在大店镇（18个地块，占45%）、坊前镇（6个
// 地块，占30%）。": the grade of the mean when the nutrient has a scale; the
// share of plots at or below the critical value when there is one ("不到1%"
// and "99%以上" rather than 0% or 100% when not exact); when some but not all
// plots are that low and there are several areas, the areas with the most
// such plots (then the highest share; three at most), never one whose share
// rounds to 0%.
std::string nutrient_sentence(const calc::SoilSummary& summary, std::size_t nutrient);

// The chart rows of a nutrient with a scale: all plots first, then each
// area; past kMostChartRows the areas with the fewest plots become "其他".
std::vector<GradeChartRow> grade_rows(const calc::SoilSummary& summary, std::size_t nutrient);

// "{area}土壤养分状况": the title, made from the place of all plots.
std::string summary_title(const calc::SoilSummary& summary);

// "{title}.docx" and "{title}统计.xlsx", made safe as file names and cut to
// fit them (fitted_file_name, report/unique_names.h).
std::string summary_report_name(const calc::SoilSummary& summary);
std::string summary_workbook_name(const calc::SoilSummary& summary);

struct SummaryMaps;  // report/soil_summary_maps.h

// The document, with the section of the nutrient maps after the grades when
// `maps` has any. Charts need a QGuiApplication; without one the document
// goes without them.
formats::docx::Document summary_document(const calc::SoilSummary& summary, const ReportStamp& stamp,
                                         const SummaryMaps* maps = nullptr);

// Writes the document (atomically). Returns "" on success, else the reason.
std::string write_summary_report(const std::filesystem::path& file,
                                 const calc::SoilSummary& summary, const ReportStamp& stamp,
                                 const SummaryMaps* maps = nullptr);

// The workbook: the sheet "统计" (one row per area and nutrient, all plots
// first) and the sheet "分级" (one row per area, nutrient and grade). Written
// through a temporary file. Returns "" on success, else the reason;
// `cells_cut` (when given) is set to the number of texts cut at a cell's
// limit (formats::write_xlsx).
std::string write_summary_workbook(const std::filesystem::path& file,
                                   const calc::SoilSummary& summary,
                                   std::size_t* cells_cut = nullptr);

}  // namespace report
