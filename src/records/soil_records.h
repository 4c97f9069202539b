// Operations on the list of soil records of the data bank: moving among
// them, inserting, adding, copying and deleting, and which record to show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/json.h"
#include "store/app_state.h"

namespace records {

using calc::Json;

// A message box for the window to show.
struct Message {
    std::string title;
    std::string text;
};

// A soil record with every field empty, in the given field order.
Json 空白记录(const std::vector<std::string>& para_name);

// Number of soil records ("土壤养分"; missing or not a list: none).
std::size_t record_count(const Json& bank);
// The soil record at `index`, or nullptr when there is none.
const Json* record_at(const Json& bank, std::int64_t index);
Json* record_at(Json& bank, std::int64_t index);

// The record counter's text "{}({})": position from 1 and number of records.
std::string counter_text(std::int64_t index, std::size_t count);

// The index after a move; with no records every move gives 0.
std::int64_t first_index(std::size_t count);
std::int64_t previous_index(std::int64_t index, std::size_t count);  // stays on the first
std::int64_t next_index(std::int64_t index, std::size_t count);      // stays on the last
std::int64_t last_index(std::size_t count);

// Return in the record counter: the index to show and the warning to show
// first, if any. No value when the text (up to the first "(") is not a
// number: nothing happens.
struct Jump {
    std::int64_t index = 0;
    std::optional<Message> warning;
};
std::optional<Jump> jump_index(std::string_view counter, std::size_t count);

// The yes/no question asked before a record is deleted.
Message delete_question();

// Each operation below raises the data-changed flag, sets the current record
// index and returns it; the window then shows the record at that index.

// A blank record inserted before the current one, which moves one place on.
std::int64_t insert_newrecord(store::AppState& state);
// A blank record appended at the end ("土壤养分" is made when missing).
std::int64_t add_newrecord(store::AppState& state);
// The same, with the seven location levels taken from the location fields.
std::int64_t add_newrecord(store::AppState& state, const std::array<std::string, 7>& locations);
// An independent copy of the current record appended at the end. Nothing
// changes when there is no record at the current index.
std::int64_t copy_to_newrecord(store::AppState& state);
// Removes the current record (ask delete_question() first). An emptied list
// gets one blank record; after the last record the index goes to the new
// last one. Nothing changes when there is no record at the current index.
std::int64_t delete_record(store::AppState& state);

// Which record show_record shows for a requested index: that record when
// there is one; otherwise the first record, or a blank record when the list
// is empty, at index 0. Sets the current record index.
// NOLINTNEXTLINE(bugprone-exception-escape): the JSON value's moves assert their invariant
struct ShownRecord {
    std::int64_t index = 0;
    Json record;          // a copy, for fill_value
    std::string counter;  // the record counter's text
};
ShownRecord record_to_show(store::AppState& state, std::int64_t requested);

// "第2次化验（共3次）" for the record at the current index when other records
// share its place (its tests counted in list order); empty otherwise.
std::string test_number_text(const store::AppState& state);

}  // namespace records
