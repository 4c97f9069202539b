// Every farmer's card of a run in one document to print,
// "施肥明白卡汇总.docx": two A5 cards side by side on each A4 sheet
// (landscape), each as the card alone looks, so that a sheet cut in half
// gives two cards; ordered by place, a village's cards together, each
// village from a new sheet.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "calc/card.h"
#include "calc/formula.h"
#include "calc/json.h"
#include "formats/docx.h"
#include "report/report.h"

namespace report {

inline constexpr const char* kCardsFileName = "施肥明白卡汇总.docx";

// The place of a soil record, level by level: 省, 市, 县, 乡, 村, 屯, 地块.
using PlaceLevels = std::array<std::string, 7>;
PlaceLevels place_levels(const calc::Json& record);
// The place of a batch's input object: of its soil record ("soil").
PlaceLevels input_place(const calc::Json& object);

// A card of the book: its plot's place, and the number that makes it.
struct BookEntry {
    PlaceLevels place;
    std::size_t index = 0;
};

// The book's order: by place, level by level in the order of Chinese
// (by pinyin, numbers in names by value), the plots of one place as they
// came.
void order_by_place(std::vector<BookEntry>& entries);

// The book of the entries' cards (`card_of(index)`: the card as its own A5
// document, as card_document makes it, without pictures), in the book's
// order; each card's footer at the foot of its half of the sheet. `title`
// names the document. The cards are made as the package is written
// (formats::docx::Document::more_body): what `card_of` reads must last
// until then.
formats::docx::Document cards_book(
    std::vector<BookEntry> entries,
    const std::function<formats::docx::Document(std::size_t index)>& card_of,
    const std::string& title, const ReportStamp& stamp);

// Why there is no book: no plot has a card.
inline constexpr const char* kNoCards = "没有可以汇总的施肥明白卡：没有一个地块算出了配方。";

// The cards of a batch for one book, gathered as the batch goes
// (BatchOptions::on_outcome calls add in input order).
class BatchCards {
  public:
    // The card of a plot whose formula completed; a stopped one has none.
    void add(const calc::Json& object, const calc::FormulaOutcome& outcome);
    std::size_t size() const { return cards_.size(); }
    // Writes the book atomically: empty on success, else the reason (also
    // kNoCards).
    std::string write(const std::filesystem::path& file, const ReportStamp& stamp) const;

  private:
    std::vector<BookEntry> entries_;
    std::vector<calc::FarmerCard> cards_;
};

}  // namespace report
