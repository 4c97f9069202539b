// Pieces the program's documents are built of: runs in 宋体, headings, simple
// tables; and writing a document. Shared by the report and the farmer's card.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calc/soil_status.h"
#include "formats/docx.h"

namespace report {

inline constexpr const char* kSong = "宋体";
inline constexpr const char* kHei = "黑体";

// A run in `font` for Latin and East Asian text, `size_pt` points.
formats::docx::Run font_run(std::string text, const char* font, double size_pt,
                            std::optional<bool> bold = std::nullopt);
// A run in 宋体 for Latin and East Asian text, 12 pt.
formats::docx::Run song_run(std::string text, std::optional<bool> bold = std::nullopt);
// A run without formatting of its own.
formats::docx::Run plain_run(std::string text, std::optional<bool> bold = std::nullopt);

// A heading paragraph of `style` with one bold 宋体 run of `size_pt` points.
formats::docx::Paragraph heading(const std::string& text, const char* style, double size_pt,
                                 formats::docx::Align align = formats::docx::Align::unset);

// A paragraph holding one run.
formats::docx::Paragraph paragraph(formats::docx::Run run,
                                   formats::docx::Align align = formats::docx::Align::unset);

// The notes of a formula's soil values (calc::soil_note_lines), one
// paragraph each in 宋体 of `size_pt` points, the alarms in bold red.
std::vector<formats::docx::Paragraph> soil_note_paragraphs(const calc::SoilNotes& notes,
                                                           const std::string& 作物, double size_pt);

// A document of the program's: its title and creator, the header
// "\t{app_name}{version_number}" and the title centred at the top of the body.
formats::docx::Document titled_document(const std::string& title, const std::string& app_name,
                                        const std::string& version_number);

// A table cell with one centred paragraph of one run, centred vertically.
formats::docx::Cell cell(formats::docx::Run run);

// A centred table of 宋体 cells, 12 pt: the column names in bold on a row
// that repeats on every page, then the rows; each column as wide as
// `widths` says (keep_words_whole, report/table_fit.h).
formats::docx::Table simple_table(const std::vector<std::string>& names,
                                  const std::vector<std::vector<std::string>>& rows,
                                  std::vector<double> widths = {});

// Writes the document's package to `file` atomically. Returns an empty text
// on success, else the reason for the failure.
std::string write_document(const std::filesystem::path& file,
                           const formats::docx::Document& document);

}  // namespace report
