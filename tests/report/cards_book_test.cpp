// Every card of a batch in one document to print: two A5 cards on each A4
// sheet, by place, each village from a new sheet, as LibreOffice lays it
// out.
#include "report/cards_book.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/files.h"
#include "report/batch.h"
#include "support/docx_reader.h"
#include "support/seed_bank.h"
#include "support/soffice.h"
#include "support/temp_dir.h"

namespace {

using calc::Json;
using testing_support::TempDir;

const report::ReportStamp kStamp{"花生Ardavel", "V4.0", "2024年5月1日9时5分7秒"};

// The text of one page of a PDF, without blanks; empty without pdftotext.
std::string page_text(const TempDir& dir, const std::filesystem::path& pdf, int page) {
    const std::string pdftotext = testing_support::find_program("pdftotext");
    if (pdftotext.empty()) return "";
    const auto out = dir / "page.txt";
    const std::string command = pdftotext + " -enc UTF-8 -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " " +
                                testing_support::shell_quoted(pdf.string()) + " " +
                                testing_support::shell_quoted(out.string());
    if (std::system(command.c_str()) != 0) return "";
    std::string text;
    for (char c : testing_support::read_text(out))
        if (c != ' ' && c != '\n') text += c;
    return text;
}

TEST(CardsBook, TwoCardsASheetByPlaceEachVillageFromANewSheet) {
    const Json bank = testing_support::seed_bank();
    // Two villages, their plots mixed; a plot that stops has no card.
    const std::vector<std::pair<const char*, const char*>> plots = {
        {"东村", "10号"}, {"前岭村", "2号"}, {"东村", "2号"}, {"前岭村", "1号"}, {"东村", "3号"}};
    std::vector<std::string> lines;
    for (const auto& [村, 地块] : plots) {
        Json soil = bank["土壤养分"][0];
        soil["村"] = 村;
        soil["地块"] = 地块;
        lines.push_back(Json{{"soil", soil}}.dump());
    }
    lines.push_back(Json{{"record", 0}, {"目标产量", "x"}}.dump());
    report::BatchCards cards;
    report::BatchOptions options;
    options.on_outcome = [&](std::size_t, const Json& object, const calc::FormulaInput&,
                             const calc::FormulaOutcome& outcome) { cards.add(object, outcome); };
    std::size_t next = 0;
    report::run_batch(
        bank,
        [&]() -> std::optional<report::BatchItem> {
            if (next == lines.size()) return std::nullopt;
            return report::BatchItem{lines[next++], {}, {}, {}};
        },
        options);
    ASSERT_EQ(cards.size(), 5u);

    TempDir dir;
    const auto file = dir / report::kCardsFileName;
    ASSERT_EQ(cards.write(file, kStamp), "");
    const auto package = docx_reader::open(files::read_file(file).value_or(""));
    ASSERT_TRUE(package.ok);
    const auto doc = docx_reader::xml(package, "word/document.xml");
    const pugi::xml_node body = doc->child("w:document").child("w:body");
    const pugi::xml_node size = body.child("w:sectPr").child("w:pgSz");
    EXPECT_STREQ(size.attribute("w:orient").value(), "landscape");
    EXPECT_EQ(size.attribute("w:w").as_int(), 16838);  // A4 across
    EXPECT_EQ(body.child("w:sectPr").child("w:cols").attribute("w:num").as_int(), 2);

    // The breaks before each card, in the book's order: a column, then a
    // sheet after its right half or for a new village.
    std::vector<std::string> places, breaks;
    for (pugi::xml_node p : body.children("w:p")) {
        const std::string text = docx_reader::paragraph_text(p);
        if (text.rfind("地块：", 0) == 0) places.push_back(text.substr(text.rfind("村") + 3));
        if (text.ends_with("施肥明白卡") && text.size() <= std::string("\n施肥明白卡").size()) {
            const pugi::xml_node br = p.child("w:r").child("w:br");
            breaks.push_back(br ? br.attribute("w:type").value() : "");
        }
    }
    EXPECT_EQ(places, (std::vector<std::string>{"2号", "3号", "10号", "1号", "2号"}));
    EXPECT_EQ(breaks, (std::vector<std::string>{"", "column", "page", "page", "column"}));
    // Each card's footer at the foot of its half.
    std::vector<int> footers;
    for (pugi::xml_node p : body.children("w:p"))
        if (pugi::xml_node frame = p.child("w:pPr").child("w:framePr"))
            footers.push_back(frame.attribute("w:x").as_int());
    EXPECT_EQ(footers, (std::vector<int>{794, 9241, 794, 794, 9241}));

    // As LibreOffice lays it out: three sheets, the two cards of the first
    // side by side, the third alone, the other village on the last.
    const testing_support::PdfText pdf = testing_support::convert_to_pdf(dir, file);
    if (pdf.skipped) GTEST_SKIP() << pdf.reason;
    ASSERT_TRUE(pdf.ok) << pdf.reason;
    if (pdf.pages) {
        EXPECT_EQ(*pdf.pages, 3);
    }
    const auto pdf_file = dir / "施肥明白卡汇总.pdf";
    const std::vector<std::vector<std::string>> sheets = {
        {"东村2号", "东村3号"}, {"东村10号"}, {"前岭村1号", "前岭村2号"}};
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const std::string text = page_text(dir, pdf_file, static_cast<int>(s + 1));
        if (text.empty()) break;
        std::size_t titles = 0;
        for (std::size_t at = text.find("施肥明白卡"); at != std::string::npos;
             at = text.find("施肥明白卡", at + 1))
            ++titles;
        EXPECT_EQ(titles, sheets[s].size()) << text;
        for (const std::string& place : sheets[s])
            EXPECT_NE(text.find("大店镇" + place), std::string::npos) << s << " " << place;
        EXPECT_NE(text.find("2024年5月1日9时5分7秒"), std::string::npos) << "the footer";
    }
}

}  // namespace
