// Finding soil records by any text of their place, sample number or farmer,
// as the main window's find box ("查找") does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"

namespace records {

// A text as finding compares it: full-width letters, digits and signs as
// their half-width forms, Latin letters small, the ideographic space as a
// blank.
std::string search_form(std::string_view text);

// The records of a data bank's "土壤养分", made ready once for many finds.
class RecordFinder {
  public:
    explicit RecordFinder(const calc::Json& bank);

    // The positions, in data bank order, of the records in which every word
    // of `text` (split at blanks) is found: in the place (the seven levels'
    // texts joined, so "大店镇前岭村" is found in the 乡 and 村 together),
    // in the sample number or in the farmer's name, each word in any of
    // them. A text without a word finds nothing.
    std::vector<std::size_t> find(std::string_view text) const;

  private:
    // Per record: place, sample number and farmer in search form, each
    // ended by a separator no text holds.
    std::vector<std::string> haystacks_;
};

// The same at once.
std::vector<std::size_t> find_records(const calc::Json& bank, std::string_view text);

// A hit as the find box lists it: the place as its levels' texts joined, then
// the sample number and the farmer when the record has them, apart by an
// ideographic space: "山东省临沂市莒南县大店镇前岭村岭地1号　S001　张三".
std::string hit_text(const calc::Json& record);

}  // namespace records
