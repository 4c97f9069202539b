// The location lists of the main working window: which records a path of
// location texts reaches, the distinct values offered for each level, and
// the record that Return starts when a typed location is new.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/json.h"
#include "store/app_state.h"

namespace records {

using calc::Json;

using Locations = std::array<std::string, 7>;  // kLocationFields order

// A record's location at `level` (0 省 … 6 地块) as the fields show it: a
// number in its shortest form (3.0), a missing level as "".
std::string location_text(const Json& record, int level);

// True when `text` is contained in the record's value at `level`.
bool location_matches(const Json& record, int level, const std::string& text);

// The distinct provinces of the soil records, in order of first appearance.
std::vector<std::string> combo_value(const Json& bank);

// Choosing an item in the list of `level`: the lists to offer, by level
// (no value: leave that list as it is), and the record to jump to.
struct Narrowing {
    std::array<std::optional<std::vector<std::string>>, 7> lists;
    std::optional<std::int64_t> jump;
};
Narrowing 筛选(const Json& bank, int level, const Locations& texts);

// The narrowing last chosen from a location list: the level chosen and the
// fields' texts at that moment. No level chosen (-1) takes every record.
struct LocationFilter {
    int level = -1;
    Locations texts;
};

// The positions of the records the filter takes, in data bank order: those
// that match the texts of every level down to the chosen one, as the choice
// narrowed them.
std::vector<std::size_t> filtered_records(const Json& bank, const LocationFilter& filter);

// Return in a location field: a text counts as offered when the list holds
// it; an empty list offers only the empty text.
bool is_offered(const std::string& text, const std::vector<std::string>& list);

// Return with a new text at `level`: the current record gets back the text
// it held on focus gain (`value_in`), and a record carrying the fields'
// locations down to `level` (the lower ones empty) is appended and becomes
// current. Returns its index.
std::int64_t new_location_record(store::AppState& state, int level, const Json& value_in,
                                 const Locations& texts);

}  // namespace records
