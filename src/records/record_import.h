// Adding imported soil records to the data bank.
#pragma once

#include <cstddef>

#include "calc/json.h"
#include "store/app_state.h"

namespace records {

// Appends, in order, each of `records` that is not equal field by field to a
// record already in the list ("土壤养分", made when missing), records
// appended earlier in the same call included; raises the data-changed flag
// and sets the current record index to the last record. Returns the number
// added. With no records at all nothing changes and 0 is returned.
//
// Equal means the same fields, in any order, with equal values; numbers
// compare by value (12 equals 12.0), texts and numbers never equal each
// other.
std::size_t renew_data(store::AppState& state, const calc::Json& records);

}  // namespace records
