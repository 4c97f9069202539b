// A batch's input line read into a JSON value with few allocations: each
// object and list is made once at its size, from members gathered in room a
// reader keeps from line to line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/json.h"

namespace report {

// NOLINTNEXTLINE(bugprone-exception-escape): the JSON value's moves assert their invariant
class JsonReader {
  public:
    // The value of `text`, as Json::parse(text, nullptr, false) gives it
    // (the same value, its objects' keys in the same order, a repeated key's
    // last value at its first place), or a discarded value when `text` is
    // not one JSON value.
    calc::Json read(std::string_view text);

  private:
    struct Level {
        bool object = false;
        std::size_t first = 0;      // where its members start in values_
        std::size_t first_key = 0;  // and an object's keys in keys_
    };
    bool add(calc::Json value);
    bool close();

    std::vector<Level> levels_;
    std::vector<calc::Json> values_;  // the members of the open levels, in turn
    std::vector<std::string> keys_;   // the keys of the open objects' members
    calc::Json root_;
    bool done_ = false;

    friend struct JsonReaderEvents;
};

}  // namespace report
